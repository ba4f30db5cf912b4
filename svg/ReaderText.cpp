// Text: runs of character data placed one after the other from a pen that
// the outermost text element carries, drawn as the outlines of their glyphs,
// and text laid along a path.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "frame/SysUtils.h"
#include "graphics/Transform.h"
#include "svg/Reader.h"
#include "svg/TextFamilies.h"

namespace {

// A point counts as set only when both coordinates are; one InvalidDoubleValue makes it unset.
bool IsValidPoint(const TPointD& Pt) { return Pt.X != InvalidDoubleValue && Pt.Y != InvalidDoubleValue; }

double RawOr(const TValue& Value, double Default) { return Value.IsValid() ? Value.rawVal : Default; }

bool IsBlankText(const String& Text) {
    return std::all_of(Text.begin(), Text.end(), [](Char C) { return C <= 32 || C == 0xA0; });
}

// Outlines in font-cache units scaled to the font size and moved.
TPathsD PlacedOutlines(const TPathsD& Outlines, double Scale, double Dx, double Dy) {
    // A point (x, y) becomes (x * Scale + Dx, y * Scale + Dy): with Scale 0.5 and Dx 10, x = 8
    // lands at 14.
    TMatrixD M = UnitMatrixD;
    M[0][0] = M[1][1] = Scale;
    M[2][0] = Dx;
    M[2][1] = Dy;
    return ApplyMatrixToPaths(Outlines, M);
}

}  // namespace

// Entities are decoded before blanks collapse, so an encoded line feed collapses like a typed one.
// A blank at either end stays as one space.
String CollapsedRunText(const UTF8String& Text) {
    const String Decoded = UTF8Decode(DecodeXmlEntities(Text));
    String Result;
    Result.reserve(Decoded.size());
    for (Char C : Decoded) {
        if (C <= 32) C = L' ';
        if (C == L' ' && !Result.empty() && Result.back() == L' ') continue;
        Result.push_back(C);
    }
    return Result;
}

// The reader has one font cache for all text, so a run selects its font right before it measures.
// When no font matches, the cache stays as it was, possibly null, and callers test for that.
void TSvgReader::SelectFont(const TSVGFontInfo& Font) {
    LoadSvgTextFamilies();
    TFontInfo Wanted;
    Wanted.family = Font.family == tfUnknown ? tfSerif : Font.family;
    Wanted.familyNames = Font.familyNames;
    if (Font.italic == sfsItalic) Wanted.macStyles.Include(msItalic);
    if (Font.weight >= 600) Wanted.macStyles.Include(msBold);
    TFontReader* Reader = GlobalFontManager()->GetBestMatchFont(Wanted);
    if (!Reader) return;
    // A later font replaces the reader inside the cache. Outlines come out in the cache's own
    // size, and the placing code scales them by size / FontHeight().
    if (fFontCache)
        fFontCache->SetFontReader(Reader);
    else
        fFontCache = std::make_unique<TFontCache>(Reader, 20);
    // Set on each selection, so that one run's underline does not reach the next.
    fFontCache->SetUnderlined(Font.decoration == fdUnderline);
    fFontCache->SetStrikeOut(Font.decoration == fdStrikeThrough);
}

// ---- Text containers ---------------------------------------------------------------

TTextElement::TTextElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TShapeElement(Parent, SvgEl) {
    offset.Init();
    hasPaths = false;
}

TTSpanElement::TTSpanElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TTextElement(Parent, SvgEl) {
    fDrawData.fontInfo.baseShift.SetValue(0, utNumber);
}

bool TTextElement::BuildChildElements() {
    for (auto& Node : fXmlEl->childs) {
        auto* XmlNode = static_cast<TSvgXmlEl*>(Node.get());
        if (XmlNode->hash == 0) {
            auto Run = std::make_unique<TSubtextElement>(this, XmlNode);
            Run->text = XmlNode->text;
            fChilds.push_back(std::move(Run));
            continue;
        }
        std::unique_ptr<TBaseElement> Child = CreateElementForHash(XmlNode->hash, this, XmlNode);
        const TBaseElement& Made = *Child;
        if (typeid(Made) == typeid(TBaseElement)) continue;  // an unknown name
        fChilds.push_back(std::move(Child));
        TBaseElement* El = fChilds.back().get();
        El->LoadAttributes();
        if (!El->BuildChildElements()) return false;
    }
    return true;
}

