// TrueType text: the font reader (tables, code maps, metrics, kerning and
// glyph outlines as flattened polygons in font units), the font manager that
// owns the loaded readers, and the glyph cache that turns a reader into
// scaled text outlines.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "Raster32.h"
#include "Vector.h"

#ifdef _WIN32
#include <windows.h>
#endif

class TFontManager;
class TFontCursor;

// ---- Font tables -----------------------------------------------------------------

using TFixed = float;  // a 16.16 fixed value divided by 65536

struct TFontTable {
    uint32_t tag, checkSum, offset, length;
};
using TFontTableArray = std::vector<TFontTable>;

struct TFontTable_Name {
    uint16_t format, count, stringOffset;
};

struct TFontTable_Head {
    uint16_t majorVersion, minorVersion;
    TFixed fontRevision;
    uint32_t checkSumAdjust, magicNumber;
    uint16_t flags, unitsPerEm;
    uint64_t dateCreated, dateModified;
    int16_t xMin, yMin, xMax, yMax;
    uint16_t macStyle, lowestRecPPEM;
    int16_t fontDirHint, indexToLocFmt, glyphDataFmt;
};

struct TFontTable_Hhea {
    TFixed version;
    int16_t ascent, descent, lineGap;
    uint16_t advWidthMax;
    int16_t minLSB, minRSB, xMaxExtent, caretSlopeRise, caretSlopeRun, caretOffset;
    uint64_t reserved;
    int16_t metricDataFmt;
    uint16_t numLongHorMets;
};

struct TFontTable_Cmap {
    uint16_t version, numTables;
};

struct TCmapTblRec {
    uint16_t platformID, encodingID;
    uint32_t offset;
};

struct TFormat4Rec {
    uint16_t startCode, endCode, idDelta, rangeOffset;
};

struct TFormat12Group {
    uint32_t startCharCode, endCharCode, startGlyphCode;
};

struct TFontTable_Maxp {
    TFixed version;
    uint16_t numGlyphs, maxPoints, maxContours;
};

struct TFontTable_Post {
    uint16_t majorVersion, minorVersion;
    TFixed italicAngle;
    int16_t underlinePos, underlineWidth;
    uint32_t isFixedPitch;
};

// The OS/2 fields the reader uses: the typographic line metrics, which
// count instead of hhea's when fsSelection asks for them.
struct TFontTable_OS2 {
    uint16_t fsSelection;
    int16_t typoAscender, typoDescender, typoLineGap;
};

struct TFormat0KernRec {
    uint16_t left, right;
    int16_t value;
};

struct TFontTable_Glyf {
    int16_t numContours, xMin, yMin, xMax, yMax;
};

struct TFontTable_Hmtx {
    uint16_t advanceWidth;
    int16_t leftSideBearing;
};

// ---- Font and glyph records ---------------------------------------------------------

enum TFontFormat { ffInvalid, ffTrueType, ffCompact };
enum TFontFamily { tfUnknown, tfSerif, tfSansSerif, tfMonospace };
enum TMacStyle { msBold, msItalic, msUnderline, msOutline, msShadow, msCondensed, msExtended };
using TMacStyles = TSet<TMacStyle, 8>;
using ArrayOfUtf8String = std::vector<UTF8String>;

struct TFontInfo {
    TFontFormat fontFormat = ffInvalid;
    TFontFamily family = tfUnknown;
    ArrayOfUtf8String familyNames;
    UTF8String faceName, fullFaceName, style, copyright, manufacturer;
    TDateTime dateCreated = 0, dateModified = 0;
    TMacStyles macStyles;
    int32_t glyphCount = 0;
    int32_t unitsPerEm = 0;
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int32_t ascent = 0, descent = 0, lineGap = 0, advWidthMax = 0, minLSB = 0, minRSB = 0, xMaxExtent = 0;
};

struct TKern {
    int32_t rightGlyphIdx, kernValue;
};
using TArrayOfTKern = std::vector<TKern>;

struct TGlyphInfo {
    int32_t unicode = 0;
    uint16_t glyphIdx = 0;
    int32_t unitsPerEm = 0;
    TFontTable_Glyf glyf{};
    TFontTable_Hmtx hmtx{};
    TArrayOfTKern kernList;
    TPathsD paths;
};
using PGlyphInfo = TGlyphInfo*;

