/*
 * Lays out, measures, searches and paints a vertical stack of sections by asking them one after
 * another and combining their answers. Layout has to come first: it carries a running cursor
 * position through the sections, and the range it leaves in StartCurs and Len is what later
 * look-ups by position rely on. Layout and painting both hand the sections the float manager in
 * IMgr, which must be set by then; TCell makes its own and prepares it before either pass.
 * Pictures to be painted late wait in a TDrawList, apart from the stack.
 */
#include "html/layout/Cells.h"

#include <algorithm>

#include "frame/SysUtils.h"
#include "html/layout/Document.h"
#include "html/layout/Lengths.h"

// ---- TCellBasic ------------------------------------------------------------------

TCellBasic::TCellBasic(TBlock* Parent) : FOwnerBlock(Parent) {
    if (Parent) FDocument = Parent->Document();
}

// The delegated constructor sets the document first, because Append passes it on to the copies as
// they arrive.
TCellBasic::TCellBasic(TBlock* Parent, const TCellBasic& T) : TCellBasic(Parent) { AddCopiesOf(T); }

void TCellBasic::AddCopiesOf(const TCellBasic& T) {
    for (int32_t I = 0; I < T.Count(); ++I) {
        // The released copy belongs to Add from here on. Add may delete an empty text section
        // instead of appending it, so the new cell can hold fewer sections than T.
        std::unique_ptr<THtmlNode> Copy = T[I]->CreateCopy(this);
        Add(static_cast<TSectionBase*>(Copy.release()), 0);
    }
}

// The cell that holds a section is its owner, whichever cell it was made
// for: a section left over from a table cell that was given up belongs
// to the cell it ends in.
void TCellBasic::Append(TSectionBase* Item) {
    TSectionBaseList::Add(Item);
    Item->SetOwnerCell(this);
    Item->SetDocument(FDocument);
}

// Text sections take the other overload, which may delete them. That sets just the local Section
// to null, so a caller must not use Item afterwards unless it knows that the section was kept.
void TCellBasic::Add(TSectionBase* Item, int32_t TagIndex) {
    if (!Item) return;
    if (auto* Section = Item->AsSection()) return Add(Section, TagIndex);
    Append(Item);
}

void TCellBasic::Add(TSection*& Section, int32_t TagIndex) {
    if (!Section) return;
    if (Section->HoldsBuildingData()) Section->ProcessText(TagIndex);
    if (Section->Len == 0 && !Section->KeptEmpty()) {
        Section->CheckFree();
        delete Section;
        Section = nullptr;
        return;
    }
    Append(Section);
}

// Each section starts at Y plus the heights before it: with Y = 100 and heights 20 and 30, the
// third starts at 150. The sections advance Curs themselves, so Len is simply how far it moved.
// IMgr is dereferenced here and must not be null.
int32_t TCellBasic::DoLogic(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t Width, int32_t AHeight, int32_t BlHt,
                            int32_t& ScrollWidth, int32_t& Curs) {
    StartCurs = Curs;
    int32_t H = 0;
    ScrollWidth = 0;
    const int32_t N = Count();
    for (int32_t I = 0; I < N; ++I) {
        int32_t Sw = 0;
        H = SatAdd(H, Items(I)->DrawLogic1(Canvas, 0, SatAdd(Y, H), 0, 0, Width, AHeight, BlHt, *IMgr, Sw, Curs));
        ScrollWidth = std::max(ScrollWidth, Sw);
    }
    Len = Curs - StartCurs;
    return H;
}

int32_t TCellBasic::Draw(TCanvas* Canvas, const TRect& ARect, int32_t, int32_t X, int32_t Y, int32_t XRef,
                         int32_t YRef) {
    int32_t Result = Y;
    for (int32_t I = 0; I < Count(); ++I) Result = Items(I)->Draw1(Canvas, ARect, *IMgr, X, XRef, YRef);
    return Result;
}

ThtguResultType TCellBasic::GetURL(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, TUrlTarget*& UrlTarg,
                                   TIDObject*& FormControl, String& ATitle) const {
    UrlTarg = nullptr;
    FormControl = nullptr;
    for (int32_t I = 0; I < Count(); ++I) {
        // Cleared before each section, so that a title left by one that gave no result is not
        // returned with the result of a later one.
        ATitle.clear();
        const ThtguResultType Result = Items(I)->GetURL(Canvas, X, Y, UrlTarg, FormControl, ATitle);
        if (Result != ThtguResultType{}) return Result;
    }
    return {};
}