// Climbs while the parent is itself a text element. The element found holds the pen and the chunks
// that the runs below it share.
TTextElement* TTextElement::TopTextElement() {
    TTextElement* Top = this;
    while (auto* Outer = dynamic_cast<TTextElement*>(Top->fParent)) Top = Outer;
    return Top;
}

// When this is the top element, an unset pen makes later runs return without placing anything.
void TTextElement::ResetPen() {
    startX = 0;
    currentPt = InvalidPointDValue;
    fChunks.clear();
}

// Must run before the pen moves: the pen still marks the end of the chunk being closed. A chunk
// that received no outlines is dropped instead.
void TTextElement::StartChunk(double X, TSvgTextAlign Align) {
    if (!fChunks.empty() && fChunks.back().parts.empty())
        fChunks.pop_back();
    else if (!fChunks.empty())
        fChunks.back().endX = currentPt.X;
    fChunks.push_back({X, X, Align, {}});
}

void TTextElement::AddToChunk(TSubtextElement* Run, size_t First) {
    if (!fChunks.empty() && First < Run->drawPathsC.size())
        fChunks.back().parts.push_back({Run, First, Run->drawPathsC.size()});
}

// Shifts the chunks once their widths are known. A chunk from 100 to 140 moves by -20 when centred
// and by -40 when right aligned; other alignments stay.
void TTextElement::AnchorChunks() {
    if (fChunks.empty()) return;
    fChunks.back().endX = currentPt.X;
    for (const TTextChunk& Chunk : fChunks) {
        const double Width = Chunk.endX - Chunk.startX;
        const double Dx = Chunk.align == staCenter ? -Width / 2 : Chunk.align == staRight ? -Width : 0;
        if (Dx == 0) continue;
        for (const TChunkPart& Part : Chunk.parts)
            for (size_t I = Part.first; I < Part.last; ++I)
                Part.run->drawPathsC[I] = ShiftPath(Part.run->drawPathsC[I], Dx, 0);
    }
    // PlaceOutlines copied the unshifted outlines to drawPathsF, so the copy is renewed after the
    // shifts.
    for (const TTextChunk& Chunk : fChunks)
        for (const TChunkPart& Part : Chunk.parts) Part.run->drawPathsF = Part.run->drawPathsC;
}

void TTextElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    if (TopTextElement() == this) {
        MergeDrawData(D, this);
        if (!fPlaced) {
            // Placed and anchored once: a later drawing moves nothing again.
            fPlaced = true;
            BuildDrawPaths(D);
            // An unset pen would otherwise become the end of the last chunk in AnchorChunks.
            if (!IsValidPoint(currentPt)) currentPt = {0, 0};
            AnchorChunks();
        }
    } else if (currentPt.X == InvalidDoubleValue || currentPt.Y == InvalidDoubleValue) {
        return;  // a tspan that was never placed
    }
    DrawChildren(Image, D);
}

