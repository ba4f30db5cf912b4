// SVG documents over the reader, drawn through a 32-bit image, and the
// factory that makes them.
#pragma once

#include "graphics/Raster32.h"
#include "svg/Interfaces.h"
#include "svg/Reader.h"

class TRaster32SVG : public ISVG {
public:
    TRaster32SVG();

    float GetWidth() const override { return FWidth; }
    float GetHeight() const override { return FHeight; }
    float GetOpacity() const override { return FOpacity; }
    void SetOpacity(float Value) override { FOpacity = Value; }
    bool GetGrayScale() const override { return FGrayScale; }
    void SetGrayScale(bool Value) override;
    TColor GetFixedColor() const override { return FFixedColor; }
    void SetFixedColor(TColor Value) override;
    bool GetApplyFixedColorToRootOnly() const override { return FApplyFixedColorToRootOnly; }
    void SetApplyFixedColorToRootOnly(bool Value) override;
    const String& GetSource() const override { return FSource; }
    void SetSource(const String& Value) override;
    bool IsEmpty() const override { return fSvgReader->IsEmpty(); }
    void Clear() override;
    void SaveToStream(TStream* Stream) const override;
    void SaveToFile(const String& FileName) const override;
    void LoadFromStream(TStream* Stream) override;
    void LoadFromFile(const String& FileName) override;
    void PaintToDc(HDC Dc, const TRectSingle& Bounds, bool KeepAspectRatio) override;

private:
    // Parses FSource again (nothing for an empty source).
    void LoadSource();
    void TakeViewboxSize();
    // Writes the fixed colour into the root's own fill (and stroke, when set).
    void ColorRootElement(TColor32 Color);

    std::unique_ptr<TSvgReader> fSvgReader;
    String FSource;
    float FWidth = 0, FHeight = 0;
    TColor FFixedColor = clDefault;
    bool FApplyFixedColorToRootOnly = false;
    bool FGrayScale = false;
    float FOpacity = 1.0f;
    std::unique_ptr<TRaster32> FRaster32;
};

class TRaster32SVGFactory : public ISVGFactory {
public:
    ISVGPtr NewSvg() override { return std::make_shared<TRaster32SVG>(); }
};