void TCellBasic::MinMaxWidth(ThtMeasuringCanvas* Canvas, int32_t& Min, int32_t& Max, int32_t AvailableWidth,
                             int32_t AvailableHeight) const {
    Min = 0;
    Max = 0;
    for (int32_t I = 0; I < Count(); ++I) {
        int32_t SectionMin, SectionMax;
        Items(I)->MinMaxWidth(Canvas, SectionMin, SectionMax, AvailableWidth, AvailableHeight);
        // Sections stand below each other, so widths are not added up: sections of 50 to 200 and
        // 80 to 120 make a cell of 80 to 200.
        Min = std::max(Min, SectionMin);
        Max = std::max(Max, SectionMax);
    }
}

namespace {

// The first answer of 0 or more of Ask over the sections of Cell, in order
// or from the last; -1 when none answers.
template <class TAsk>
int32_t FirstAnswer(const TCellBasic& Cell, bool Backwards, TAsk Ask) {
    for (int32_t K = 0; K < Cell.Count(); ++K) {
        const int32_t Answer = Ask(*Cell[Backwards ? Cell.Count() - 1 - K : K]);
        if (Answer >= 0) return Answer;
    }
    return -1;
}

}  // namespace

int32_t TCellBasic::FindCursor(ThtMeasuringCanvas* Canvas, int32_t X, int32_t Y, int32_t& XR, int32_t& YR,
                               int32_t& Ht, bool& Intext) const {
    return FirstAnswer(*this, false, [&](const TSectionBase& S) {
        return S.FindCursor(Canvas, X, Y, XR, YR, Ht, Intext);
    });
}

int32_t TCellBasic::FindString(int32_t From, const String& ToFind, bool MatchCase) const {
    return FirstAnswer(*this, false, [&](const TSectionBase& S) { return S.FindString(From, ToFind, MatchCase); });
}

// The last section is asked first, so the match comes from the latest section that has one.
int32_t TCellBasic::FindStringR(int32_t From, const String& ToFind, bool MatchCase) const {
    return FirstAnswer(*this, true, [&](const TSectionBase& S) { return S.FindStringR(From, ToFind, MatchCase); });
}

int32_t TCellBasic::FindSourcePos(int32_t DocPos) const {
    return FirstAnswer(*this, false, [&](const TSectionBase& S) { return S.FindSourcePos(DocPos); });
}

bool TCellBasic::GetChAtPos(int32_t Pos, Char& Ch, TSectionBase*& Obj) const {
    // The end counts as inside: with StartCurs 10 and Len 5, positions 10 to 15 go on to the
    // sections, 15 being the place after the last character.
    if (Pos < StartCurs || Pos > SatAdd(StartCurs, Len)) return false;
    for (int32_t I = 0; I < Count(); ++I)
        if (Items(I)->GetChAtPos(Pos, Ch, Obj)) return true;
    return false;
}

void TCellBasic::AddSectionsToList() {
    for (int32_t I = 0; I < Count(); ++I) Items(I)->AddSectionsToList();
}

void TCellBasic::CopySelectedText() {
    if (!FDocument || FDocument->SelB >= FDocument->SelE) return;
    for (int32_t I = 0; I < Count(); ++I) {
        TSectionBase& S = *Items(I);
        // Sections follow in cursor order, so the first one at or past SelE ends the walk. For a
        // selection from 10 to 20, a section covering 5 to 10 is passed over, as its end merely
        // touches SelB.
        if (S.StartCurs >= FDocument->SelE) return;
        if (FDocument->SelB < SatAdd(S.StartCurs, S.Len)) S.CopySelectedText();
    }
}

bool TCellBasic::IsCopy() const { return FDocument && FDocument->IsCopy(); }

// One section that is not inline makes the whole content a block; an empty cell counts as inline.
ThtDisplayStyle TCellBasic::ContentDisplay() const {
    for (int32_t I = Count() - 1; I >= 0; --I)
        if (Items(I)->OuterDisplay() != pdInline) return pdBlock;
    return pdInline;
}

namespace {

// White-space-only text and absolutely positioned blocks do not count as
// the first or last content of a cell.
bool SkippedForMargins(TSectionBase& S) {
    if (const TSection* Section = S.AsSection()) return TrimmedView(Section->Text()).empty();
    const TBlock* Block = S.AsBlock();
    return Block && Block->Positioning() == posAbsolute;
}

}  // namespace

