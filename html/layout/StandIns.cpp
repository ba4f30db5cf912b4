// STAND-IN BODIES. The operations here keep their arguments so that a parsed
// tree stays whole; each moves to its own file, built in full, when its
// part of the document layer is written. Nothing else may live here.
#include "frame/SysUtils.h"
#include "html/layout/Document.h"
#include "html/layout/Tables.h"

// ---- Blocks ----------------------------------------------------------------------

TFieldsetBlock::TFieldsetBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TBlock(Parent, Attributes, Prop), FLegend(std::make_unique<TBlockCell>(this)) {
    FLegend->IMgr = MyCell->IMgr;
}

// ---- Objects ---------------------------------------------------------------------

TControlObj::TControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                         bool AObjectTag)
    : TSizeableObj(Parent, Position, L, Prop), ObjectTag(AObjectTag) {}

TPanelObj::TPanelObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                     bool AObjectTag)
    : TControlObj(Parent, Position, L, Prop, AObjectTag) {
    if (FDocument) FDocument->PanelList.Add(this);
}

// ---- Form controls -------------------------------------------------------------------

TFormControlObj::TFormControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L,
                                 const TProperties* Prop)
    : TFloatingObj(Parent, Position, L, Prop) {
    if (!FDocument) return;
    if (!FDocument->FCurrentForm) FDocument->FCurrentForm = new THtmlForm(FDocument, nullptr);
    FDocument->FormControlList.Add(this);
    MyForm = FDocument->FCurrentForm;
    MyForm->InsertControl(this);
}

void TFormControlObj::ProcessProperties(const TProperties* Prop) {
    if (Prop) FProperties = Prop->Clone();
}

void TFormControlObj::DrawInline(TCanvas*, int32_t, int32_t, int32_t, TFontObj*) {}

// Without its windowed control a form control takes no room.
int32_t TFormControlObj::ClientHeight() const { return 0; }
int32_t TFormControlObj::ClientWidth() const { return 0; }
void TFormControlObj::SetClientHeight(int32_t) {}
void TFormControlObj::SetClientWidth(int32_t) {}
void TFormControlObj::DrawLogicInline(ThtMeasuringCanvas*, TFontObj*, int32_t, int32_t) {}

void TFormControlObj::SetTabOrder(int32_t) {}

void TFormControlObjList::ActivateTabbing() {}

void THtmlForm::SetSizes(ThtMeasuringCanvas*) {}

void TPanelObj::Hide() {}

void TTextAreaFormControlObj::AddStr(const String& S) { Text += S; }

void TTextAreaFormControlObj::ResetToValue() { InitValue = Text; }

// ---- Tables ------------------------------------------------------------------------

TCellObj::TCellObj(TTableBlock* Parent, ThtAlignmentStyle AVAlign, const TAttributeList* Attr,
                   const TProperties* Prop)
    : FCell(std::make_unique<TCellObjCell>(this, Parent)), FVAlign(AVAlign) {
    if (Prop) {
        FCell->Title = Prop->PropTitle;
        Prop->GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
        FHideOverflow = Prop->IsOverflowHidden();
    }
    for (int32_t I = 0; Attr && I < Attr->Count(); ++I) {
        const TAttribute& A = *(*Attr)[I];
        switch (A.Which) {
        case ColSpanSy:
            if (A.Value > 1) FColSpan = A.Value;
            break;
        case RowSpanSy:
            if (A.Value > 1) FRowSpan = A.Value;
            break;
        case WidthSy:
            if (A.Value >= 0) FSpecWd = ParseSpecWidth(A.Value, A.Name);
            break;
        case HeightSy:
            if (A.Value >= 0) FSpecHt = ParseSpecWidth(A.Value, A.Name);
            break;
        default:
            break;
        }
    }
}

TCellList::TCellList(const TAttributeList* Attr, const TProperties* Prop)
    : FAttributes(Attr ? Attr->Clone() : nullptr) {
    if (Prop) Prop->GetPageBreaks(BreakBefore, BreakAfter, KeepIntact);
}

THtmlTable::THtmlTable(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop)
    : TSectionBase(Parent, Attr, Prop) {}

TTableBlock::TTableBlock(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop)
    : TBlock(Parent, Attr, Prop, bkTable), Table(CreateNode<THtmlTable>(MyCell.get(), Attr, Prop).release()) {}

TTableAndCaptionBlock::TTableAndCaptionBlock(TCellBasic* Parent, const TAttributeList* Attributes,
                                             const TProperties* Prop, TTableBlock* ATableBlock)
    : TBlock(Parent, Attributes, Prop, bkTableAndCaption),
      TableBlock(ATableBlock),
      TableID(Attributes ? Attributes->TheID() : String()) {
    Justify = ATableBlock->Justify;
}
