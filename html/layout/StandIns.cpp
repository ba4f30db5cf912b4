// STAND-IN BODIES. The operations here keep their arguments so that a parsed
// tree stays whole; each moves to its own file, built in full, when its
// part of the document layer is written. Nothing else may live here.
#include "frame/SysUtils.h"
#include "html/layout/Document.h"
#include "html/layout/Tables.h"

// ---- ThtDocument -------------------------------------------------------------------

void ThtDocument::CheckGIFList(TObject*) {}

// ---- Blocks ----------------------------------------------------------------------

TBlock::TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TBlockBase(Parent, 0, Attributes, Prop), MyCell(std::make_unique<TBlockCell>(this)) {
    MyCell->IMgr = Parent ? Parent->IMgr : nullptr;
    if (Prop) Prop->GetVMarginArray(MargArrayO);
}

TBlockLI::TBlockLI(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop, TElemSymb Sy,
                   bool APlain, Char AIndexType, int32_t AListNumb, int32_t ListLevel)
    : TBlock(Parent, Attributes, Prop),
      FListSym(Sy),
      FPlain(APlain),
      FIndexType(AIndexType),
      FListNumb(AListNumb),
      FListLevel(ListLevel) {}

TFieldsetBlock::TFieldsetBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TBlock(Parent, Attributes, Prop), FLegend(std::make_unique<TBlockCell>(this)) {
    FLegend->IMgr = MyCell->IMgr;
}

THorzLine::THorzLine(TCellBasic* Parent, const TAttributeList* L, const TProperties* Prop)
    : TSectionBase(Parent, L, Prop) {}

// ---- TSection --------------------------------------------------------------------

TSection::TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
                   bool FirstItem, ThtWhiteSpaceStyle Initial)
    : TSectionBase(Parent, Attr, Prop) {
    TSection::FindClearing(FClearing);
    if (FDisplay == pdUnassigned) FDisplay = pdInline;
    FWhiteSpace = Initial == wsNormal && FDocument && FDocument->FNoBreak ? wsNoWrap : Initial;
    if (Prop) ParseWhiteSpaceStyle(Prop->Props[piWhiteSpace].AsString(), FWhiteSpace);
    auto* First = new TFontObj(this, Prop ? Prop->Font() : nullptr, 0);
    Fonts.Add(First);
    if (Prop) First->Title = Prop->PropTitle;
    if (AnURL && !AnURL->URL.empty()) {
        First->UrlTarget.Assign(*AnURL);
        if (FDocument) FDocument->LinkList.Add(First);
    }
    (void)FirstItem;
}

void TSection::AddChar(Char C, int32_t Index) {
    Building += C;
    SIndexList.push_back(Index);
    const bool NoWrap = (FDocument && FDocument->FNoBreak) || FWhiteSpace == wsNoWrap || FWhiteSpace == wsPre ||
                        FWhiteSpace == wsPreLine;
    Brk.push_back(NoWrap ? twNo : twYes);
    Len = static_cast<int32_t>(Building.size());
}

void TSection::AddTokenObj(TTokenObj& T) {
    for (int32_t K = 1; K <= T.Count(); ++K) AddChar(T.C[static_cast<size_t>(K)], T.I[static_cast<size_t>(K)]);
}

void TSection::ChangeFont(const TProperties* Prop) {
    TFontObj* F = RunAtEnd();
    if (Prop) F->ReplaceFont(Prop->Font());
    F->Title = Prop ? Prop->PropTitle : String();
    if (!F->UrlTarget.URL.empty() && FDocument && FDocument->LinkList.IndexOf(F) < 0) FDocument->LinkList.Add(F);
}

void TSection::HRef(bool IsHRef, ThtDocument*, const TUrlTarget* AnURL, const TAttributeList*, const TProperties*) {
    TFontObj* F = RunAtEnd();
    if (AnURL)
        F->UrlTarget.Assign(*AnURL);
    else
        F->UrlTarget.Clear();
    if (!FDocument) return;
    const bool Listed = FDocument->LinkList.IndexOf(F) >= 0;
    if (IsHRef && !Listed) FDocument->LinkList.Add(F);
    if (!IsHRef && Listed) FDocument->LinkList.Remove(F);
}

TSizeableObj* TSection::AddImage(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TImageObj>(ACell, Len, L, Prop).release(), Index);
}

TSizeableObj* TSection::AddPanel(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TPanelObj>(ACell, Len, L, Prop, false).release(), Index);
}

TSizeableObj* TSection::AddFrame(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TFrameObj>(ACell, Len, L, Prop, false).release(), Index);
}

TSizeableObj* TSection::AddProgress(const TAttributeList* L, TCellBasic* ACell, int32_t Index,
                                    const TProperties* Prop) {
    return PlaceObject(CreateNode<TProgressObj>(ACell, Len, L, Prop, false).release(), Index);
}

