// STAND-IN BODIES. The operations here keep their arguments so that a parsed
// tree stays whole; each moves to its own file, built in full, when its
// part of the document layer is written. Nothing else may live here.
#include "frame/SysUtils.h"
#include "html/layout/Document.h"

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

void TTextAreaFormControlObj::AddStr(const String& S) { Text += S; }

void TTextAreaFormControlObj::ResetToValue() { InitValue = Text; }
