// The glyph cache: a reader's glyphs scaled to one height, measured text and
// text outlines, and text laid along a path.
#include <algorithm>

#include "TextCursor.h"

namespace {

// Code points of UTF-16 text: a high surrogate followed by a low one is one
// code; a surrogate without its partner is dropped, never eating the unit
// after it.
std::vector<uint32_t> CodePointsOf(const String& Text) {
    std::vector<uint32_t> Codes;
    Codes.reserve(Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
        const uint32_t Unit = uint16_t(Text[I]);
        if (Unit < 0xD800 || Unit > 0xDFFF) {
            Codes.push_back(Unit);
        } else if (Unit <= 0xDBFF && I + 1 < Text.size() && uint16_t(Text[I + 1]) >= 0xDC00 &&
                   uint16_t(Text[I + 1]) <= 0xDFFF) {
            // The pair D83D DE00 gives 55357 * 1024 + 56832 - 56613888 = 128512, which is U+1F600.
            // The constant takes off both surrogate bases and adds back the 0x10000 at which pairs
            // start.
            Codes.push_back(Unit * 1024 + uint16_t(Text[I + 1]) - 56613888);
            ++I;
        }
    }
    return Codes;
}

// Each UTF-16 unit as one code, as the measuring functions take them.
std::vector<uint32_t> UnitsOf(const String& Text) {
    std::vector<uint32_t> Codes(Text.size());
    std::transform(Text.begin(), Text.end(), Codes.begin(), [](Char C) { return uint32_t(uint16_t(C)); });
    return Codes;
}

// Searches by halving, so List must be in ascending unicode order; callers run Sort first when
// fSorted is false. An absent code gives the end iterator.
auto FindGlyphIndex(const std::vector<std::unique_ptr<TGlyphInfo>>& List, uint32_t Code) {
    const auto Found = std::lower_bound(List.begin(), List.end(), Code, [](const std::unique_ptr<TGlyphInfo>& Glyph,
                                                                           uint32_t C) { return uint32_t(Glyph->unicode) < C; });
    return Found != List.end() && uint32_t((*Found)->unicode) == Code ? Found : List.end();
}

// Needs List in ascending rightGlyphIdx order. A missing pair gives null, which KernBefore turns
// into no kerning.
const TKern* FindKernPair(const TArrayOfTKern& List, int32_t RightGlyph) {
    const auto Found = std::lower_bound(List.begin(), List.end(), RightGlyph,
                                        [](const TKern& Kern, int32_t Right) { return Kern.rightGlyphIdx < Right; });
    return Found != List.end() && Found->rightGlyphIdx == RightGlyph ? &*Found : nullptr;
}

TPathsD FlipPathsY(const TPathsD& Paths) { return ScalePathsXY(Paths, 1, -1); }

TPathD UnderlinePath(double Left, double Right, double Y, double LineHeight) {
    // With LineHeight 20 the thickness is 1 and Top is Y + 3, so the bar covers Y + 3 to Y + 4.
    // The added 1 keeps a gap of at least 1.5 at small heights.
    const double Thickness = LineHeight * 0.05, Top = Y + (Thickness + 1) * 1.5;
    return PathFromLTRB(Left, Top, Right, Top + Thickness);
}

}  // namespace

// ---- Life cycle and notices -----------------------------------------------------------

TFontCache::TFontCache(TFontReader* FontReader, double FontHeight) : fFontHeight(FontHeight) {
    SetFontReader(FontReader);
}

// Leaves the reader's recipient list first, so that the reader holds no pointer to a dying cache.
// Recipients get inDestroy last, while this object can still be named as the sender.
TFontCache::~TFontCache() {
    SetFontReader(nullptr);
    Clear();
    NotifyRecipients(inDestroy);
}

void* TFontCache::Supports(const TGUID& IID) {
    // The casts matter: each interface is a separate base, so its address can differ from that of
    // the object itself.
    if (IID == INotifyRecipient::IID) return static_cast<INotifyRecipient*>(this);
    if (IID == INotifySender::IID) return static_cast<INotifySender*>(this);
    return TInterfacedObj::Supports(IID);
}

// Frees the glyphs themselves, so a PGlyphInfo obtained earlier must not be used after a change of
// reader or height, or after a notice from the reader.
void TFontCache::Clear() {
    fGlyphInfoList.clear();
    fSorted = false;
}

