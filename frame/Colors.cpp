/*
 * Converts colours to text and back through one table of value and identifier pairs, which both
 * directions search from its start. ColorToString and StringToColor build on those searches and
 * use a number where the table has no entry.
 */
#include "Colors.h"

#include <span>

#include "SysUtils.h"

namespace {

// One row of the table, used in both directions.
struct TColorName {
    TColor Color;
    String Name;
};

// Made once: comparing against literals would build a string per name.
std::span<const TColorName> ColorNames() {
    // Both searches stop at the first match, so a second name for a value already listed would be
    // readable but never written.
    static const TColorName Names[] = {
        {clBlack, L"clBlack"},
        {clMaroon, L"clMaroon"},
        {clGreen, L"clGreen"},
        {clOlive, L"clOlive"},
        {clNavy, L"clNavy"},
        {clPurple, L"clPurple"},
        {clTeal, L"clTeal"},
        {clGray, L"clGray"},
        {clSilver, L"clSilver"},
        {clRed, L"clRed"},
        {clLime, L"clLime"},
        {clYellow, L"clYellow"},
        {clBlue, L"clBlue"},
        {clFuchsia, L"clFuchsia"},
        {clAqua, L"clAqua"},
        {clWhite, L"clWhite"},
        {clScrollBar, L"clScrollBar"},
        {clBackground, L"clBackground"},
        {clActiveCaption, L"clActiveCaption"},
        {clInactiveCaption, L"clInactiveCaption"},
        {clMenu, L"clMenu"},
        {clWindow, L"clWindow"},
        {clWindowFrame, L"clWindowFrame"},
        {clMenuText, L"clMenuText"},
        {clWindowText, L"clWindowText"},
        {clCaptionText, L"clCaptionText"},
        {clActiveBorder, L"clActiveBorder"},
        {clInactiveBorder, L"clInactiveBorder"},
        {clAppWorkSpace, L"clAppWorkSpace"},
        {clHighlight, L"clHighlight"},
        {clHighlightText, L"clHighlightText"},
        {clBtnFace, L"clBtnFace"},
        {clBtnShadow, L"clBtnShadow"},
        {clGrayText, L"clGrayText"},
        {clBtnText, L"clBtnText"},
        {clInactiveCaptionText, L"clInactiveCaptionText"},
        {clBtnHighlight, L"clBtnHighlight"},
        {cl3DDkShadow, L"cl3DDkShadow"},
        {cl3DLight, L"cl3DLight"},
        {clInfoText, L"clInfoText"},
        {clInfoBk, L"clInfoBk"},
        {clHotLight, L"clHotLight"},
        {clGradientActiveCaption, L"clGradientActiveCaption"},
        {clGradientInactiveCaption, L"clGradientInactiveCaption"},
        {clMenuHighlight, L"clMenuHighlight"},
        {clMenuBar, L"clMenuBar"},
        {clNone, L"clNone"},
        {clDefault, L"clDefault"},
    };
    // The span refers to the static array, so it stays valid after the return.
    return Names;
}

}  // namespace

bool ColorToIdent(TColor Color, String& Ident) {
    for (const TColorName& Name : ColorNames())
        if (Name.Color == Color) {
            Ident = Name.Name;
            return true;
        }
    // Ident keeps what it held before.
    return false;
}

bool IdentToColor(const String& Ident, TColor& Color) {
    for (const TColorName& Name : ColorNames())
        if (SameText(Ident, Name.Name)) {
            Color = Name.Color;
            return true;
        }
    return false;
}

String ColorToString(TColor Color) {
    String Ident;
    if (ColorToIdent(Color, Ident)) return Ident;
    // The unsigned cast keeps the bit pattern without a sign: 0x123456 becomes "$00123456", and a
    // value with its high byte set still has eight digits.
    return L"$" + IntToHex(uint32_t(Color), 8);
}

TColor StringToColor(const String& S) {
    // Has no value until IdentToColor answers true, so it must not be read on the other path.
    TColor Color;
    if (IdentToColor(S, Color)) return Color;
    return StrToInt(S);
}
