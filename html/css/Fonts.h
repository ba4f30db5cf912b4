// The fonts HTML text is drawn with: ThtFont, a font with its measured text
// metrics, background colour and letter spacing; the process-wide cache that
// measures each distinct font once; and the choice of an installed family
// from a CSS family list. On Windows a ThtFont is the frame's TFont; the
// portable build describes the font without a GDI object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "frame/Classes.h"
#include "frame/Types.h"
#include "html/css/Properties.h"

#ifdef _WIN32
#include "frame/Graphics.h"
using ThtFontBase = TFont;
#else
// What a font is, as a TFont describes it, without a device object.
class TFontDescription : public TPersistent {
public:
    TFontDescription() = default;
    const String& Name() const { return FName.Get(); }
    void SetName(const String& Value) { FName.Set(Value); }
    int32_t Height() const { return FHeight; }
    void SetHeight(int32_t Value) { FHeight = Value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value) { FStyle = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    Byte Charset() const { return FCharset; }
    void SetCharset(Byte Value) { FCharset = Value; }
    int32_t PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int32_t Value) { FPixelsPerInch = Value; }
    // The character size stays the same on a font of another resolution.
    void Assign(TPersistent* Source) override;

protected:
    TFontDescription(const TFontDescription& Source)
        : FName(Source.FName),
          FHeight(Source.FHeight),
          FStyle(Source.FStyle),
          FColor(Source.FColor),
          FCharset(Source.FCharset),
          FPixelsPerInch(Source.FPixelsPerInch) {}

private:
    TSharedText FName{L"Tahoma"};  // copies share it
    int32_t FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = 0;
    Byte FCharset = 1;
    int32_t FPixelsPerInch = 96;
};
using ThtFontBase = TFontDescription;
#endif

constexpr TFontCharset htDefaultCharSet = 1;
constexpr TFontCharset htSymbolCharSet = 2;

class ThtFont : public ThtFontBase {
public:
    ThtFont() { SetCharset(htDefaultCharSet); }
    // What Assign(&Source) makes of a new font, without a device object.
    ThtFont(const ThtFont& Source) = default;

    // Name, height at APixelsPerInch, style and colours of Info; letter
    // spacing and metrics stay.
    void Assign(const ThtFontInfo& Info, int32_t APixelsPerInch);
    // From a ThtFont also its pixels per inch, colour and metric fields.
    void Assign(TPersistent* Source) override;
#ifdef _WIN32
    // The canvas draws with this font and its letter spacing.
    void AssignToCanvas(TCanvas* Canvas);
#endif

    TColor bgColor = 0;
    int32_t tmHeight = 0;
    int32_t tmDescent = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmCharset = 0;
    int32_t CharExtra = 0;  // pixels after each character
    int32_t EmSize = 0;     // tmHeight without the internal leading
    int32_t ExSize = 0;
};

using ThtFontList = TObjectList<ThtFont>;

// One measured font per lower-cased name, height, style and character set;
// hands out copies. The fonts it keeps hold no device object.
class ThtFontCache : public TObject {
public:
    ThtFontCache();
    ~ThtFontCache() override;

    void Clear();
    // A new font like Font at PixelsPerInch, measured; the caller owns it.
    // A letter spacing given as a length is stored back into Font in pixels.
    std::unique_ptr<ThtFont> GetFontLike(ThtFontInfo& Font, int32_t PixelsPerInch);
    // The font Prop's slots describe (TProperties::BuildFontInfo and
    // GetFontLike), shared with the properties of the same font slots that
    // asked for it recently, so that it is built once per font and not once
    // per element.
    std::shared_ptr<ThtFont> PropertiesFont(const TProperties& Prop);

private:
    // The inputs of BuildFontInfo and GetFontLike, with the font they gave.
    struct TPropertiesFont {
        std::array<Variant, 7> Slots;  // FontSlots of the properties
        size_t SlotsPrint;             // FontSlotsPrint of the properties
        String DefFontname;
        TColor FontBG;
        TFontCharset CharSet;
        int32_t PixelsPerInch;
        std::shared_ptr<ThtFont> Font;

        bool Describes(const TProperties& Prop) const;
    };
    static constexpr size_t PropertiesFontsKept = 32;

    ThtFont* FindCachedFont(const ThtFontInfo& Font, int32_t PixelsPerInch) const;
    ThtFont* AddMeasuredFont(const ThtFontInfo& Font, int32_t PixelsPerInch);

    TStringList FFontsByName;  // objects: owned ThtFontLists
    // The last fonts PropertiesFont gave, replaced in turn; made under the
    // platform's answers of FPlatformChanges.
    std::vector<TPropertiesFont> FPropertiesFonts;
    size_t FLastPropertiesFont = 0;  // the one found or added last
    size_t FNextReplaced = 0;
    uint32_t FPlatformChanges = 0;
};

// The process's font cache, made on first use.
ThtFontCache& FontCacheInstance();

// The first installed family of the CSS family list Families, generic
// names replaced; empty when none is found before an empty entry.
String ResolveFontFamily(std::wstring_view Families);
