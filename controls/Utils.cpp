/*
 * Answers whether the active style paints a part of a control and resolves colours to match, reads
 * the Windows colorization colour, and tests focus cues and accelerator keys. The three public
 * style tests and colour functions differ only in the style element they pass on.
 */
#include "Utils.h"

#include <dwmapi.h>
#include <versionhelpers.h>

#include "frame/Themes.h"

namespace {

bool IsStyledControl(TControl* Control, TStyleElement Element) {
    return Control && StyleServices()->Enabled() && Control->StyleElements().Contains(Element) &&
           !StyleServices()->IsSystemStyle();
}

TColor StyledColor(TColor Color, bool Styled) {
    if (Styled) {
        // A result with a non-zero top byte is not a plain RGB value, so Color is then resolved by
        // ColorToRGB instead.
        const TColor Result = StyleServices()->GetSystemColor(Color);
        if ((static_cast<uint32_t>(Result) >> 24) == 0) return Result;
    }
    return ColorToRGB(Color);
}

constexpr uint32_t ColorizationNotRead = 0xFF000000;
uint32_t ColorizationColor = ColorizationNotRead;

}  // namespace

bool IsStyledClientControl(TControl* Control) { return IsStyledControl(Control, seClient); }
bool IsStyledFontControl(TControl* Control) { return IsStyledControl(Control, seFont); }
bool IsStyledBorderControl(TControl* Control) { return IsStyledControl(Control, seBorder); }

TColor StyledClientColor(TColor Color, TControl* Control) { return StyledColor(Color, IsStyledClientControl(Control)); }
TColor StyledFontColor(TColor Color, TControl* Control) { return StyledColor(Color, IsStyledFontControl(Control)); }
TColor StyledBorderColor(TColor Color, TControl* Control) { return StyledColor(Color, IsStyledBorderControl(Control)); }

uint32_t GetColorizationColor() {
    // A failed read stores 0, which differs from the marker, so it is not tried again.
    if (ColorizationColor == ColorizationNotRead) {
        DWORD Color = 0;
        BOOL Opaque = FALSE;
        ColorizationColor = IsWindows8OrGreater() && SUCCEEDED(DwmGetColorizationColor(&Color, &Opaque)) ? Color : 0;
    }
    return ColorizationColor;
}

bool TryGetColorizationColor(uint32_t& Color) {
    Color = GetColorizationColor();
    return Color != 0;
}

bool FocusRectWanted(TWinControl* Control) {
    return Control->Focused() && !(Control->Perform(WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

bool IsAccelOf(WPARAM CharCode, const String& Caption) {
    auto Upper = [](wchar_t C) { return reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(C)))); };
    // Stepping by two skips an "&&" pair: in "Fish && &Chips" the pair at 5 is passed and the "&"
    // at 8 makes C the accelerator. A final "&" marks nothing.
    for (size_t I = Caption.find(L'&'); I != String::npos && I + 1 < Caption.size(); I = Caption.find(L'&', I + 2))
        if (Caption[I + 1] != L'&') return Upper(Caption[I + 1]) == Upper(static_cast<wchar_t>(CharCode));
    return false;
}
