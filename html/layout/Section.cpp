#include "frame/SysUtils.h"
#include "html/layout/Document.h"

TSection::TSection(TCellBasic* Parent, const TAttributeList* Attr, const TProperties* Prop, TUrlTarget* AnURL,
                   bool FirstItem)
    : TSection(Parent, Attr, Prop, AnURL, FirstItem, wsNormal) {}

TSection::TSection(TCellBasic* Parent, const TSection& Source)
    : TSectionBase(Parent, Source),
      AnchorName(Source.AnchorName),
      Fonts(this, Source.Fonts),
      Brk(Source.Brk),
      BuffS(Source.BuffS),
      FWhiteSpace(Source.FWhiteSpace) {
    for (int32_t I = 0; I < Source.Images.Count(); ++I)
        Images.Add(static_cast<TSizeableObj*>(Source.Images[I]->CreateCopy(Parent).release()));
}

TSection::~TSection() { RemoveRunsFromLinkList(); }

std::unique_ptr<THtmlNode> TSection::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TSection>(Parent, *this);
}

std::unique_ptr<THtmlNode> TPreFormated::CreateCopy(TCellBasic* Parent) const {
    return std::make_unique<TPreFormated>(Parent, *this);
}

bool TSection::FindClearing(ThtClearStyle& Clr) const {
    return FindClearingAttribute(*this, THtmlNode::FindClearing(Clr), Clr);
}

void TSection::Dump(int32_t Depth, String& Out) const {
    TSectionBase::Dump(Depth, Out);
    for (int32_t I = 0; I < Images.Count(); ++I) Images[I]->Dump(Depth + 1, Out);
    for (int32_t I = 0; I < FormControls.Count(); ++I) FormControls[I]->Dump(Depth + 1, Out);
}

void TSection::AddOpBrk() {
    if (!Brk.empty()) Brk.back() = twOptional;
}

void TSection::CheckFree() {
    RemoveRunsFromLinkList();
    UnregisterID();
}

void TSection::RemoveRunsFromLinkList() {
    if (!FDocument) return;
    for (int32_t I = 0; I < Fonts.Count(); ++I) FDocument->LinkList.Remove(Fonts[I]);
}