void TTextElement::BuildDrawPaths(const TDrawData& DrawDat) {
    TDrawData D = DrawDat;
    TTextElement* Top = TopTextElement();
    // DrawOnImage has already merged the top element's data, so only inner elements merge theirs
    // here.
    if (Top != this) MergeDrawData(D, this);
    if (dynamic_cast<TTSpanElement*>(this)) {
        TBaseElement* Outer = fParent;
        while (dynamic_cast<TTSpanElement*>(Outer)) Outer = Outer->fParent;
        auto* Text = dynamic_cast<TTextElement*>(Outer);
        if (!Text) return;
        // A missing coordinate continues from the text's pen: with the pen at (30, 20), a left of
        // 50 and an X offset of 5 give (55, 20).
        TPointD Pen = {RawOr(elRectWH.left, Text->currentPt.X), RawOr(elRectWH.top, Text->currentPt.Y)};
        if (offset.X.IsValid()) Pen.X += offset.X.GetValue(0, 0);
        if (offset.Y.IsValid()) Pen.Y += offset.Y.GetValue(0, 0);
        // An absolute position begins a chunk anchored by this tspan.
        if (elRectWH.left.IsValid() || elRectWH.top.IsValid()) Text->StartChunk(Pen.X, D.fontInfo.align);
        // Moved only now, because StartChunk closes the previous chunk at the old pen.
        currentPt = Pen;
        Text->currentPt = Pen;
    } else {
        currentPt = {RawOr(elRectWH.left, 0), RawOr(elRectWH.top, 0)};
        startX = currentPt.X;
        fChunks.clear();
        StartChunk(startX, D.fontInfo.align);
    }
    // PositionEntry adds this count to a character's index to find its place in the container's
    // lists.
    charsPlaced = 0;
    const double Size = D.fontInfo.size;
    if (D.fontInfo.textLength > 0 && fReader->fFontCache) {
        const TFontInfo Info = fReader->fFontCache->FontReader()->FontInfo();
        // A broken font's zero metrics give no fraction: the box is skipped.
        if (Info.ascent + Info.descent != 0) {
            // With ascent 900, descent 300 and size 20 the fraction is 0.25, so the box reaches
            // from 15 above the pen to 5 below it. Runs without outlines report this box.
            const double DescentFraction = double(Info.descent) / (Info.ascent + Info.descent);
            const TPointD P = Top->currentPt;
            fDrawData.bounds = {P.X, P.Y + Size * DescentFraction - Size, P.X + D.fontInfo.textLength,
                                P.Y + Size * DescentFraction};
        }
    }
    // Order matters: each run starts where the one before it left the pen.
    for (auto& Child : fChilds)
        if (auto* Shape = dynamic_cast<TShapeElement*>(Child.get())) Shape->BuildDrawPaths(D);
}

// ---- Runs --------------------------------------------------------------------------

TSubtextElement::TSubtextElement(TBaseElement* Parent, TSvgXmlEl* SvgEl) : TShapeElement(Parent, SvgEl) {
    fDrawData = Parent->fDrawData;
    fDrawData.matrix = UnitMatrixD;
}

TRectD TSubtextElement::GetShapeBounds() {
    if (drawPathsC.empty()) return fParent->fDrawData.bounds;
    return TShapeElement::GetShapeBounds();
}

namespace {

// The list entry for the I-th character of a run from the innermost
// container whose list reaches it; nullptr when none does, or when that is
// the container's first entry, applied where the container started.
const double* PositionEntry(const std::vector<TTextElement*>& Chain, TArrayOfDouble TTextElement::*List, size_t I) {
    // Innermost first. The first container whose list reaches the character decides, even when its
    // answer is nullptr for its own first entry; outer lists are then not asked.
    for (TTextElement* Container : Chain) {
        const TArrayOfDouble& Entries = Container->*List;
        const size_t At = Container->charsPlaced + I;
        if (At < Entries.size()) return At == 0 ? nullptr : &Entries[At];
    }
    return nullptr;
}

// True when a list of a container in Chain addresses a character from here
// on other than a container's first.
bool HasPendingPositions(const std::vector<TTextElement*>& Chain) {
    for (const TTextElement* Container : Chain) {
        const size_t Longest = std::max({Container->xList.size(), Container->yList.size(),
                                         Container->dxList.size(), Container->dyList.size()});
        // A list of one entry never counts. A list of three counts while fewer than three
        // characters are placed.
        if (Longest > std::max<size_t>(Container->charsPlaced, 1)) return true;
    }
    return false;
}

}  // namespace

