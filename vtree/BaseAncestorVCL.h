// The Win32 layer under the tree: clipboard copy and cut, the accessibility
// answer and the tree-line brush.
#pragma once

#include "vtree/Types.h"

struct IAccessible;
class TCustomImageList;

class TVTBaseAncestorVcl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    ~TVTBaseAncestorVcl() override;

    // The window system's calls on the tree's window, each answering what
    // the system answers.
    bool RedrawWindow(const TRect* lprcUpdate, HRGN hrgnUpdate, UINT flags);
    bool InvalidateRect(const TRect* lpRect, bool bErase);  // nil: the whole client area
    bool UpdateWindow();
    bool ShowScrollBar(int32_t wBar, bool bShow);
    // Switches redrawing off while Updating, and on again after.
    void SendWM_SETREDRAW(bool Updating);
    int32_t SetScrollInfo(int32_t Bar, const SCROLLINFO& ScrollInfo, bool Redraw);
    bool GetScrollInfo(int32_t Bar, SCROLLINFO& ScrollInfo);
    int32_t GetScrollPos(int32_t Bar);
    // The metrics of Canvas's font.
    bool GetTextMetrics(TCanvas* Canvas, TEXTMETRICW& TextMetric);

    const String& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const String& Value) { FAccessibleName = Value; }

    virtual HRESULT DoRenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) = 0;
    virtual HRESULT RenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard);

    // Tells accessibility clients of Event on the tree, when one listens.
    void NotifyAccessibilityEvent(DWORD Event);
    // A new list (the caller's) of the system's radio buttons and check
    // boxes in their states, after an empty image 0, masked by pure red.
    TCustomImageList* CreateSystemCheckImages();

protected:
    void Dispatch(TMessage& Message) override;
    // Brush (made when nil) with the tree-line pattern Bits.
    virtual TBrush* PrepareLineBrush(TBrush* Brush, const TBrushPattern& Bits);
    virtual void SetWindowTheme(const String& Theme);

public:
    virtual int32_t GetSelectedCount() = 0;
    virtual void MarkCutCopyNodes() = 0;

protected:
    virtual void DoStateChange(const TVirtualTreeStates& Enter, const TVirtualTreeStates& Leave = {}) = 0;

public:
    virtual TNodeArray GetSortedCutCopySet(bool Resolve) = 0;
    virtual TNodeArray GetSortedSelection(bool Resolve) = 0;

protected:
    virtual void WriteNode(TStream* Stream, PVirtualNode Node) = 0;

public:
    virtual void Sort(PVirtualNode Node, TColumnIndex Column, TSortDirection Direction, bool DoInit = true) = 0;

protected:
    virtual void DoMouseEnter() = 0;
    virtual void DoMouseLeave() = 0;

public:
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual bool PasteFromClipboard() = 0;

protected:
    // Takes the tree's last data object off the clipboard while it is still
    // there, so that no later paste reaches a tree that is gone.
    void WithdrawFromClipboard();

private:
    void WMGetObject(TMessage& Message);
    // Puts a data object of the selection on the clipboard and marks the
    // nodes; Pending is tsCopyPending or tsCutPending.
    void PlaceOnClipboard(TVirtualTreeState Pending);

    // The object last placed, compared with the clipboard's and never
    // dereferenced: the clipboard owns it.
    IDataObject* FClipboardData = nullptr;

protected:
    // The registry of accessibility providers reads which objects the tree has.
    friend class TVTAccessibilityFactory;
    IAccessible* FAccessible = nullptr;
    IAccessible* FAccessibleItem = nullptr;
    String FAccessibleName;
    TBrush* FDottedBrushTreeLines = nullptr;
};