void TFontCache::ReceiveNotification(TObject* Sender, TRaster32Notification Notify) {
    if (Sender != fFontReader) throw Exception(L"TFontCache error: message from incorrect TFontReader");
    if (Notify == inDestroy) {
        SetFontReader(nullptr);
    } else {
        // The cached outlines come from the reader's former state, so they go before UpdateScale
        // tells recipients, who may ask for glyphs at once.
        Clear();
        UpdateScale();
    }
}

void TFontCache::AddRecipient(INotifyRecipient* Recipient) { fRecipientList.push_back(Recipient); }

void TFontCache::DeleteRecipient(INotifyRecipient* Recipient) {
    // Searches from the end, so a recipient added twice loses its latest entry and keeps the
    // other. The base of a reverse iterator lies one element further on, hence std::next. An
    // unknown recipient is ignored.
    const auto Found = std::find(fRecipientList.rbegin(), fRecipientList.rend(), Recipient);
    if (Found != fRecipientList.rend()) fRecipientList.erase(std::next(Found).base());
}

void TFontCache::NotifyRecipients(TRaster32Notification Notify) {
    // Walks a copy, because a recipient may remove itself from fRecipientList while it handles the
    // notice. An exception from one recipient is swallowed so that the others are still told.
    const TRecipients Recipients = fRecipientList;
    for (size_t I = Recipients.size(); I-- > 0;) {
        try {
            Recipients[I]->ReceiveNotification(this, Notify);
        } catch (...) {
        }
    }
}

void TFontCache::UpdateScale() {
    // Pixels per font unit: height 16 with 2048 units per em gives 0.0078125. Without a valid font
    // or a positive height the scale is 1, so measures stay in font units.
    fScale = IsValidFont() && fFontHeight > 0 ? fFontHeight / fFontReader->FontInfo().unitsPerEm : 1;
    NotifyRecipients(inStateChange);
}

// Null detaches the cache. The old reader must lose this recipient before fFontReader changes, and
// the new one is stored before it is joined, since ReceiveNotification throws for any sender other
// than fFontReader.
void TFontCache::SetFontReader(TFontReader* Value) {
    if (Value == fFontReader) return;
    if (fFontReader) {
        fFontReader->DeleteRecipient(this);
        Clear();
    }
    fFontReader = Value;
    if (fFontReader) fFontReader->AddRecipient(this);
    UpdateScale();
}

void TFontCache::SetFontHeight(double Value) {
    // The sign is dropped before the comparison, so going from 20 to -20 changes nothing and keeps
    // the cached glyphs.
    Value = std::abs(Value);
    if (Value == fFontHeight) return;
    fFontHeight = Value;
    Clear();
    UpdateScale();
}

void TFontCache::SetInvertY(bool Value) {
    if (Value == fFlipVert) return;
    // Mirroring is its own inverse, so cached outlines are flipped in place for either direction
    // and need no reload. AddGlyph applies the same flag to glyphs loaded later.
    for (const auto& Glyph : fGlyphInfoList) Glyph->paths = FlipPathsY(Glyph->paths);
    fFlipVert = Value;
}

// ---- Glyphs ---------------------------------------------------------------------

void TFontCache::Sort() {
    // Compares signed values while FindGlyphIndex compares unsigned ones; both give the same order
    // for code points, which end at 0x10FFFF.
    std::sort(fGlyphInfoList.begin(), fGlyphInfoList.end(),
              [](const auto& A, const auto& B) { return A->unicode < B->unicode; });
    fSorted = true;
}

// Sorts only when glyphs were added since the last lookup, then loads the glyph on a miss. The
// result is null only without a valid font. Sorting moves the owning pointers and not the glyphs,
// so results stay usable until Clear.
PGlyphInfo TFontCache::GetCharInfo(uint32_t CharOrdinal) {
    if (!fSorted) Sort();
    const auto Found = FindGlyphIndex(fGlyphInfoList, CharOrdinal);
    if (Found != fGlyphInfoList.end()) return Found->get();
    return IsValidFont() ? AddGlyph(CharOrdinal) : nullptr;
}