void TSubtextElement::BuildDrawPaths(const TDrawData& D) {
    if (fPlaced) return;
    // Set before the tests below, so a run that cannot be placed is not tried again.
    fPlaced = true;
    fReader->SelectFont(D.fontInfo);
    const double Size = D.fontInfo.size == 0 ? 16 : D.fontInfo.size;
    auto* Top = dynamic_cast<TTextElement*>(fParent);
    if (Top) Top = Top->TopTextElement();
    if (text.empty() || Size < 2 || !fReader->fFontCache || !Top || !IsValidPoint(Top->currentPt)) return;
    String Chars = CollapsedRunText(text);
    std::vector<TTextElement*> Chain;
    for (auto* Container = dynamic_cast<TTextElement*>(fParent); Container;
         Container = dynamic_cast<TTextElement*>(Container->fParent))
        Chain.push_back(Container);
    if (IsBlankText(Chars)) {
        Top->currentPt.X += D.fontInfo.textLength;
    } else {
        const TValue& Shift = D.fontInfo.baseShift;
        const double Raise = Shift.IsValid() && Shift.rawVal != 0 ? Shift.GetValue(Size, AssumeRelValBelow()) : 0;
        if (HasPendingPositions(Chain)) {
            // Positioned characters are counted from the text's first
            // visible one.
            if (Top->charsPlaced == 0 && Chars[0] == L' ') Chars.erase(0, 1);
            PlacePositioned(Chars, Chain, D, Size, Raise);
        } else {
            PlaceOutlines(Chars, *Top, Size, Raise);
        }
    }
    for (TTextElement* Container : Chain) Container->charsPlaced += Chars.size();
}

void TSubtextElement::PlaceOutlines(const String& Chars, TTextElement& Top, double Size, double Raise) {
    TFontCache* Font = fReader->fFontCache.get();
    TPointD& Pen = Top.currentPt;
    double Advance = 0;
    const TPathsD Outlines = Font->GetTextOutline(0, 0, Chars, Advance, 0);
    const double Scale = Size / Font->FontHeight();
    // Kept because the pen moves on before the outlines are placed at its old position. With size
    // 10 and font height 20, an advance of 30 moves it by 15.
    const double X0 = Pen.X;
    Pen.X += Advance * Scale;
    if (Outlines.empty()) return;
    // PlacePositioned calls this several times for one run, so outlines are appended and only the
    // new ones join the chunk.
    const size_t First = drawPathsC.size();
    // Y grows downwards, so subtracting Raise lifts the glyphs.
    AddPathsToPaths(drawPathsC, PlacedOutlines(Outlines, Scale, X0, Pen.Y - Raise));
    drawPathsF = drawPathsC;
    Top.AddToChunk(this, First);
}

void TSubtextElement::PlacePositioned(const String& Chars, const std::vector<TTextElement*>& Chain,
                                      const TDrawData& D, double Size, double Raise) {
    TTextElement& Top = *Chain.back();
    size_t SegmentStart = 0;
    // Splits the run before each character that has an entry: in "abcd" with an entry for the
    // third character, "ab" is placed, the pen moves, and "cd" follows after the loop.
    for (size_t I = 0; I < Chars.size(); ++I) {
        const double* X = PositionEntry(Chain, &TTextElement::xList, I);
        const double* Y = PositionEntry(Chain, &TTextElement::yList, I);
        const double* Dx = PositionEntry(Chain, &TTextElement::dxList, I);
        const double* Dy = PositionEntry(Chain, &TTextElement::dyList, I);
        if (!X && !Y && !Dx && !Dy) continue;
        if (I > SegmentStart) PlaceOutlines(Chars.substr(SegmentStart, I - SegmentStart), Top, Size, Raise);
        SegmentStart = I;
        // Read after the pending segment is placed, since that moves the pen. Absolute entries
        // replace a coordinate, relative ones are then added, and only absolute ones start a
        // chunk.
        TPointD Pen = Top.currentPt;
        if (X) Pen.X = *X;
        if (Y) Pen.Y = *Y;
        if (Dx) Pen.X += *Dx;
        if (Dy) Pen.Y += *Dy;
        if (X || Y) Top.StartChunk(Pen.X, D.fontInfo.align);
        Top.currentPt = Pen;
    }
    PlaceOutlines(Chars.substr(SegmentStart), Top, Size, Raise);
}

// ---- Text on a path ----------------------------------------------------------------

