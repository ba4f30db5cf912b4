#include "html/layout/Document.h"

void THtmlPropStack::PopAProp(TElemSymb Sym) {
    int32_t Found = Count() - 1;
    while (Found >= 1 && Items(Found)->PropSym != Sym) --Found;
    if (Found < 1) return;
    if (Document && Items(Found)->HasBorderStyle()) Document->ProcessInlines(SIndex, Items(Found), false);
    Delete(Found);
    TStyleList* Styles = Document ? Document->Styles.get() : nullptr;
    for (int32_t I = Found; I < Count(); ++I) Items(I)->Update(*Items(I - 1), Styles, I);
}

THtmlStyleList::THtmlStyleList(ThtDocument* ADocument) : Document(ADocument) {
    SetUseQuirksMode(ADocument->FUseQuirksMode);
}

void THtmlStyleList::NoteHoverRule(bool Value) { Document->LinksActive = Value; }