// Doesn't look for an existing entry; callers must have found the code missing. Only the paths are
// scaled and flipped here: hmtx and glyf stay in font units, which is why the measuring code
// multiplies them by fScale.
PGlyphInfo TFontCache::AddGlyph(uint32_t Code) {
    auto Glyph = std::make_unique<TGlyphInfo>();
    Glyph->unicode = int32_t(Code);
    int32_t NextX;
    // Glyph index 0 is the font's missing-glyph shape. It is kept if no other loaded font can lend
    // the code.
    if (!fFontReader->GetGlyphInfo(Code, NextX, *Glyph) || Glyph->glyphIdx == 0) BorrowGlyph(*Glyph);
    if (fFontHeight > 0) Glyph->paths = RemoveNearDuplicatesPaths(ScalePathsUniform(Glyph->paths, fScale), 0.1, true);
    if (fFlipVert) Glyph->paths = FlipPathsY(Glyph->paths);
    fGlyphInfoList.push_back(std::move(Glyph));
    fSorted = false;
    return fGlyphInfoList.back().get();
}

// A glyph the font lacks comes from the first loaded font that has it, in
// this font's units; its kerning pairs name the lender's glyphs and are
// dropped.
void TFontCache::BorrowGlyph(TGlyphInfo& Glyph) {
    uint16_t LenderIdx;
    TFontReader* Lender = GlobalFontManager()->FindReaderContainingGlyph(uint32_t(Glyph.unicode), tfUnknown, LenderIdx);
    if (!Lender || Lender == fFontReader) return;
    int32_t NextX;
    // Copied first, because Glyph is passed by reference to be filled in again.
    const uint32_t Code = uint32_t(Glyph.unicode);
    Lender->GetGlyphInfo(Code, NextX, Glyph);
    // Marks the lender as recently used, since EvictOldest deletes the reader with the oldest
    // time.
    Lender->fLastUsedTime = Now();
    Glyph.kernList.clear();
    // Brings the lender's units to this font's, so that fScale fits the glyph afterwards. From
    // 1000 to 2048 units per em the ratio is 2.048, and an advance of 500 becomes 1024.
    const double Ratio = double(fFontReader->FontInfo().unitsPerEm) / Glyph.unitsPerEm;
    Glyph.unitsPerEm = fFontReader->FontInfo().unitsPerEm;
    if (Ratio == 1) return;
    Glyph.paths = ScalePathsUniform(Glyph.paths, Ratio);
    const auto Scaled = [Ratio](auto Value) { return decltype(Value)(Round(Value * Ratio)); };
    Glyph.hmtx = {Scaled(Glyph.hmtx.advanceWidth), Scaled(Glyph.hmtx.leftSideBearing)};
    Glyph.glyf = {Glyph.glyf.numContours, Scaled(Glyph.glyf.xMin), Scaled(Glyph.glyf.yMin), Scaled(Glyph.glyf.xMax),
                  Scaled(Glyph.glyf.yMax)};
}

// Collects the missing codes before adding them, because every AddGlyph clears fSorted and the
// search needs a sorted list. The next GetCharInfo then sorts once for the whole text. Codes up to
// 31 are left to be loaded on demand.
void TFontCache::AddGlyphs(const std::vector<uint32_t>& Codes) {
    if (!IsValidFont()) return;
    if (!fSorted) Sort();
    std::vector<uint32_t> Missing;
    for (uint32_t Code : Codes)
        if (Code > 31 && FindGlyphIndex(fGlyphInfoList, Code) == fGlyphInfoList.end()) Missing.push_back(Code);
    std::sort(Missing.begin(), Missing.end());
    // Text often repeats a letter: "hello" on an empty cache leaves e, h, l, o, so l is loaded
    // once.
    Missing.erase(std::unique(Missing.begin(), Missing.end()), Missing.end());
    for (uint32_t Code : Missing) AddGlyph(Code);
}

double TFontCache::KernBefore(const TGlyphInfo* Previous, const TGlyphInfo& Glyph) const {
    // Pairs are stored with the left glyph, so the first glyph of a text has none, and neither has
    // one that follows a borrowed glyph.
    if (!fUseKerning || !Previous || Previous->kernList.empty()) return 0;
    const TKern* Pair = FindKernPair(Previous->kernList, Glyph.glyphIdx);
    return Pair ? Pair->kernValue * fScale : 0;
}

void TFontCache::UpdateLastUsed() {
    if (fFontReader) fFontReader->fLastUsedTime = Now();
}

