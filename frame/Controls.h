// Controls: the control hierarchy over Win32 windows and message dispatch.
#pragma once

#include <windows.h>

#include "Classes.h"

// Messages of the class library, numbered from CM_BASE in its order.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_RELEASE = CM_BASE + 33;

// A window message as a control's handlers see it; Result is the answer.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// What CreateWnd passes to CreateWindowExW.
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    String WinClassName;
    UINT WindowClassStyle = 0;
};

class TWinControl;

// A visual component with bounds, visibility and a caption.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner) : TComponent(AOwner) {}

    TWinControl* Parent() const { return FParent; }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);

protected:
    virtual void VisibleChanged() {}
    virtual void TextChanged() {}

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = false;
    String FCaption;
};

// A control that is a real window. Messages reach it through WndProc, which
// calls Dispatch; a class that handles a message overrides Dispatch and
// passes the rest on to its parent class, and finally to DefaultHandler.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner) : TControl(AOwner) {}
    ~TWinControl() override;

    HWND Handle();  // created on first use
    bool HandleAllocated() const { return FHandle != nullptr; }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

protected:
    virtual void CreateParams(TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void DestroyHandle();
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    void VisibleChanged() override;
    void TextChanged() override;

    HWND FHandle = nullptr;

private:
    static LRESULT CALLBACK StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void UpdateBounds();
};
