#include "Controls.h"

#include "Forms.h"

// ---- TControl -------------------------------------------------------------

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
}

void TControl::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    VisibleChanged();
}

void TControl::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    TextChanged();
}

// ---- TWinControl ----------------------------------------------------------

TWinControl::~TWinControl() { DestroyHandle(); }

HWND TWinControl::Handle() {
    if (!FHandle) CreateWnd();
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params.Caption = FCaption;
    Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    if (FParent) {
        Params.Style |= WS_CHILD;
        Params.WndParent = FParent->Handle();
    }
    Params.WinClassName = ClassName();
    Params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    HINSTANCE Instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW Class = {};
    Class.cbSize = sizeof(Class);
    if (!GetClassInfoExW(Instance, Params.WinClassName.c_str(), &Class)) {
        Class.style = Params.WindowClassStyle;
        Class.lpfnWndProc = StdWndProc;
        Class.hInstance = Instance;
        Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Class.lpszClassName = Params.WinClassName.c_str();
        if (!RegisterClassExW(&Class)) throw EOutOfResources(L"Error creating window class");
    }
    // StdWndProc binds the window to this object on WM_NCCREATE.
    if (!CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                         Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr, Instance, this))
        throw EOutOfResources(L"Error creating window");
    if (FVisible) ShowWindow(FHandle, SW_SHOW);
}

void TWinControl::DestroyWnd() { DestroyWindow(FHandle); }

void TWinControl::DestroyHandle() {
    if (FHandle) DestroyWnd();
}

LRESULT TWinControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage Message{Msg, WParam, LParam, 0};
    WndProc(Message);
    return Message.Result;
}

void TWinControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
        UpdateBounds();
        break;
    }
    DefaultHandler(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
    Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FHandle) SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::UpdateBounds() {
    RECT R;
    GetWindowRect(FHandle, &R);
    if (GetWindowLongW(FHandle, GWL_STYLE) & WS_CHILD) MapWindowPoints(HWND_DESKTOP, GetParent(FHandle), (POINT*)&R, 2);
    TControl::SetBounds(R.left, R.top, R.right - R.left, R.bottom - R.top);
}

void TWinControl::VisibleChanged() {
    if (FVisible)
        ShowWindow(Handle(), SW_SHOW);
    else if (FHandle)
        ShowWindow(FHandle, SW_HIDE);
}

void TWinControl::TextChanged() {
    if (FHandle) SetWindowTextW(FHandle, FCaption.c_str());
}

LRESULT CALLBACK TWinControl::StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    if (!Control) {
        if (Msg != WM_NCCREATE) return DefWindowProcW(Wnd, Msg, WParam, LParam);
        Control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Control));
        Control->FHandle = Wnd;
    }
    TMessage Message{Msg, WParam, LParam, 0};
    // No exception may unwind through the system's frames.
    try {
        Control->WndProc(Message);
    } catch (...) {
        Application->HandleException(Control);
    }
    if (Msg == WM_NCDESTROY) {
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
        Control->FHandle = nullptr;
    }
    return Message.Result;
}