// ---- Measuring and outlines ------------------------------------------------------------

TArrayOfDouble TFontCache::GetCharOffsets(const String& Text, double InterCharSpace) {
    // One entry for the left edge of each UTF-16 unit, plus a last one for the total width. Two
    // glyphs of scaled advance 10 with spacing 2 and no kerning give 0, 12 and 22.
    TArrayOfDouble Result(Text.size() + 1, 0.0);
    const std::vector<uint32_t> Codes = UnitsOf(Text);
    AddGlyphs(Codes);
    double X = 0;
    const TGlyphInfo* Previous = nullptr;
    for (size_t I = 0; I < Codes.size(); ++I) {
        const PGlyphInfo Glyph = GetCharInfo(Codes[I]);
        if (!Glyph) break;
        X += KernBefore(Previous, *Glyph);
        Result[I] = X;
        X += Glyph->hmtx.advanceWidth * fScale + InterCharSpace;
        Previous = Glyph;
    }
    // The loop adds spacing after the last glyph too; it is taken off here.
    Result[Text.size()] = X - InterCharSpace;
    return Result;
}

double TFontCache::GetTextWidth(const String& Text) { return IsValidFont() ? GetCharOffsets(Text, 0).back() : 0; }

TPathsD TFontCache::GetTextOutline(double X, double Y, const String& Text, double& NextX, int32_t UnderlineIdx) {
    return BuildTextOutline(X, Y, CodePointsOf(Text), NextX, UnderlineIdx);
}

// NextX serves as the pen and ends at the right edge of the text, ready for a following run.
// UnderlineIdx counts code points from 1, so 0 underlines no single glyph, and it is ignored when
// fUnderlined draws a line under the whole text.
TPathsD TFontCache::BuildTextOutline(double X, double Y, const std::vector<uint32_t>& Codes, double& NextX,
                                     int32_t UnderlineIdx) {
    AddGlyphs(Codes);
    NextX = X;
    // Glyphs, underlines and the strike-out line, in order, each moved in.
    TPathsD Result;
    const auto Append = [&Result](TPathsD&& Paths) {
        for (TPathD& Path : Paths) Result.push_back(std::move(Path));
    };
    const TGlyphInfo* Previous = nullptr;
    for (size_t I = 0; I < Codes.size(); ++I) {
        const PGlyphInfo Glyph = GetCharInfo(Codes[I]);
        if (!Glyph) break;
        NextX += KernBefore(Previous, *Glyph);
        Append(ShiftPaths(Glyph->paths, NextX, Y));
        const double Advance = Glyph->hmtx.advanceWidth * fScale;
        if (!fUnderlined && UnderlineIdx == int32_t(I) + 1)
            Append({UnderlinePath(NextX, NextX + Advance, Y, LineHeight())});
        NextX += Advance;
        Previous = Glyph;
    }
    if (fUnderlined) Append({UnderlinePath(X, NextX, Y, LineHeight())});
    if (fStrikeOut) {
        const double Thickness = LineHeight() * 0.05, Top = Y - LineHeight() * 0.22;
        Append({PathFromLTRB(X, Top, NextX, Top + Thickness)});
    }
    UpdateLastUsed();
    return Result;
}

double TFontCache::Ascent() const {
    if (!IsValidFont()) return 0;
    const TFontInfo Info = fFontReader->FontInfo();
    // Takes the larger of the glyph box and the declared ascent, so that tall glyphs stay inside
    // the line.
    return std::max(Info.yMax, Info.ascent) * fScale;
}

double TFontCache::Descent() const {
    if (!IsValidFont()) return 0;
    const TFontInfo Info = fFontReader->FontInfo();
    // Returned as a positive distance: yMin -400 and descent 300 give 400 font units before
    // scaling.
    return std::max(Info.descent, -Info.yMin) * fScale;
}

double TFontCache::LineGap() const { return IsValidFont() ? fFontReader->FontInfo().lineGap * fScale : 0; }

double TFontCache::YyHeight() {
    if (!IsValidFont()) return 0;
    const double Top = GetCharInfo('Y')->glyf.yMax;
    // The bottom of y is normally negative, so subtracting it adds the part below the baseline:
    // 1400 - (-400) = 1800 font units.
    return (Top - GetCharInfo('y')->glyf.yMin) * fScale;
}

// ---- Text along a path -------------------------------------------------------------

