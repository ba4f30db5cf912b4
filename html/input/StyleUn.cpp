#include "html/input/StyleUn.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace std::string_view_literals;

namespace {

// A number at the start of a length or font-size text, and the unit after it.
struct TNumberAndUnit {
    bool HasNumber = false;
    double Value = 0;
    std::wstring_view Unit;  // trimmed; empty when the text was a number alone
};

// Where the number at the start of S ends: blanks, a sign, digits with at
// most one ".", and an exponent when digits follow its "e"; npos when S
// starts with no digit.
size_t NumberEnd(std::wstring_view S) {
    size_t I = 0;
    while (I < S.size() && S[I] == L' ') ++I;
    if (I < S.size() && (S[I] == L'+' || S[I] == L'-')) ++I;
    const size_t Start = I;
    while (I < S.size() && IsDigit(S[I])) ++I;
    size_t Digits = I - Start;
    if (I < S.size() && S[I] == L'.') {
        const size_t Point = ++I;
        while (I < S.size() && IsDigit(S[I])) ++I;
        Digits += I - Point;
    }
    if (Digits == 0) return String::npos;
    if (I < S.size() && (S[I] == L'e' || S[I] == L'E')) {
        size_t J = I + 1;
        if (J < S.size() && (S[J] == L'+' || S[J] == L'-')) ++J;
        if (J < S.size() && IsDigit(S[J])) {
            for (I = J; I < S.size() && IsDigit(S[I]);) ++I;
        }
    }
    return I;
}

// The number is cut before the first "e", so "1.5em" and "2ex" read as a
// number and a unit (and "1e3" as 1 with the unit "e3").
TNumberAndUnit SplitNumber(std::wstring_view S) {
    TNumberAndUnit Result;
    size_t Cut = NumberEnd(S);
    if (Cut == String::npos) return Result;
    Cut = std::min(Cut, S.find(L'e'));
    const std::wstring_view Number = S.substr(0, Cut);
    Result.HasNumber = true;
    if (!CssTextToFloat(Number, Result.Value))  // beyond a double's range
        Result.Value = Number.find(L'-') != String::npos ? -HUGE_VAL : HUGE_VAL;
    Result.Unit = TrimmedView(S.substr(Cut));
    return Result;
}

// V truncated toward zero, held within the integer range.
int32_t TruncatePixels(double V) {
    if (std::isnan(V)) return 0;
    constexpr double Low = std::numeric_limits<int32_t>::min(), High = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(V), Low, High));
}

}  // namespace