// A contour point before flattening; bit 0 of flag marks an on-curve point.
struct TPointEx {
    TPointD pt;
    Byte flag;
};
using TPathEx = std::vector<TPointEx>;
using TPathsEx = std::vector<TPathEx>;

// ---- The font reader ----------------------------------------------------------------

// Reads one whole TrueType font held in memory: its own copy of a stream,
// or the caller's bytes in place. Every read is checked against the font's
// data and its tables, so malformed data gives a failed load or an empty
// outline, never a read outside the data. Glyph locations and kerning pairs
// are read from the data when they are asked for.
class TFontReader : public TInterfacedObj, public INotifySender {
    friend class TFontManager;
    friend class TFontCache;
    friend struct TFontReaderProbe;  // the fuzz body picks codes from the code maps

public:
    TFontReader();
    ~TFontReader() override;

    int32_t QueryInterface(const TGUID& IID, void** Obj) override { return TInterfacedObj::QueryInterface(IID, Obj); }
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

    void Clear();
    void AddRecipient(INotifyRecipient* Recipient) override;
    void DeleteRecipient(INotifyRecipient* Recipient) override;
    bool IsValidFontFormat() const { return fFontInfo.fontFormat == ffTrueType; }
    // Copies the whole stream and reads the copy.
    bool LoadFromStream(TStream* Stream);
    // Reads the Size bytes at Data in place: they must stay, unchanged,
    // until the reader is cleared, loaded again or destroyed.
    bool LoadFromMemory(const void* Data, size_t Size);
#ifdef _WIN32
    bool Load(const LOGFONTW& LogFont);
    bool LoadUsingFontHdl(HFONT Hdl);
#endif
    bool GetGlyphInfo(uint32_t Unicode, int32_t& NextX, TGlyphInfo& GlyphInfo);

    TFontInfo FontInfo() const;
    TFontFamily FontFamily() const { return fFontInfo.family; }
    int32_t Weight();

    // The look-ups the glyph cache and the font manager share.
    uint16_t GlyphIndexOf(uint32_t Code);
    TFontTable_Hmtx HorzMetricsOf(uint16_t Glyph);
    TArrayOfTKern KernListOf(uint16_t Glyph) const;

    // The raw contours of a glyph and its header, before implied points and
    // flattening; empty for a glyph without outline or an invalid index.
    TPathsEx ReadGlyph(uint16_t Glyph, TFontTable_Glyf& Header);
    uint16_t NumGlyphs() const { return fTbl_maxp.numGlyphs; }

protected:
    void* Supports(const TGUID& IID) override;

private:
    void BeginUpdate();
    void EndUpdate();
    void NotifyRecipients(TRaster32Notification Notify);
    // Loads the font from Size bytes at Data, which Own holds when the
    // reader keeps them (nil: the caller's bytes, read in place).
    bool LoadData(std::unique_ptr<TMemoryStream> Own, const Byte* Data, uint64_t Size);
    // A cursor over the whole of the font's data.
    TFontCursor DataCursor() const;
    bool ReadTables();
    bool ReadNameTable();
    bool ReadHeadTable();
    bool ReadHheaTable();
    bool ReadMaxpTable();
    bool ReadLocaTable();
    bool ReadCmapTable();
    void ReadKernTable();
    void ReadPostTable();
    void ReadOS2Table();
    bool ReadCmapFormat4(TFontCursor& Cursor);
    bool ReadCmapFormat12(TFontCursor& Cursor);
    // The kerning pair of that index, read from the data.
    TFormat0KernRec KernPair(uint32_t Index) const;
    // A glyph's raw contours as they are read: all points in one run, where
    // each contour ends in it, and the composites being expanded. The reader
    // keeps one from glyph to glyph, so that reading allocates nothing once
    // it has grown.
    struct TRawGlyph {
        TDynArray<TPointEx> Points;
        std::vector<size_t> Ends;
        std::vector<uint16_t> Chain;
        uint16_t MetricsGlyph = 0;  // the glyph whose side bearing places the outline
    };
    // Reads the glyph's contours into fRawGlyph, emptied first; false with
    // nothing read when they cannot be read.
    bool ReadRawGlyph(uint16_t Glyph, TFontTable_Glyf& Header);
    // False when the glyph's components lead back to a glyph of Raw.Chain
    // (the composites being expanded) or to itself, or name a glyph the
    // font does not have.
    bool ReadGlyphInto(uint16_t Glyph, TFontTable_Glyf& Header, TRawGlyph& Raw, int32_t& Budget);
    // Returns the number of points the glyph declares, read or refused (a
    // count beyond Budget is refused unread).
    int32_t ReadSimpleGlyph(TFontCursor& Cursor, int16_t NumContours, int32_t Budget, TRawGlyph& Raw);
    bool ReadCompositeGlyph(TFontCursor& Cursor, TFontTable_Glyf& Header, TRawGlyph& Raw, int32_t& Budget);
    // A cursor over the glyph's own bytes (its loca range within the glyf
    // table); false for a glyph without outline or with a broken range.
    bool GlyphCursor(uint16_t Glyph, TFontCursor& Cursor) const;
    // Fills Info for the glyph of that index, its paths' storage reused.
    void GlyphInfoOfIndex(uint16_t Glyph, TGlyphInfo& Info);
    void DetermineFontFamily();
    // A cursor over the table of that index in fTblIdxes, reading no further
    // than its end, when the table lies within the data and is at least
    // MinLength long.
    bool TableCursor(int32_t Which, uint32_t MinLength, TFontCursor& Cursor) const;
    uint32_t GlyphOffset(uint16_t Glyph) const;