namespace {

// Where a distance along a polyline falls: the segment's start, direction and
// angle, and the distance at its start. Segments are only ever looked up
// forward, so one walk serves a whole text; distances beyond either end
// extend the first or last segment.
class TPathWalker {
public:
    // Stores the distance from the start to each point: (0,0), (3,4), (3,10) give 0, 5, 11. Only a
    // reference to Path is kept, so it must outlive the walker.
    explicit TPathWalker(const TPathD& Path) : fPath(Path), fLengths(Path.size(), 0.0) {
        for (size_t I = 1; I < Path.size(); ++I)
            fLengths[I] = fLengths[I - 1] + std::hypot(Path[I].X - Path[I - 1].X, Path[I].Y - Path[I - 1].Y);
    }

    double Length() const { return fLengths.back(); }

    struct TSegmentInfo {
        TPointD point, unitVector;
        double angle, startLength;
    };

    // fIndex is the segment's end point, so the path needs two points. With lengths 0, 5, 11,
    // distance 7 moves fIndex to 2 and returns startLength 5. Distance 5 also belongs to the
    // second segment.
    TSegmentInfo PathInfoAtDistance(double Dist) {
        while (fIndex + 1 < fPath.size() && fLengths[fIndex] <= Dist) ++fIndex;
        const size_t Start = fIndex - 1;
        return {fPath[Start], UnitVector(fPath[Start], fPath[fIndex]), AngleBetweenPoints(fPath[Start], fPath[fIndex]),
                fLengths[Start]};
    }

private:
    const TPathD& fPath;
    std::vector<double> fLengths;
    size_t fIndex = 1;
};

}  // namespace

TPathsD TextOutlineAlongPath(const String& Text, const TPathD& Path, TFontCache* Font, TTextAlign TextAlign,
                             int32_t PerpendicularOffset, double InterCharSpace, int32_t& CharsThatFit) {
    const size_t Count = Text.size();
    CharsThatFit = int32_t(Count);
    if (!Font || Path.size() < 2 || Count == 0) return {};
    const TArrayOfDouble Offsets = Font->GetCharOffsets(Text, InterCharSpace);
    const double TextWidth = Offsets[Count];
    TPathWalker Walker(Path);
    const double PathLen = Walker.Length();
    size_t N = Count;
    // Up to half of the last character may hang over the end. With offsets 0, 10, 20, 30 a path of
    // 26 takes all three characters, while one of 24 cuts to two before the step back to a space.
    if (PathLen < Offsets[N] - (Offsets[N] - Offsets[N - 1]) * 0.5) {
        do --N;
        while (N > 0 && PathLen < Offsets[N]);
        // Whole words only.
        while (N > 1 && Text[N - 1] != L' ') --N;
        // At least one character is laid out, however short the path.
        N = std::max<size_t>(N, 1);
    }
    CharsThatFit = int32_t(N);
    double Pen = TextAlign == taRight ? PathLen - TextWidth : TextAlign == taCenter ? (PathLen - TextWidth) * 0.5 : 0;
    TPathsD Result;
    for (size_t I = 0; I < N; ++I) {
        const PGlyphInfo Glyph = Font->GetCharInfo(uint16_t(Text[I]));
        if (!Glyph) break;
        const double HalfW = (Glyph->glyf.xMax - Glyph->glyf.xMin) * Font->Scale() * 0.5;
        // Taken before Pen advances: the glyph is placed by the middle of its box, so it sits
        // evenly on its segment.
        const double Centre = Pen + HalfW;
        Pen += Glyph->hmtx.advanceWidth * Font->Scale() + InterCharSpace;
        const auto Seg = Walker.PathInfoAtDistance(Centre);
        const double D = Centre - Seg.startLength;
        // The pivot is the point that the shift below puts exactly on the path: the -HalfW and the
        // offset there cancel its coordinates. Turning about it lets the glyph follow the
        // segment's angle without sliding along it.
        const TPathsD Turned = RotatePathsAround(Glyph->paths, {HalfW, -double(PerpendicularOffset)}, Seg.angle);
        AddPathsToPaths(Result, ShiftPaths(Turned, Seg.point.X + Seg.unitVector.X * D - HalfW,
                                           Seg.point.Y + Seg.unitVector.Y * D + PerpendicularOffset));
    }
    return Result;
}
