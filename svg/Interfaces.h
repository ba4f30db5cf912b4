// The SVG document as the icon layer sees it, the factory that makes
// documents, and the one factory of the process.
#pragma once

#include <windows.h>

#include <memory>

#include "frame/Classes.h"
#include "frame/Graphics.h"

// A rectangle in device units, as a paint target.
struct TRectSingle {
    float Left, Top, Right, Bottom;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
};

NORVANE_EXCEPTION(ESVGException, Exception);

// One SVG document: its source text, its size, and how it is painted
// (recoloured, grey, faded) onto a device context.
class ISVG {
public:
    virtual ~ISVG() = default;

    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetOpacity(float Value) = 0;
    virtual bool GetGrayScale() const = 0;
    virtual void SetGrayScale(bool Value) = 0;
    virtual TColor GetFixedColor() const = 0;
    virtual void SetFixedColor(TColor Value) = 0;
    virtual bool GetApplyFixedColorToRootOnly() const = 0;
    virtual void SetApplyFixedColorToRootOnly(bool Value) = 0;
    virtual const String& GetSource() const = 0;
    // Parses a changed text at once: ESVGException when it does not load.
    virtual void SetSource(const String& Value) = 0;
    virtual bool IsEmpty() const = 0;
    // Makes the document the empty svg element.
    virtual void Clear() = 0;
    virtual void SaveToStream(TStream* Stream) const = 0;
    virtual void SaveToFile(const String& FileName) const = 0;
    // Raises nothing for a text that does not load.
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void LoadFromFile(const String& FileName) = 0;
    // Renders the document into Bounds and alpha-blends it onto Dc.
    virtual void PaintToDc(HDC Dc, const TRectSingle& Bounds, bool KeepAspectRatio) = 0;
};

using ISVGPtr = std::shared_ptr<ISVG>;

class ISVGFactory {
public:
    virtual ~ISVGFactory() = default;
    // A new empty document.
    virtual ISVGPtr NewSvg() = 0;
};

// The process-wide factory, made on first use.
ISVGFactory* SharedSvgFactory();
