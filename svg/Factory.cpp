/*
 * Keeps an SVG's source text beside the tree parsed from it, and paints the tree through an owned
 * 32-bit image onto a device context. A root-only fixed colour is written into the tree itself, so
 * the setters parse the source again when a colour has to go; grey, whole-image recolouring and
 * opacity touch just the drawn pixels. Grey and a fixed colour exclude each other: setting one
 * drops the other.
 */
#include "svg/Factory.h"

#include <algorithm>
#include <cmath>

namespace {

const String EmptySvg = L"<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>";

// A Windows colour (system colours resolved) as an opaque 32-bit colour.
TColor32 OpaqueColor32(TColor Color) {
    const uint32_t Rgb = uint32_t(ColorToRGB(Color)) & 0xFFFFFF;
    // TColor holds red in its low byte, so red and blue change places: 0x112233 becomes
    // 0xFF332211.
    return 0xFF000000 | (Rgb & 0xFF) << 16 | (Rgb & 0xFF00) | Rgb >> 16;
}

}  // namespace

TRaster32SVG::TRaster32SVG() : fSvgReader(std::make_unique<TSvgReader>()), FRaster32(std::make_unique<TRaster32>()) {}

void TRaster32SVG::TakeViewboxSize() {
    const TRectWH& Viewbox = fSvgReader->RootElement()->GetViewbox();
    FWidth = float(Viewbox.Width);
    FHeight = float(Viewbox.Height);
}

void TRaster32SVG::LoadSource() {
    if (FSource.empty()) return;
    if (!fSvgReader->LoadFromString(FSource)) throw ESVGException(L"Error parsing SVG with Raster32 Library");
    TakeViewboxSize();
}

void TRaster32SVG::SetSource(const String& Value) {
    if (Value == FSource) return;
    FSource = Value;
    LoadSource();
}

// An empty string would not do here: LoadSource ignores it, and the old tree and size would stay.
void TRaster32SVG::Clear() { SetSource(EmptySvg); }

void TRaster32SVG::SetGrayScale(bool Value) {
    if (Value == FGrayScale) return;
    if (FGrayScale || FFixedColor != clDefault) LoadSource();
    FGrayScale = Value;
    FFixedColor = clDefault;
}

void TRaster32SVG::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) return;
    if ((FGrayScale && Value != clDefault) || (FFixedColor != clDefault && Value == clDefault)) LoadSource();
    // A negative value is a system colour, resolved here once; clDefault is positive and is stored
    // as it is.
    FFixedColor = Value < 0 ? ColorToRGB(Value) : Value;
    FGrayScale = false;
}

void TRaster32SVG::SetApplyFixedColorToRootOnly(bool Value) {
    if (Value == FApplyFixedColorToRootOnly) return;
    FApplyFixedColorToRootOnly = Value;
    if (FFixedColor == clDefault) return;
    // A root-only paint may have left the colour in the tree: start afresh.
    const TColor Color = FFixedColor;
    // Without this reset SetFixedColor would see an equal colour and return early; with it, the
    // colour is stored again without a second parse.
    FFixedColor = clDefault;
    LoadSource();
    SetFixedColor(Color);
}

void TRaster32SVG::SaveToStream(TStream* Stream) const {
    const UTF8String Text = UTF8Encode(FSource);
    Stream->WriteBuffer(Text.data(), int64_t(Text.size()));
}

void TRaster32SVG::SaveToFile(const String& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

void TRaster32SVG::LoadFromStream(TStream* Stream) {
    const int64_t Start = Stream->Position();
    fSvgReader->LoadFromStream(Stream);
    UTF8String Text(size_t(Stream->Size()), '\0');
    Stream->SetPosition(0);
    Stream->ReadBuffer(Text.data(), int64_t(Text.size()));
    FSource = UTF8Decode(Text);
    Stream->SetPosition(Start);
    // A text that does not load leaves the size as it was.
    if (fSvgReader->LoadFromStream(Stream)) TakeViewboxSize();
}

void TRaster32SVG::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead);
    LoadFromStream(&Stream);
}

void TRaster32SVG::ColorRootElement(TColor32 Color) {
    TSvgElement* Root = fSvgReader->RootElement();
    if (!Root) return;
    Root->fDrawData.fillColor = Color;
    // An unset stroke stays unset, or recolouring would give the root an outline it never had.
    if (Root->fDrawData.strokeColor != clNoneSet) Root->fDrawData.strokeColor = Color;
}

void TRaster32SVG::PaintToDc(HDC Dc, const TRectSingle& Bounds, bool KeepAspectRatio) {
    FRaster32->SetSize(int32_t(std::lround(Bounds.Width())), int32_t(std::lround(Bounds.Height())));
    const bool Recolor = FFixedColor != clDefault && !FGrayScale;
    if (Recolor && FApplyFixedColorToRootOnly && FFixedColor != clNone) ColorRootElement(OpaqueColor32(FFixedColor));
    fSvgReader->SetKeepAspectRatio(KeepAspectRatio);
    fSvgReader->DrawImage(FRaster32.get(), true);
    // Measured after drawing, so an image smaller than the bounds is centred: bounds 100 wide and
    // an image 80 wide give Dx 10.
    const double Dx = (Bounds.Width() - FRaster32->Width()) * 0.5;
    const double Dy = (Bounds.Height() - FRaster32->Height()) * 0.5;
    if (FGrayScale)
        FRaster32->Grayscale(gsmSaturation, 1.0);
    else if (Recolor && !FApplyFixedColorToRootOnly)
        FRaster32->SetRGB(OpaqueColor32(FFixedColor));
    // Clamping keeps the Byte cast from wrapping: 0.5 gives 128, while 1.2 unclamped would give
    // 306 and wrap to 50.
    if (FOpacity != 1.0f) FRaster32->ReduceOpacity(Byte(std::lround(std::clamp(FOpacity, 0.0f, 1.0f) * 255)));
    FRaster32->CopyToDc(Dc, int32_t(std::lround(Bounds.Left + Dx)), int32_t(std::lround(Bounds.Top + Dy)), true);
}

ISVGFactory* SharedSvgFactory() {
    static const std::unique_ptr<ISVGFactory> Factory = std::make_unique<TRaster32SVGFactory>();
    return Factory.get();
}