TSizeableObj* TSection::AddMeter(const TAttributeList* L, TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    return PlaceObject(CreateNode<TMeterObj>(ACell, Len, L, Prop, false).release(), Index);
}

TPanelObj* TSection::CreatePanel(const TAttributeList* L, TCellBasic* ACell, const TProperties* Prop) {
    return CreateNode<TPanelObj>(ACell, Len, L, Prop, true).release();
}

void TSection::AddPanel1(TPanelObj* PO, int32_t Index) { PlaceObject(PO, Index); }

TFormControlObj* TSection::AddFormControl(TElemSymb Which, ThtDocument* AMasterList, const TAttributeList* L,
                                          TCellBasic* ACell, int32_t Index, const TProperties* Prop) {
    TFormControlObj* Control;
    if (Which == SelectSy)
        Control = CreateNode<TOptionsFormControlObj>(ACell, Len, L, Prop).release();
    else if (Which == InputSy)
        Control = CreateNode<TFormControlObj>(ACell, Len, L, Prop).release();
    else
        Control = CreateNode<TTextAreaFormControlObj>(ACell, Len, L, Prop).release();
    FormControls.Add(Control);
    AddChar(2, Index);
    if (Prop && Prop->HasBorderStyle() && AMasterList) AMasterList->ProcessInlines(Index, Prop, true);
    return Control;
}

void TSection::ProcessText(int32_t) {
    // Collapses white space outside preformatted text.
    const bool Pre = FWhiteSpace == wsPre || FWhiteSpace == wsPreWrap || FWhiteSpace == wsPreLine;
    const std::vector<int32_t> Indices = std::move(SIndexList);
    SIndexList.clear();
    std::vector<ThtTextWrap> Kept;
    for (size_t K = 0; K < Building.size(); ++K) {
        const Char C = Building[K];
        const bool Blank = C == L' ' || C == L'\t' || C == L'\r' || C == L'\n';
        if (Blank && !Pre) {
            if (BuffS.empty() || BuffS.back() == L' ') continue;
            BuffS += L' ';
        } else {
            BuffS += C;
        }
        Kept.push_back(Brk[K]);
        SIndexList.push_back(Indices[K]);
    }
    if (!Pre && !Trim(BuffS).size()) {
        BuffS.clear();
        Kept.clear();
        SIndexList.clear();
    }
    Brk = std::move(Kept);
    Building.clear();
    Len = static_cast<int32_t>(BuffS.size());
}

// ---- Objects ---------------------------------------------------------------------

TFloatingObj::TFloatingObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop)
    : TBlockBase(Parent, Position, L, Prop) {
    StartCurs = Position;
}

void TSizeableObj::ProcessProperties(const TProperties* Prop) {
    if (Prop) FProperties = Prop->Clone();
}

void TSizeableObj::DrawInline(TCanvas*, int32_t, int32_t, int32_t, TFontObj*) {}

TControlObj::TControlObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                         bool AObjectTag)
    : TSizeableObj(Parent, Position, L, Prop), ObjectTag(AObjectTag) {}

TPanelObj::TPanelObj(TCellBasic* Parent, int32_t Position, const TAttributeList* L, const TProperties* Prop,
                     bool AObjectTag)
    : TControlObj(Parent, Position, L, Prop, AObjectTag) {
    if (FDocument) FDocument->PanelList.Add(this);
}

void TMapItem::AddArea(const TAttributeList& Attrib) { FAreas.Add(Attrib.Clone().release()); }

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
    : TBlock(Parent, Attr, Prop), Table(CreateNode<THtmlTable>(MyCell.get(), Attr, Prop).release()) {}

TTableAndCaptionBlock::TTableAndCaptionBlock(TCellBasic* Parent, const TAttributeList* Attributes,
                                             const TProperties* Prop, TTableBlock* ATableBlock)
    : TBlock(Parent, Attributes, Prop), TableBlock(ATableBlock), TableID(Attributes ? Attributes->TheID() : String()) {
    Justify = ATableBlock->Justify;
}

TFontObj* TSection::RunAtEnd() {
    TFontObj* Last = Fonts.Count() ? Fonts.GetFont(Fonts.Count() - 1) : nullptr;
    if (Last && Last->Pos == Len) return Last;
    auto* F = new TFontObj(this, Last ? Last->TheFont.get() : nullptr, Len);
    if (Last) F->UrlTarget.Assign(Last->UrlTarget);
    Fonts.Add(F);
    return F;
}

TSizeableObj* TSection::PlaceObject(TSizeableObj* Obj, int32_t Index) {
    Images.Add(Obj);
    AddChar(4, Index);
    return Obj;
}
