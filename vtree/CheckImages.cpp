// The check images a tree makes for itself: the system's radio buttons and
// check boxes, themed when the system style is on, classic otherwise.
#include <windows.h>

#include <uxtheme.h>
#include <vsstyle.h>

#include "frame/Forms.h"
#include "frame/ImgList.h"
#include "frame/Themes.h"
#include "vtree/BaseAncestorVCL.h"

namespace {

constexpr int32_t ImageCount = 20;  // after the empty image 0
// The theme state of image I: four looks (normal, hot, pressed, disabled) of
// unchecked and checked radio buttons, then of unchecked, checked and mixed
// check boxes.
constexpr int ThemeStates[ImageCount] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

UINT ClassicState(int32_t I) {
    constexpr UINT Looks[] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE};
    UINT Flags = (I < 8 ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | Looks[I % 4];
    if (I >= 16) Flags |= DFCS_BUTTON3STATE;
    if ((I >= 4 && I <= 7) || I >= 12) Flags |= DFCS_CHECKED;
    return Flags;
}

// The button theme at Dpi where the system can (Windows 10 1703 on), else
// at the system's resolution.
HTHEME OpenButtonTheme(HWND Window, UINT Dpi) {
    using TOpenForDpi = HTHEME(WINAPI*)(HWND, LPCWSTR, UINT);
    static const auto OpenForDpi = reinterpret_cast<TOpenForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"uxtheme.dll"), "OpenThemeDataForDpi")));
    return OpenForDpi ? OpenForDpi(Window, L"BUTTON", Dpi) : OpenThemeData(Window, L"BUTTON");
}

}  // namespace

TCustomImageList* TVTBaseAncestorVcl::CreateSystemCheckImages() {
    HTHEME Theme = nullptr;
    SIZE Size{};
    if (StyleServices()->Enabled() && StyleServices()->IsSystemStyle()) {
        Theme = OpenButtonTheme(HandleAllocated() ? Handle() : nullptr, static_cast<UINT>(CurrentPPI()));
        if (Theme &&
            GetThemePartSize(Theme, nullptr, BP_CHECKBOX, CBS_UNCHECKEDNORMAL, nullptr, TS_TRUE, &Size) != S_OK)
            Size = {};
    }
    if (Size.cx == 0) {
        Size = {GetSystemMetricsForDpi(SM_CXMENUCHECK, CurrentPPI()),
                GetSystemMetricsForDpi(SM_CYMENUCHECK, CurrentPPI())};
        if (Size.cx == 0) Size.cx = Size.cy = MulDiv(13, Screen->PixelsPerInch(), USER_DEFAULT_SCREEN_DPI);
    }

    auto* Images = new TCustomImageList(nullptr);
    Images->SetWidth(Size.cx);
    Images->SetHeight(Size.cy);
    Images->SetHandle(ImageList_Create(Size.cx, Size.cy, ILC_COLOR32 | ILC_MASK, 0, Images->AllocBy()));
    Images->SetMasked(true);
    Images->SetBkColor(clWhite);

    // Drawn on a DC of its own: the list takes the bitmap only while no DC holds it.
    TBitmap Work(Size.cx, Size.cy);
    const HDC DC = CreateCompatibleDC(nullptr);
    const HBRUSH Red = CreateSolidBrush(static_cast<COLORREF>(clRed));
    TFinally Release([DC, Red] {
        DeleteDC(DC);
        DeleteObject(Red);
    });
    auto AddImage = [&](auto Draw) {
        RECT Bounds{0, 0, Size.cx, Size.cy};
        const HGDIOBJ Old = SelectObject(DC, Work.Handle());
        FillRect(DC, &Bounds, Red);
        Draw(Bounds);
        SelectObject(DC, Old);
        Images->AddMasked(&Work, clRed);
    };
    AddImage([](RECT&) {});
    for (int32_t I = 0; I < ImageCount; ++I)
        AddImage([&](RECT& Bounds) {
            if (Theme)
                DrawThemeBackground(Theme, DC, I < 8 ? BP_RADIOBUTTON : BP_CHECKBOX, ThemeStates[I], &Bounds, nullptr);
            else
                DrawFrameControl(DC, &Bounds, DFC_BUTTON, ClassicState(I));
        });
    if (Theme) CloseThemeData(Theme);
    return Images;
}
