// Text: runs of character data placed one after the other from a pen that
// the outermost text element carries, drawn as the outlines of their glyphs,
// and text laid along a path.
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "frame/SysUtils.h"
#include "graphics/Transform.h"
#include "svg/Reader.h"

namespace {

bool IsValidPoint(const TPointD& Pt) { return Pt.X != InvalidDoubleValue && Pt.Y != InvalidDoubleValue; }

double RawOr(const TValue& Value, double Default) { return Value.IsValid() ? Value.rawVal : Default; }

bool IsBlankText(const String& Text) {
    return std::all_of(Text.begin(), Text.end(), [](Char C) { return C <= 32 || C == 0xA0; });
}

void ShiftAllPaths(TShapeElement* Shape, double Dx) {
    Shape->drawPathsO = ShiftPaths(Shape->drawPathsO, Dx, 0);
    Shape->drawPathsC = ShiftPaths(Shape->drawPathsC, Dx, 0);
    Shape->drawPathsF = ShiftPaths(Shape->drawPathsF, Dx, 0);
}

// Outlines in font-cache units scaled to the font size and moved.
TPathsD PlacedOutlines(const TPathsD& Outlines, double Scale, double Dx, double Dy) {
    TMatrixD M = UnitMatrixD;
    M[0][0] = M[1][1] = Scale;
    M[2][0] = Dx;
    M[2][1] = Dy;
    return ApplyMatrixToPaths(Outlines, M);
}

}  // namespace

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

