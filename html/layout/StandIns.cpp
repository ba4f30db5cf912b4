// STAND-IN BODIES. The operations here keep their arguments so that a parsed
// tree stays whole; each moves to its own file, built in full, when its
// part of the document layer is written. Nothing else may live here.
#include "frame/SysUtils.h"
#include "html/layout/Document.h"

// ---- ThtDocument -------------------------------------------------------------

ThtDocument::ThtDocument() : TCell(nullptr), Styles(std::make_unique<THtmlStyleList>(this)) {
    FDocument = this;
    FPropStack.Document = this;
}

void ThtDocument::ProcessInlines(int32_t SIndex, TProperties* Prop, bool Start) {
    InlineMarks.push_back({SIndex, Prop, Start});
}

ThtDocument::~ThtDocument() {
    // Sections leave the id table while it is still there.
    Clear();
}

void ThtDocument::AddChPosObjectToIDNameList(const String& ID, int32_t SourceIndex) {
    if (FIDNameList) FIDNameList->AddObject(ID, new TChPosObj(this, SourceIndex));
}

// ---- TBlock ----------------------------------------------------------------------

TBlock::TBlock(TCellBasic* Parent, const TAttributeList* Attributes, const TProperties* Prop)
    : TBlockBase(Parent, 0, Attributes, Prop), MyCell(std::make_unique<TBlockCell>(this)) {
    MyCell->IMgr = Parent ? Parent->IMgr : nullptr;
}

TBlock::TBlock(TCellBasic* Parent, const TBlock& Source)
    : TBlockBase(Parent, Source),
      MyCell(std::make_unique<TBlockCell>(this, *Source.MyCell)),
      MargArray(Source.MargArray),
      TopAuto(Source.TopAuto),
      BottomAuto(Source.BottomAuto) {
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

std::unique_ptr<THtmlNode> TBlockLI::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TBlockLI>(Parent, *this);
}

// ---- TSection --------------------------------------------------------------------

TSection::TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget*, bool)
    : TSectionBase(Parent, Attr, Prop) {
    TSection::FindClearing(FClearing);
    if (Prop) ParseWhiteSpaceStyle(Prop->Props[piWhiteSpace].AsString(), FWhiteSpace);
}

TSection::TSection(TCellBasic* Parent, const TSection& Source)
    : TSectionBase(Parent, Source), AnchorName(Source.AnchorName), BuffS(Source.BuffS),
      FWhiteSpace(Source.FWhiteSpace) {}

std::unique_ptr<THtmlNode> TSection::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TSection>(Parent, *this);
}

bool TSection::FindClearing(ThtClearStyle& Clr) const {
    return FindClearingAttribute(*this, THtmlNode::FindClearing(Clr), Clr);
}

void TSection::AddChar(Char C, int32_t Index) {
    Building += C;
    SIndexList.push_back(Index);
}

void TSection::AddTokenObj(TTokenObj& T) {
    for (int32_t K = 1; K <= T.Count(); ++K) AddChar(T.C[static_cast<size_t>(K)], T.I[static_cast<size_t>(K)]);
}

void TSection::ProcessText(int32_t) {
    // Collapses white space outside preformatted text.
    const bool Pre = FWhiteSpace == wsPre || FWhiteSpace == wsPreWrap || FWhiteSpace == wsPreLine;
    for (Char C : Building) {
        const bool Blank = C == L' ' || C == L'\t' || C == L'\r' || C == L'\n';
        if (Pre || !Blank)
            BuffS += C;
        else if (!BuffS.empty() && BuffS.back() != L' ')
            BuffS += L' ';
    }
    if (!Pre && !Trim(BuffS).size()) BuffS.clear();
    Building.clear();
    SIndexList.clear();
    Len = static_cast<int32_t>(BuffS.size());
}

// ---- TImageObj -------------------------------------------------------------------

void TImageObj::DrawInline(TCanvas*, int32_t, int32_t, int32_t, TFontObj*) {}

// ---- Form controls -------------------------------------------------------------------

void TFormControlObj::ResetToValue() {}

void TTextAreaFormControlObj::AddStr(const String& S) { Text += S; }

void TTextAreaFormControlObj::ResetToValue() { InitValue = Text; }
