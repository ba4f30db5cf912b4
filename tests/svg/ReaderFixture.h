// Documents loaded into a reader and drawn into images, for the reader's
// tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "svg/Reader.h"

// A document 40 units square around Body.
inline std::string Doc40(const std::string& Body) { return "<svg viewBox='0 0 40 40'>" + Body + "</svg>"; }

// A loaded reader over one document.
struct TLoaded {
    TSvgReader Reader;
    explicit TLoaded(const std::string& Svg) { EXPECT_TRUE(Reader.LoadFromString(UTF8Decode(Svg))) << Svg; }
    TBaseElement* Find(const char* Id) { return Reader.fIdList.FindElement(Id); }
};

// The document drawn scaled into a Width x Height image.
inline std::unique_ptr<TRaster32> Draw(const std::string& Svg, int32_t Width, int32_t Height, bool KeepAspect = true) {
    TLoaded Doc(Svg);
    Doc.Reader.SetKeepAspectRatio(KeepAspect);
    auto Img = std::make_unique<TRaster32>(Width, Height);
    Doc.Reader.DrawImage(Img.get(), true);
    return Img;
}

inline TColor32 PixelAt(TRaster32& Img, int32_t X, int32_t Y) { return Img.GetPixelRow(Y)[X]; }
inline int32_t AlphaAt(TRaster32& Img, int32_t X, int32_t Y) { return int32_t(PixelAt(Img, X, Y) >> 24); }

// The summed coverage of the image, in whole pixels.
inline double Coverage(TRaster32& Img) {
    double Sum = 0;
    for (TColor32 Px : Img.Pixels()) Sum += (Px >> 24) / 255.0;
    return Sum;
}

inline std::string Doc10(const std::string& Body) { return "<svg viewBox='0 0 10 10'>" + Body + "</svg>"; }
