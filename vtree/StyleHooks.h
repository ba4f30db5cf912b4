// The style services a tree paints with, and the styled scroll bars that
// stand in for a tree's own while a style other than the system's is active.
#pragma once

#include <functional>

#include "frame/Controls.h"
#include "frame/Themes.h"

// Consulted first by GetTreeStyleServices when set.
using TTreeStyleServicesHook = std::function<TCustomStyleServices*(TControl* Control)>;
extern TTreeStyleServicesHook TreeStyleServicesHook;

// The style services for Control: the hook's answer, else the active style's.
TCustomStyleServices* GetTreeStyleServices(TControl* Control);

// The control's message that its scroll bars changed.
constexpr UINT CM_UPDATE_VCLSTYLE_SCROLLBARS = CM_BASE + 2050;

// Two scroll-bar windows of the hook's own, siblings of the control laid
// over its real scroll bars, which the style paints.
class TScrollingStyleHook {
public:
    explicit TScrollingStyleHook(TWinControl* AControl) : FControl(AControl) {}
    virtual ~TScrollingStyleHook();
    // Offered the control's messages before the control; true when handled.
    virtual bool HandleMessage(TMessage& Message) = 0;

protected:
    virtual void PlaceScrollWindows() = 0;
    void CreateScrollWindows();
    void FreeScrollWindows();
    // A real scroll bar of the control (OBJID_VSCROLL or OBJID_HSCROLL),
    // relative to the window inside its border and below anything above its
    // client area other than the border.
    TRect ScrollRect(LONG ObjectId, int32_t AboveClient, int32_t Border) const;
    // The control's window has a sunken client edge or a border.
    bool HasBorder() const;
    // The styled bars show their new state.
    void PaintScroll();

    TWinControl* FControl;
    HWND FVertScrollWnd = nullptr;
    HWND FHorzScrollWnd = nullptr;
};

// The tree's styled scroll bars: below its header, and shown and enabled as
// its real ones are.
class TVclStyleScrollBarsHook : public TScrollingStyleHook {
public:
    using TScrollingStyleHook::TScrollingStyleHook;
    bool HandleMessage(TMessage& Message) override;

protected:
    void PlaceScrollWindows() override;
    virtual void SyncScrollBarStates();
};
