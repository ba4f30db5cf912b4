// Text measured by GDI on a canvas's device context.
#include <windows.h>

#include "frame/Graphics.h"
#include "html/css/Fonts.h"
#include "html/layout/MeasuringCanvas.h"

namespace {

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

    void SelectFont(ThtFont& Font) override { Font.AssignToCanvas(FCanvas); }

    TSize TextExtent(const Char* S, int32_t Count) override {
        SIZE Size{0, 0};
        GetTextExtentPoint32W(FCanvas->TextHandle(), S, Count, &Size);
        return Size;
    }

    bool TextExtentEx(const Char* S, int32_t Count, int32_t MaxExtent, int32_t& Fit, TSize& Size) override {
        INT Fitted = 0;
        Size = {0, 0};
        const bool Done = GetTextExtentExPointW(FCanvas->TextHandle(), S, Count, MaxExtent, &Fitted, nullptr, &Size);
        Fit = Fitted;
        return Done;
    }

    void SetTextJustification(int32_t BreakExtra, int32_t BreakCount) override {
        ::SetTextJustification(FCanvas->Handle(), BreakExtra, BreakCount);
    }

private:
    HDC FOwnDC = nullptr;
    std::unique_ptr<TCanvas> FOwnCanvas;
    TCanvas* FCanvas = nullptr;
};

}  // namespace

std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas() { return std::make_unique<TDCMeasuringCanvas>(); }

std::unique_ptr<ThtMeasuringCanvas> CreateMeasuringCanvas(TCanvas* Canvas) {
    return std::make_unique<TDCMeasuringCanvas>(Canvas);
}