    TFontManager* fFontManager = nullptr;
    bool fDestroying = false;
    int32_t fUpdateCount = 0;
    TRecipients fRecipientList;
    TDateTime fLastUsedTime = 0;
    std::unique_ptr<TMemoryStream> fStream;  // the reader's own copy of the font, when it keeps one
    const Byte* fData = nullptr;              // the font: fStream's memory or the caller's
    uint64_t fDataSize = 0;
    int32_t fFontWeight = 0;
    TFontInfo fFontInfo;
    TFontTableArray fTables;
    std::array<int32_t, 11> fTblIdxes;
    TFontTable_Name fTbl_name{};
    TFontTable_Head fTbl_head{};
    TFontTable_Hhea fTbl_hhea{};
    TFontTable_Cmap fTbl_cmap{};
    TFontTable_Maxp fTbl_maxp{};
    TFontTable_Post fTbl_post{};
    TFontTable_OS2 fTbl_os2{};
    uint64_t fLocaStart = 0;  // where the loca entries start in the data; NumGlyphs() + 1 of them fit
    uint64_t fKernPairsStart = 0;  // where the kerning pairs start in the data
    uint16_t fKernPairCount = 0;   // how many of them fit in the kern table
    std::vector<Byte> fFormat0CodeMap;
    std::vector<TFormat4Rec> fFormat4CodeMap;
    std::vector<TFormat12Group> fFormat12CodeMap;
    // Whether the maps' last codes never go down, as fonts write them: a
    // code's entry is then found by halving.
    bool fFormat4InOrder = false, fFormat12InOrder = false;
    int32_t fFormat4Offset = 0;
    uint32_t fFormat4End = 0;  // end of the format 4 subtable: glyph-array reads stay below it
    TRawGlyph fRawGlyph;
    TPathsD fSparePaths;  // outline vectors a reused info had beyond its contours, kept for the next
};

// ---- The font manager -------------------------------------------------------------

struct TFontReaderFamily {
    TFontReader* regularFR = nullptr;
    TFontReader* boldFR = nullptr;
    TFontReader* italicFR = nullptr;
    TFontReader* boldItalicFR = nullptr;
};

// Owns the loaded readers, at most MaxFonts of them, evicting the least
// recently used when a family is loaded.
class TFontManager : public TObject {
    friend class TFontReader;

public:
    TFontManager();
    ~TFontManager() override;

    void Clear();
#ifdef _WIN32
    bool LoadFontReaderFamily(const String& FontFamily, TFontReaderFamily& FontReaderFamily);
    bool LoadFontReaderFamily(const String& FontFamily);
#endif
    // Adopts a loaded reader: False (and the reader freed, Reader nil) when it
    // is invalid or its face is loaded already.
    bool ValidateAndAdd(TFontReader*& Reader);
    TFontReader* GetBestMatchFont(const TFontInfo& FontInfo) const;
    TFontReader* FindReaderContainingGlyph(uint32_t MissingUnicode, TFontFamily FntFamily, uint16_t& GlyphIdx);
    bool Delete(TFontReader* FontReader);

