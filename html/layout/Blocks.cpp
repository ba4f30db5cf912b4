#include <algorithm>

#include "html/layout/Document.h"
#include "html/layout/Lengths.h"

// ---- TBlock -------------------------------------------------------------------------

TBlock::TBlock(TCellBasic* Parent, const TBlock& Source)
    : TBlockBase(Parent, Source),
      MyCell(std::make_unique<TBlockCell>(this, *Source.MyCell)),
      MargArrayO(Source.MargArrayO),
      MargArray(Source.MargArray),
      TopAuto(Source.TopAuto),
      BottomAuto(Source.BottomAuto),
      Justify(Source.Justify) {
    MyCell->IMgr = Parent->IMgr;
}

std::unique_ptr<THtmlNode> TBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBlock>(Parent, *this);
}

void TBlock::AddSectionsToList() {
    TSectionBase::AddSectionsToList();
    MyCell->AddSectionsToList();
}

void TBlock::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    Out += DumpSections(*MyCell, Depth + 1);
}

int32_t CollapseMargins(int32_t A, int32_t B) {
    if (A >= 0 && B >= 0) return std::max(A, B);
    if (A < 0 && B < 0) return std::min(A, B);
    return SatAdd(A, B);
}

namespace {

// Takes part in the flow of its cell: shown, neither floated nor
// absolutely positioned.
bool InFlow(const TSectionBase& Item) {
    if (Item.Display() == pdNone) return false;
    const auto* Block = dynamic_cast<const TBlock*>(&Item);
    return !Block || (Block->Positioning() != posAbsolute && Block->Floating() != aLeft &&
                      Block->Floating() != aRight);
}

// Child's margin on one side moves into Margin, when the child is a static
// block without padding on that side.
void CollapseInto(int32_t& Margin, TSectionBase* Child, ThtPropertyIndex MarginSide, ThtPropertyIndex PaddingSide) {
    auto* Block = dynamic_cast<TBlock*>(Child);
    if (!Block || Block->Positioning() != posStatic || Block->MargArray[PaddingSide] != 0) return;
    Margin = CollapseMargins(Margin, Block->MargArray[MarginSide]);
    Block->MargArray[MarginSide] = 0;
}

}  // namespace

void TBlock::CollapseNestedMargins() {
    if (!FOwnerCell || FOwnerCell == FDocument || MargArray[piHeight] != 0 || MargArray[piMinHeight] != 0) return;
    TBlockCell& Cell = *MyCell;
    int32_t First = 0;
    if (MargArray[BorderTopWidth] == 0) {
        while (First < Cell.Count() && !InFlow(*Cell[First])) ++First;
        if (First < Cell.Count()) CollapseInto(MargArray[MarginTop], Cell[First], MarginTop, PaddingTop);
    }
    if (MargArray[BorderBottomWidth] == 0) {
        int32_t Last = Cell.Count() - 1;
        while (Last >= First && !InFlow(*Cell[Last])) --Last;
        if (Last >= First) CollapseInto(MargArray[MarginBottom], Cell[Last], MarginBottom, PaddingBottom);
    }
}

// ---- Kinds of block -----------------------------------------------------------------

std::unique_ptr<THtmlNode> TListBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TListBlock>(Parent, *this);
}

TBlockLI::TBlockLI(TCellBasic* Parent, const TBlockLI& Source)
    : TBlock(Parent, Source),
      FListSym(Source.FListSym),
      FPlain(Source.FPlain),
      FIndexType(Source.FIndexType),
      FListNumb(Source.FListNumb),
      FListLevel(Source.FListLevel) {}

std::unique_ptr<THtmlNode> TBlockLI::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBlockLI>(Parent, *this);
}

std::unique_ptr<THtmlNode> TBodyBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBodyBlock>(Parent, *this);
}

TFieldsetBlock::TFieldsetBlock(TCellBasic* Parent, const TFieldsetBlock& Source)
    : TBlock(Parent, Source), FLegend(std::make_unique<TBlockCell>(this, *Source.FLegend)) {
    FLegend->IMgr = MyCell->IMgr;
}

std::unique_ptr<THtmlNode> TFieldsetBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TFieldsetBlock>(Parent, *this);
}

void TFieldsetBlock::AddSectionsToList() {
    TBlock::AddSectionsToList();
    FLegend->AddSectionsToList();
}

void TFieldsetBlock::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    Out += DumpSections(*FLegend, Depth + 1);
    Out += DumpSections(*MyCell, Depth + 1);
}

THRBlock::THRBlock(TCellBasic* Parent, const THRBlock& Source) : TBlock(Parent, Source), Align(Source.Align) {
    const int32_t Rule = Source.MyCell->IndexOf(Source.MyHRule);
    if (Rule >= 0) MyHRule = (*MyCell)[Rule];
}

std::unique_ptr<THtmlNode> THRBlock::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THRBlock>(Parent, *this);
}

THorzLine::THorzLine(TCellBasic* Parent, const THorzLine& Source) : TSectionBase(Parent, Source), Align(Source.Align) {}

std::unique_ptr<THtmlNode> THorzLine::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<THorzLine>(Parent, *this);
}

// ---- TPage ------------------------------------------------------------------------

TPage::TPage(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TSectionBase(Parent, Attributes, Prop) {
    if (FDisplay == pdUnassigned) FDisplay = pdBlock;
}

std::unique_ptr<THtmlNode> TPage::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TPage>(Parent, *this);
}