int32_t ClampToInt32(int64_t Value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool CssTextToFloat(std::wstring_view S, double& Value) {
    static const TFormatSettings Invariant;
    return TextToFloat(S, Value, Invariant);
}

// ---- Lengths ----------------------------------------------------------------------

double DevicePixelsPerCssPixel(int32_t PixelsPerInch) {
    return PixelsPerInch > 0 ? static_cast<double>(PixelsPerInch) / CssPixelsPerInch : 1.0;
}

int32_t CssPixelsToDevice(int32_t Pixels, int32_t PixelsPerInch) {
    return ClampToInt32(std::llround(Pixels * DevicePixelsPerCssPixel(PixelsPerInch)));
}

const std::array<ThtLengthUnitInfo, 10> LengthUnits = {{
    {L"", 1.0, 0, true},
    {L"em", 1.0, 0, false},
    {L"ex", 0.5, 0, false},
    {L"%", 0.01, 0, false},
    {L"pt", 0.013888888888888888, 1, true},
    {L"px", 1.0, 2, true},
    {L"pc", 0.16666666666666666, 1, true},
    {L"in", 1.0, 1, true},
    {L"cm", 0.3937007874015748, 1, true},
    {L"mm", 0.03937007874015748, 1, true},
}};

double ConvertLengthValue(std::wstring_view S, bool UseBase, double Base, double EmSize, double Default,
                          int32_t PixelsPerInch) {
    const TNumberAndUnit Length = SplitNumber(S);
    if (!Length.HasNumber) return Default;
    if (Length.Unit.empty()) return UseBase ? Length.Value * Base : Default;
    const String Unit = LowerCase(String(Length.Unit));
    for (size_t I = 1; I < LengthUnits.size(); ++I) {
        const ThtLengthUnitInfo& Info = LengthUnits[I];
        if (Unit != Info.Name) continue;
        double V = Length.Value * Info.Factor;
        if (Info.Index == 1) V *= PixelsPerInch;
        if (Info.Index == 2) V *= DevicePixelsPerCssPixel(PixelsPerInch);
        if (Info.IsAbsolute) return V;
        return Unit == L"%" ? V * Base : V * EmSize;
    }
    return Default;
}

int32_t LengthToPixels(std::wstring_view S, bool RelativeToBase, int32_t Base, int32_t EmSize, int32_t ExSize,
                       int32_t Default, int32_t PixelsPerInch) {
    const TNumberAndUnit Length = SplitNumber(S);
    if (!Length.HasNumber) return Default;
    const double V = Length.Value;
    const std::wstring_view Unit = Length.Unit;
    double Pixels;
    if (Unit.empty())
        Pixels = RelativeToBase ? V * Base : V * DevicePixelsPerCssPixel(PixelsPerInch);
    else if (Unit == L"%"sv)
        Pixels = V * Base * 0.01;
    else if (Unit == L"in"sv)
        Pixels = V * PixelsPerInch;
    else if (Unit == L"cm"sv)
        Pixels = V * PixelsPerInch * 0.3937007874015748;
    else if (Unit == L"mm"sv)
        Pixels = V * PixelsPerInch * 0.03937007874015748;
    else if (Unit == L"pt"sv)
        Pixels = V * PixelsPerInch * 0.013888888888888888;
    else if (Unit == L"px"sv)
        Pixels = V * DevicePixelsPerCssPixel(PixelsPerInch);
    else if (Unit == L"pc"sv)
        Pixels = V * PixelsPerInch * 0.16666666666666666;
    else if (Unit == L"em"sv)
        Pixels = V * EmSize;
    else if (Unit == L"ex"sv)
        Pixels = V * ExSize;
    else
        return Default;
    return TruncatePixels(Pixels);
}

int32_t VariantLengthToPixels(const Variant& V, bool RelativeToBase, int32_t Base, int32_t EmSize, int32_t ExSize,
                              int32_t Default, int32_t PixelsPerInch) {
    if (VarIsText(V)) return LengthToPixels(V.TextValue(), RelativeToBase, Base, EmSize, ExSize, Default, PixelsPerInch);
    if (VarIsInteger(V) && !VarIsUnset(V)) return static_cast<int32_t>(V.AsInt64());
    return Default;
}

// ---- Font sizes --------------------------------------------------------------------

const ThtFontSizeSteps FontConvBase = {0, 8, 10, 12, 14, 18, 24, 36};
const ThtFontSizeSteps PreFontConvBase = {0, 7, 8, 10, 12, 15, 20, 30};
ThtFontSizeSteps FontConv = FontConvBase;
ThtFontSizeSteps PreFontConv = PreFontConvBase;

namespace {

// A size in CSS pixels (or a bare number) is a 96th of an inch whatever the
// screen's density, so it takes as many points at every density.
double FontSizeOfUnit(double V, std::wstring_view Unit, double ParentSize, double Default) {
    if (Unit.empty() || Unit == L"px"sv) return V * 72 / CssPixelsPerInch;
    if (Unit == L"in"sv) return V * 72;
    if (Unit == L"cm"sv) return V * 28.34645669291339;
    if (Unit == L"mm"sv) return V * 2.8346456692913384;
    if (Unit == L"pt"sv) return V;
    if (Unit == L"pc"sv) return V * 12;
    if (Unit == L"em"sv) return V * ParentSize;
    if (Unit == L"ex"sv) return V * ParentSize * 0.5;
    if (Unit == L"%"sv) return V * ParentSize * 0.01;
    return Default;
}

// The step of FontConv nearest to Size, walking from step 4 toward it; on a
// tie the step just reached wins.
int32_t NearestFontStep(double Size) {
    int32_t I = 4;
    double D = Size - FontConv[I];
    while (D != 0 && I != 1 && I != 7) {
        const int32_t Next = D < 0 ? I - 1 : I + 1;
        const double NextD = Size - FontConv[Next];
        if (NextD == 0 || (NextD < 0) != (D < 0)) return std::abs(NextD) <= std::abs(D) ? Next : I;
        I = Next;
        D = NextD;
    }
    return I;
}

}  // namespace

double FontSizeToPoints(std::wstring_view S, double ParentSize, double Default, bool Quirks) {
    if (const TNumberAndUnit Size = SplitNumber(S); Size.HasNumber)
        return FontSizeOfUnit(Size.Value, Size.Unit, ParentSize, Default);
    const int32_t Q = Quirks ? 1 : 0;
    if (S == L"xx-small"sv || S == L"x-small"sv) return FontConv[1 + Q];
    if (S == L"small"sv) return FontConv[2 + Q];
    if (S == L"medium"sv) return FontConv[3 + Q];
    if (S == L"large"sv) return FontConv[4 + Q];
    if (S == L"x-large"sv) return FontConv[5 + Q];
    if (S == L"xx-large"sv) return FontConv[6];
    if (S == L"smaller"sv || S == L"larger"sv) {
        int32_t I = NearestFontStep(ParentSize);
        int32_t J;
        if (S == L"smaller"sv) {
            I = std::max(I, 2);
            J = I - 1;
        } else {
            I = std::min(I, 6);
            J = I + 1;
        }
        return ParentSize * FontConv[J] / FontConv[I];
    }
    return Default;
}
