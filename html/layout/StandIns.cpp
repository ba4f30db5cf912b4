// STAND-IN BODIES. The operations here keep their arguments so that a parsed
// tree stays whole; each moves to its own file, built in full, when its
// part of the document layer is written. Nothing else may live here.
#include "frame/SysUtils.h"
#include "html/layout/Document.h"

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

void TPanelObj::Hide() {}

// ---- Form controls -------------------------------------------------------------------

void TTextAreaFormControlObj::AddStr(const String& S) { Text += S; }

void TTextAreaFormControlObj::ResetToValue() { InitValue = Text; }
