#include "html/layout/Objects.h"

#include "html/layout/Document.h"

// ---- Floating objects -----------------------------------------------------------------

TFloatingObj::TFloatingObj(TCellBasic* Parent, const TFloatingObj& Source)
    : TBlockBase(Parent, Source), VertAlign(Source.VertAlign), DrawYY(Source.DrawYY) {
    StartCurs = Source.StartCurs;
}

TSizeableObj::TSizeableObj(TCellBasic* Parent, const TSizeableObj& Source) : TFloatingObj(Parent, Source) {}

std::unique_ptr<THtmlNode> TSizeableObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TSizeableObj>(Parent, *this);
}

std::unique_ptr<THtmlNode> TImageObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TImageObj>(Parent, *this);
}

TControlObj::TControlObj(TCellBasic* Parent, const TControlObj& Source)
    : TSizeableObj(Parent, Source), ObjectTag(Source.ObjectTag) {}

TPanelObj::~TPanelObj() {
    if (FDocument) FDocument->PanelList.Remove(this);
}

std::unique_ptr<THtmlNode> TPanelObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TPanelObj>(Parent, *this);
}

std::unique_ptr<THtmlNode> TFrameObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TFrameObj>(Parent, *this);
}

std::unique_ptr<THtmlNode> TProgressObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TProgressObj>(Parent, *this);
}

std::unique_ptr<THtmlNode> TMeterObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TMeterObj>(Parent, *this);
}

// ---- Form controls -------------------------------------------------------------------

// A print copy belongs to the form of what it copies but is not one of
// its controls.
TFormControlObj::TFormControlObj(TCellBasic* Parent, const TFormControlObj& Source)
    : TFloatingObj(Parent, Source), MyForm(Source.MyForm) {}

TFormControlObj::~TFormControlObj() {
    if (FDocument) FDocument->FormControlList.Remove(this);
}

std::unique_ptr<THtmlNode> TFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TFormControlObj>(Parent, *this);
}

// Kinds that hold contents restore them.
void TFormControlObj::ResetToValue() {}

std::unique_ptr<THtmlNode> TOptionsFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TOptionsFormControlObj>(Parent, *this);
}

void TOptionsFormControlObj::AddStr(const String& S, bool Selected, std::unique_ptr<TStringList> Attr, int32_t) {
    TOptionObj Option{S.empty() ? String(L" ") : S, String(), Selected, std::move(Attr)};
    if (Option.Attributes) Option.Value = Option.Attributes->Values(L"Value");
    if (Option.Value.empty()) Option.Value = Option.Text;
    TheOptions.push_back(std::move(Option));
}

std::unique_ptr<THtmlNode> TTextAreaFormControlObj::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TTextAreaFormControlObj>(Parent, *this);
}

// ---- Forms ---------------------------------------------------------------------------

THtmlForm::THtmlForm(ThtDocument* AMasterList, const TAttributeList* L) : Document(AMasterList) {
    Document->HtmlFormList.Add(this);
    for (int32_t I = 0; L && I < L->Count(); ++I) {
        const TAttribute& A = *(*L)[I];
        switch (A.Which) {
        case ActionSy:
            Action = A.Name;
            break;
        case EncTypeSy:
            EncType = A.Name;
            break;
        case MethodSy:
            Method = A.Name;
            break;
        case TargetSy:
            Target = A.Name;
            break;
        default:
            break;
        }
    }
}

void THtmlForm::InsertControl(TFormControlObj* Ctrl) {
    ControlList.Add(Ctrl);
    if (!Ctrl->Hidden()) ++NonHiddenCount;
}