void TSvgReader::SelectFont(const TSVGFontInfo& Font) {
    TFontInfo Wanted;
    Wanted.family = Font.family == tfUnknown ? tfSerif : Font.family;
    Wanted.familyNames = Font.familyNames;
    if (Font.italic == sfsItalic) Wanted.macStyles.Include(msItalic);
    if (Font.weight >= 600) Wanted.macStyles.Include(msBold);
    TFontReader* Reader = GlobalFontManager()->GetBestMatchFont(Wanted);
    if (!Reader) return;
    if (fFontCache)
        fFontCache->SetFontReader(Reader);
    else
        fFontCache = std::make_unique<TFontCache>(Reader, 20);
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

TTextElement* TTextElement::TopTextElement() {
    TTextElement* Top = this;
    while (auto* Outer = dynamic_cast<TTextElement*>(Top->fParent)) Top = Outer;
    return Top;
}

void TTextElement::ResetPen() {
    startX = 0;
    currentPt = InvalidPointDValue;
}

void TTextElement::ShiftRuns(double Dx) {
    for (auto& Child : fChilds) {
        if (auto* Run = dynamic_cast<TSubtextElement*>(Child.get()))
            ShiftAllPaths(Run, Dx);
        else if (auto* Span = dynamic_cast<TTextElement*>(Child.get()))
            Span->ShiftRuns(Dx);
    }
}

void TTextElement::DrawOnImage(TRaster32* Image, TDrawData D) {
    if (TopTextElement() == this) {
        MergeDrawData(D, this);
        if (!fPlaced) {
            // Placed and anchored once: a later drawing moves nothing again.
            fPlaced = true;
            BuildDrawPaths(D);
            if (!IsValidPoint(currentPt)) currentPt = {0, 0};
            const double Width = currentPt.X - startX;
            if (D.fontInfo.align == staCenter) ShiftRuns(-Width / 2);
            if (D.fontInfo.align == staRight) ShiftRuns(-Width);
        }
    } else if (currentPt.X == InvalidDoubleValue || currentPt.Y == InvalidDoubleValue) {
        return;  // a tspan that was never placed
    }
    DrawChildren(Image, D);
}

void TTextElement::BuildDrawPaths(const TDrawData& DrawDat) {
    TDrawData D = DrawDat;
    TTextElement* Top = TopTextElement();
    if (Top != this) MergeDrawData(D, this);
    if (dynamic_cast<TTSpanElement*>(this)) {
        TBaseElement* Outer = fParent;
        while (dynamic_cast<TTSpanElement*>(Outer)) Outer = Outer->fParent;
        auto* Text = dynamic_cast<TTextElement*>(Outer);
        if (!Text) return;
        TPointD Pen = {RawOr(elRectWH.left, Text->currentPt.X), RawOr(elRectWH.top, Text->currentPt.Y)};
        if (offset.X.IsValid()) Pen.X += offset.X.GetValue(0, 0);
        if (offset.Y.IsValid()) Pen.Y += offset.Y.GetValue(0, 0);
        currentPt = Pen;
        Text->currentPt = Pen;
    } else {
        currentPt = {RawOr(elRectWH.left, 0), RawOr(elRectWH.top, 0)};
        startX = currentPt.X;
    }
    const double Size = D.fontInfo.size;
    if (D.fontInfo.textLength > 0 && fReader->fFontCache) {
        const TFontInfo Info = fReader->fFontCache->FontReader()->FontInfo();
        // A broken font's zero metrics give no fraction: the box is skipped.
        if (Info.ascent + Info.descent != 0) {
            const double DescentFraction = double(Info.descent) / (Info.ascent + Info.descent);
            const TPointD P = Top->currentPt;
            fDrawData.bounds = {P.X, P.Y + Size * DescentFraction - Size, P.X + D.fontInfo.textLength,
                                P.Y + Size * DescentFraction};
        }
    }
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

void TSubtextElement::BuildDrawPaths(const TDrawData& D) {
    if (fPlaced) return;
    fPlaced = true;
    fReader->SelectFont(D.fontInfo);
    const double Size = D.fontInfo.size == 0 ? 16 : D.fontInfo.size;
    TFontCache* Font = fReader->fFontCache.get();
    auto* Top = dynamic_cast<TTextElement*>(fParent);
    if (Top) Top = Top->TopTextElement();
    if (text.empty() || Size < 2 || !Font || !Top || !IsValidPoint(Top->currentPt)) return;
    const String Text = CollapsedRunText(text);
    TPointD& Pen = Top->currentPt;
    if (IsBlankText(Text)) {
        Pen.X += D.fontInfo.textLength;
        return;
    }
    double Advance = 0;
    const TPathsD Outlines = Font->GetTextOutline(0, 0, Text, Advance, 0);
    const double Scale = Size / Font->FontHeight();
    const double X0 = Pen.X;
    Pen.X += Advance * Scale;
    if (Outlines.empty()) return;
    const TValue& Shift = D.fontInfo.baseShift;
    const double Raise = Shift.IsValid() && Shift.rawVal != 0 ? Shift.GetValue(Size, AssumeRelValBelow()) : 0;
    drawPathsC = PlacedOutlines(Outlines, Scale, X0, Pen.Y - Raise);
    drawPathsF = drawPathsC;
}

// ---- Text on a path ----------------------------------------------------------------

TTextElement* TTextPathElement::OwningText() const {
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
    Text->ResetPen();
    UTF8String Raw = fXmlEl->text;
    double Spacing = D.fontInfo.spacing;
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
        Spacing = (Length / Scale - Font->GetTextWidth(Chars)) / double(N - 1);
    } else if (N > 1 && D.fontInfo.textLength > 0) {
        Spacing = (D.fontInfo.textLength / Scale - Font->GetTextWidth(Chars)) / double(N - 1);
    }
    TMatrixD M = Path->fDrawData.matrix;
    ScaleMatrixUniform(M, 1 / Scale);
    TPathsD Outlines;
    for (int32_t I = 0; I < SubPaths && !Chars.empty(); ++I) {
        bool IsClosed;
        TPathD Flat = Path->GetFlattenedSubPath(I, Scale, IsClosed);
        TransformPath(M, Flat);
        int32_t Fitted = 0;
        AddPathsToPaths(Outlines, TextOutlineAlongPath(Chars, Flat, Font, taLeft, Perpendicular, Spacing, Fitted));
        if (Fitted >= int32_t(Chars.size())) break;
        Chars.erase(0, size_t(std::max(Fitted, 0)));
    }
    drawPathsC = PlacedOutlines(Outlines, Scale, 0, 0);
    drawPathsF = drawPathsC;
}
