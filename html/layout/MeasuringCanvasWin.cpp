// Text measured by GDI on a canvas's device context, or on memory devices
// like it that each keep one font selected.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/Graphics.h"
#include "html/css/Fonts.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

// Whether text in A measures as text in B: the same face, size, style,
// pitch, character set and letter spacing (colours do not count).
bool MeasuresAlike(const ThtFont& A, const ThtFont& B) {
    return A.Height() == B.Height() && A.PixelsPerInch() == B.PixelsPerInch() && A.Style() == B.Style() &&
           A.Pitch() == B.Pitch() && A.Charset() == B.Charset() && A.CharExtra == B.CharExtra && A.Name() == B.Name();
}

// Memory devices compatible with the screen, each with the font of a run
// selected for good: a paragraph whose runs alternate fonts word by
// word is measured without selecting a font per word. Selecting one is the
// costly step (under Wine's X11 driver every selection reads the X resource
// defaults again). The fonts measured last keep their devices; the device
// idle longest takes the next new font. Each device also keeps the extents
// of the words it measured unjustified: a page's width ranges measure
// every word once, and the same words come back again and again.
class TFontDevices {
public:
    // PixelsPerInch: that of the font the canvas measured for would take.
    explicit TFontDevices(int32_t PixelsPerInch) : FPixelsPerInch(PixelsPerInch) {
        FDevices.reserve(MostDevices);
    }
    ~TFontDevices() {
        // Deleted devices let go of their fonts, which their TFonts then delete.
        for (TDevice& Device : FDevices) DeleteDC(Device.DC);
    }
    TFontDevices(const TFontDevices&) = delete;
    TFontDevices& operator=(const TFontDevices&) = delete;

    // Makes the device with Font (selected as ThtFont.AssignToCanvas would
    // select it on the reference canvas) the current one; false when no
    // device could be made.
    bool Select(ThtFont& Font) {
        ++FClock;
        for (TDevice& Device : FDevices)
            if (Device.Described && MeasuresAlike(*Device.Described, Font)) return Use(Device);
        TDevice* Device = FDevices.size() < MostDevices ? AddDevice() : &LeastRecentlyUsed();
        if (!Device) return false;
        Device->Described = std::make_unique<ThtFont>(Font);
        auto Selected = std::make_unique<TFont>();
        Selected->SetPixelsPerInch(FPixelsPerInch);
        Selected->Assign(&Font);
        SelectObject(Device->DC, Selected->Handle());
        Device->Selected = std::move(Selected);  // the font it replaced is out of the device now
        SetTextCharacterExtra(Device->DC, Font.CharExtra);
        Device->Extents.clear();
        return Use(*Device);
    }
    // The extent of Count characters from S on the current device; a word
    // (no space) measured there before answers from the device's record.
    SIZE TextExtent(const Char* S, int32_t Count) {
        HDC DC = Current();
        const std::wstring_view Text(S, static_cast<size_t>(std::max(Count, 0)));
        const bool Keep = Count <= LongestKept && Text.find(L' ') == Text.npos &&
                          FJustification == TJustification{};
        TExtents& Extents = FCurrent->Extents;
        if (Keep)
            if (const auto Known = Extents.find(Text); Known != Extents.end()) return Known->second;
        SIZE Size{0, 0};
        if (GetTextExtentPoint32W(DC, S, Count, &Size) && Keep) {
            if (Extents.size() >= MostKept) Extents.clear();
            Extents.emplace(Text, Size);
        }
        return Size;
    }
    // The current device, justified as last set.
    HDC Current() {
        if (FCurrent->Justification != FJustification) {
            ::SetTextJustification(FCurrent->DC, FJustification.BreakExtra, FJustification.BreakCount);
            FCurrent->Justification = FJustification;
        }
        return FCurrent->DC;
    }
    // Text measured from now on spreads BreakExtra pixels over BreakCount spaces.
    void SetJustification(int32_t BreakExtra, int32_t BreakCount) { FJustification = {BreakExtra, BreakCount}; }

private:
    static constexpr size_t MostDevices = 16;
    // The longest word whose extent a device keeps, and how many it keeps
    // before it forgets them all (a page of ever new words costs little).
    static constexpr int32_t LongestKept = 32;
    static constexpr size_t MostKept = 4096;
    // By code unit, as GDI measures (frame's TTextHash ignores case), and
    // asked with a view of the text measured.
    struct TExactTextHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view Text) const noexcept { return std::hash<std::wstring_view>()(Text); }
    };
    using TExtents = std::unordered_map<String, SIZE, TExactTextHash, std::equal_to<>>;
    struct TJustification {
        int32_t BreakExtra = 0, BreakCount = 0;
        bool operator==(const TJustification&) const = default;
    };
    struct TDevice {
        HDC DC = nullptr;
        std::unique_ptr<ThtFont> Described;  // the font it measures, as the layout gave it (none yet)
        std::unique_ptr<TFont> Selected;     // that font as the canvas would hold it
        TJustification Justification;        // as last set on DC
        uint64_t LastUse = 0;
        TExtents Extents;  // of words measured unjustified in its font
    };

    TDevice* AddDevice() {
        HDC DC = CreateCompatibleDC(nullptr);
        if (!DC) return FDevices.empty() ? nullptr : &LeastRecentlyUsed();
        TDevice& Device = FDevices.emplace_back();
        Device.DC = DC;
        return &Device;
    }
    TDevice& LeastRecentlyUsed() {
        return *std::min_element(FDevices.begin(), FDevices.end(),
                                 [](const TDevice& A, const TDevice& B) { return A.LastUse < B.LastUse; });
    }
    bool Use(TDevice& Device) {
        Device.LastUse = FClock;
        FCurrent = &Device;
        return true;
    }

    int32_t FPixelsPerInch;
    std::vector<TDevice> FDevices;  // never more than reserved: pointers to them stay valid
    TDevice* FCurrent = nullptr;
    TJustification FJustification;
    uint64_t FClock = 0;
};