    int32_t MaxFonts() const { return fMaxFonts; }
    void SetMaxFonts(int32_t Value);
    int32_t Count() const { return int32_t(fFontList.size()); }
    TFontReader* Items(int32_t Index) const { return fFontList[size_t(Index)]; }

private:
    bool ContainsSameFont(const TFontReader* Reader) const;
    void SortFontListOnLastUse();
    void EvictOldest();

    int32_t fMaxFonts = 32;
    std::vector<TFontReader*> fFontList;
};

// The one manager of the process.
TFontManager* GlobalFontManager();

// How far a loaded face is from a wanted one: 0 is a perfect match.
int32_t MatchScore(const TFontInfo& Wanted, const TFontInfo& Have);

// ---- The glyph cache --------------------------------------------------------------

enum TTextAlign { taLeft, taRight, taCenter, taJustify };
enum TTextVAlign { tvaTop, tvaMiddle, tvaBottom };

// One reader's glyphs at one height, built on first use and kept; measures
// text and builds its outlines.
class TFontCache : public TInterfacedObj, public INotifyRecipient, public INotifySender {
public:
    TFontCache(TFontReader* FontReader, double FontHeight);
    ~TFontCache() override;

    int32_t QueryInterface(const TGUID& IID, void** Obj) override { return TInterfacedObj::QueryInterface(IID, Obj); }
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }

    void Clear();
    void ReceiveNotification(TObject* Sender, TRaster32Notification Notify) override;
    void AddRecipient(INotifyRecipient* Recipient) override;
    void DeleteRecipient(INotifyRecipient* Recipient) override;

    PGlyphInfo GetCharInfo(uint32_t CharOrdinal);
    TArrayOfDouble GetCharOffsets(const String& Text, double InterCharSpace);
    double GetTextWidth(const String& Text);
    TPathsD GetTextOutline(double X, double Y, const String& Text, double& NextX, int32_t UnderlineIdx = 0);

    double Ascent() const;
    double Descent() const;
    double LineGap() const;
    double LineHeight() const { return Ascent() + Descent() + LineGap(); }
    double YyHeight();
    double Scale() const { return fScale; }

    double FontHeight() const { return fFontHeight; }
    void SetFontHeight(double Value);
    TFontReader* FontReader() const { return fFontReader; }
    void SetFontReader(TFontReader* Value);
    bool InvertY() const { return fFlipVert; }
    void SetInvertY(bool Value);
    bool Kerning() const { return fUseKerning; }
    void SetKerning(bool Value) { fUseKerning = Value; }
    bool Underlined() const { return fUnderlined; }
    void SetUnderlined(bool Value) { fUnderlined = Value; }
    bool StrikeOut() const { return fStrikeOut; }
    void SetStrikeOut(bool Value) { fStrikeOut = Value; }

protected:
    void* Supports(const TGUID& IID) override;

private:
    bool IsValidFont() const { return fFontReader && fFontReader->IsValidFontFormat(); }
    void NotifyRecipients(TRaster32Notification Notify);
    void UpdateScale();
    void Sort();
    PGlyphInfo AddGlyph(uint32_t Code);
    void AddGlyphs(const std::vector<uint32_t>& Codes);
    void BorrowGlyph(TGlyphInfo& Glyph);
    double KernBefore(const TGlyphInfo* Previous, const TGlyphInfo& Glyph) const;
    TPathsD BuildTextOutline(double X, double Y, const std::vector<uint32_t>& Codes, double& NextX,
                             int32_t UnderlineIdx);
    void UpdateLastUsed();

    std::vector<std::unique_ptr<TGlyphInfo>> fGlyphInfoList;
    TFontReader* fFontReader = nullptr;
    TRecipients fRecipientList;
    bool fSorted = false;
    double fScale = 1;
    bool fUseKerning = true;
    double fFontHeight = 0;
    bool fFlipVert = true;
    bool fUnderlined = false;
    bool fStrikeOut = false;
};

// Lays Text along Path, each character's centre on the path at its distance.
TPathsD TextOutlineAlongPath(const String& Text, const TPathD& Path, TFontCache* Font, TTextAlign TextAlign,
                             int32_t PerpendicularOffset, double InterCharSpace, int32_t& CharsThatFit);