bool TCellBasic::CheckLastBottomMargin() {
    int32_t First = 0;
    while (First < Count() && SkippedForMargins(*Items(First))) ++First;
    if (First < Count())
        if (TBlock* Block = Items(First)->AsBlock(); Block && Block->TopAuto)
            Block->MargArray[MarginTop] = 0;
    // The first counted item ends the search from the end: it is not looked at again.
    int32_t Last = Count() - 1;
    while (Last > First && SkippedForMargins(*Items(Last))) --Last;
    // When all N sections were skipped, First is N and Last is N - 1, which also covers the empty
    // cell.
    if (Last < First) return false;
    TBlock* Block = Items(Last)->AsBlock();
    if (!Block) return false;
    if (Block->BottomAuto) {
        Block->MargArray[MarginBottom] = 0;
        return true;
    }
    // A list item that keeps its own bottom margin passes the question to its content, where the
    // auto top margin of the first block is dropped as well.
    if (dynamic_cast<TBlockLI*>(Block)) return Block->MyCell->CheckLastBottomMargin();
    return false;
}

// ---- TCell -------------------------------------------------------------------------

TCell::TCell(TBlock* Parent) : TCellBasic(Parent) {}

TCell::TCell(TBlock* Parent, const TCell& T) : TCellBasic(Parent, T) {}

TIndentManager* TCell::LentIndentManager() {
    // Tests FIMgr and not IMgr, so the cell ends up with a manager of its own whatever IMgr
    // pointed to before.
    if (!FIMgr) {
        FIMgr = std::make_unique<TIndentManager>();
        IMgr = FIMgr.get();
    }
    return IMgr;
}

int32_t TCell::DoLogic(ThtMeasuringCanvas* Canvas, int32_t Y, int32_t Width, int32_t AHeight, int32_t BlHt,
                       int32_t& ScrollWidth, int32_t& Curs) {
    LentIndentManager()->Init(0, Width);
    TObject* const SavedID = IMgr->CurrentID;
    IMgr->CurrentID = this;
    const int32_t L = IMgr->SetLeftIndent(0, Y);
    const int32_t R = IMgr->SetRightIndent(Width, Y);
    const int32_t Result = TCellBasic::DoLogic(Canvas, Y, Width, AHeight, BlHt, ScrollWidth, Curs);
    IMgr->FreeLeftIndentRec(L);
    IMgr->FreeRightIndentRec(R);
    // Read while CurrentID still names this cell, and turned from a position into a height: with Y
    // = 40 and floats down to 190, B is 150, which wins over sections 100 high.
    const int32_t B = SatSub(IMgr->ImageBottom(), Y);
    IMgr->CurrentID = SavedID;
    return std::max(Result, B);
}

int32_t TCell::Draw(TCanvas* Canvas, const TRect& ARect, int32_t ClipWidth, int32_t X, int32_t Y, int32_t XRef,
                    int32_t YRef) {
    LentIndentManager()->Reset(X);
    IMgr->ClipWidth = ClipWidth;
    DrawYY = Y;
    return TCellBasic::Draw(Canvas, ARect, ClipWidth, X, Y, XRef, YRef);
}

// ---- TDrawList ----------------------------------------------------------------------

void TDrawList::AddImage(TImageObj* Obj, TCanvas* Canvas, int32_t X, int32_t Y, int32_t YBaseline, TFontObj* FO) {
    // The record owns nothing it points to: picture, canvas and font object must live until
    // DrawImages has run.
    auto Rec = std::make_unique<TImageRec>();
    Rec->AObj = Obj;
    Rec->ACanvas = Canvas;
    Rec->AX = X;
    Rec->AY = Y;
    Rec->AYBaseline = YBaseline;
    Rec->AFO = FO;
    Add(std::move(Rec));
}

void TDrawList::DrawImages() {
    // Count is read again on every step: drawing may queue more pictures.
    for (int32_t I = 0; I < Count(); ++I) {
        // Records are allocated one by one, so Rec stays valid when the list grows during the
        // call.
        const TImageRec& Rec = *Items(I);
        Rec.AObj->DrawInline(Rec.ACanvas, Rec.AX, Rec.AY, Rec.AYBaseline, Rec.AFO);
    }
}