TTextElement* TTextPathElement::OwningText() const {
    // Each element from here up to the text must be its parent's first child; otherwise there is
    // no owner and the path text is not drawn.
    if (!IsFirstChild()) return nullptr;
    for (TBaseElement* El = fParent; El; El = El->fParent) {
        if (El->fXmlEl->hash == LowerNameHash("text")) return dynamic_cast<TTextElement*>(El);
        if (!El->IsFirstChild()) return nullptr;
    }
    return nullptr;
}

void TTextPathElement::BuildDrawPaths(const TDrawData& D) {
    if (fPlaced) return;
    fPlaced = true;
    fReader->SelectFont(D.fontInfo);
    TFontCache* Font = fReader->fFontCache.get();
    if (D.fontInfo.size < 2 || !Font) return;
    TTextElement* Text = OwningText();
    if (!Text) return;
    // Clears the pen and the chunks of the owning text, so the path text is not anchored and
    // following runs do not continue from an old pen.
    Text->ResetPen();
    UTF8String Raw = fXmlEl->text;
    double Spacing = D.fontInfo.spacing;
    // Without text of its own, the element takes the first run of a tspan that is its first child,
    // with that run's spacing.
    if (Raw.empty()) {
        auto* Span = dynamic_cast<TTSpanElement*>(GetChild(0));
        auto* Run = Span ? dynamic_cast<TSubtextElement*>(Span->GetChild(0)) : nullptr;
        if (!Run) return;
        Raw = Run->text;
        Spacing = Run->fDrawData.fontInfo.spacing;
    }
    String Chars = CollapsedRunText(Raw);
    auto* Path = dynamic_cast<TPathElement*>(FindRefElement(pathEl));
    if (!Path || Chars.empty()) return;
    const double Scale = D.fontInfo.size / Font->FontHeight();
    // Converted to font units: at Scale 0.5 a spacing of 3 becomes 6.
    Spacing /= Scale;
    const int32_t Perpendicular =
        Text->offset.Y.IsValid() ? int32_t(std::lround(Text->offset.Y.rawVal * Scale)) : 0;
    const size_t N = Chars.size();
    const int32_t SubPaths = Path->fSvgPaths.Count();
    if (N > 1 && D.fontInfo.align == staJustify && SubPaths == 1) {
        bool IsClosed;
        const TPathD Flat = Path->GetFlattenedSubPath(0, Scale, IsClosed);
        double Length = 0;
        for (size_t I = 1; I < Flat.size(); ++I) Length += std::hypot(Flat[I].X - Flat[I - 1].X, Flat[I].Y - Flat[I - 1].Y);
        // Spreads the leftover length over the gaps: a path of 200 at Scale 0.5 is 400 units, and
        // five characters 300 wide leave 100 / 4 = 25 for each gap.
        Spacing = (Length / Scale - Font->GetTextWidth(Chars)) / double(N - 1);
    } else if (N > 1 && D.fontInfo.textLength > 0) {
        Spacing = (D.fontInfo.textLength / Scale - Font->GetTextWidth(Chars)) / double(N - 1);
    }
    // Brings the path's points into font units, where the glyphs are laid; PlacedOutlines scales
    // the result back below.
    TMatrixD M = Path->fDrawData.matrix;
    ScaleMatrixUniform(M, 1 / Scale);
    TPathsD Outlines;
    for (int32_t I = 0; I < SubPaths && !Chars.empty(); ++I) {
        bool IsClosed;
        TPathD Flat = Path->GetFlattenedSubPath(I, Scale, IsClosed);
        TransformPath(M, Flat);
        int32_t Fitted = 0;
        AddPathsToPaths(Outlines, TextOutlineAlongPath(Chars, Flat, Font, taLeft, Perpendicular, Spacing, Fitted));
        // Characters that did not fit go on to the next subpath; what is left after the last one
        // is not drawn.
        if (Fitted >= int32_t(Chars.size())) break;
        Chars.erase(0, size_t(std::max(Fitted, 0)));
    }
    drawPathsC = PlacedOutlines(Outlines, Scale, 0, 0);
    drawPathsF = drawPathsC;
}