// Whether DC is a display's (or a bitmap's made for one) in pixels: a
// memory device of the screen measures as it does. A printer or a metafile alone
// knows its fonts, and a mapping mode changes the units.
bool MeasuresInDisplayPixels(HDC DC) {
    const DWORD Type = GetObjectType(DC);
    return (Type == OBJ_DC || Type == OBJ_MEMDC) && GetDeviceCaps(DC, TECHNOLOGY) == DT_RASDISPLAY &&
           GetMapMode(DC) == MM_TEXT && GetGraphicsMode(DC) == GM_COMPATIBLE;
}

// Measures on the devices of TFontDevices when the canvas draws in a
// display's pixels, otherwise on the canvas itself.
class TDCMeasuringCanvas : public ThtMeasuringCanvas {
public:
    explicit TDCMeasuringCanvas(TCanvas* Canvas) : FCanvas(Canvas) {}
    // A memory device of its own, compatible with the screen.
    TDCMeasuringCanvas() : FOwnDC(CreateCompatibleDC(nullptr)), FOwnCanvas(std::make_unique<TCanvas>()) {
        FOwnCanvas->SetHandle(FOwnDC);
        FCanvas = FOwnCanvas.get();
    }
    ~TDCMeasuringCanvas() override {
        if (!FOwnDC) return;
        FOwnCanvas->SetHandle(nullptr);
        DeleteDC(FOwnDC);
    }

    void SelectFont(ThtFont& Font) override {
        TFontDevices* Devices = FontDevices();
        FOnDevice = Devices && Devices->Select(Font);
        if (!FOnDevice) Font.AssignToCanvas(FCanvas);
    }

    TSize TextExtent(const Char* S, int32_t Count) override {
        if (FOnDevice) return FDevices->TextExtent(S, Count);
        SIZE Size{0, 0};
        GetTextExtentPoint32W(FCanvas->TextHandle(), S, Count, &Size);
        return Size;
    }

    bool TextExtentEx(const Char* S, int32_t Count, int32_t MaxExtent, int32_t& Fit, TSize& Size) override {
        INT Fitted = 0;
        Size = {0, 0};
        const bool Done = GetTextExtentExPointW(MeasuringDC(), S, Count, MaxExtent, &Fitted, nullptr, &Size);
        Fit = Fitted;
        return Done;
    }

    void SetTextJustification(int32_t BreakExtra, int32_t BreakCount) override {
        if (TFontDevices* Devices = FontDevices()) Devices->SetJustification(BreakExtra, BreakCount);
        ::SetTextJustification(FCanvas->Handle(), BreakExtra, BreakCount);
    }

private:
    // The devices of the fonts, when the canvas's device (looked at once it
    // has one) is a display's.
    TFontDevices* FontDevices() {
        if (!FDevicesChecked) {
            HDC DC = FCanvas->Handle();
            FDevicesChecked = DC != nullptr;
            if (DC && MeasuresInDisplayPixels(DC)) FDevices.emplace(FCanvas->Font()->PixelsPerInch());
        }
        return FDevices ? &*FDevices : nullptr;
    }
    // The device with the selected font: the canvas's until a font has a device.
    HDC MeasuringDC() { return FOnDevice ? FDevices->Current() : FCanvas->TextHandle(); }

    HDC FOwnDC = nullptr;
    std::unique_ptr<TCanvas> FOwnCanvas;
    TCanvas* FCanvas = nullptr;
    bool FDevicesChecked = false;
    std::optional<TFontDevices> FDevices;
    bool FOnDevice = false;  // the selected font is on a device of FDevices
};

}  // namespace

std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas() { return std::make_unique<TDCMeasuringCanvas>(); }

std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas(TCanvas* Canvas) {
    return std::make_unique<TDCMeasuringCanvas>(Canvas);
}
