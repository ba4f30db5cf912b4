/*
 * Manages the font runs of sections and the links that some of them belong to. A run changes its
 * font when its link is visited or hovered, and hands hover, focus and line position on to the
 * other runs of the link. These are found as neighbours with the same link ID in the document's
 * link list, so a link's runs must stand together there. Searches by character rely on the runs of
 * a section being ordered by Pos, and removing text moves those starts and drops runs left empty.
 */
#include "html/layout/FontRuns.h"

#include <algorithm>
#include <atomic>

#include "html/layout/Document.h"
#include "html/layout/Lengths.h"

// ---- TFontObj ----------------------------------------------------------------------

void* TFontObj::operator new(size_t Size, TSection* ASection) {
    ThtDocument* Doc = ASection ? ASection->Document() : nullptr;
    return TSlotStore::AllocateObject(Doc ? &Doc->NodeStore : nullptr, Size);
}

void* TFontObj::operator new(size_t Size) { return TSlotStore::AllocateObject(nullptr, Size); }

void TFontObj::operator delete(void* Run) { TSlotStore::FreeObject(Run); }

void TFontObj::operator delete(void* Run, TSection*) { operator delete(Run); }

TFontObj::TFontObj(TSection* ASection, ThtFont* F, int32_t Position)
    : Pos(Position), TheFont(F ? *F : ThtFont()), FSection(ASection) {
    FontChanged();
}

TFontObj::TFontObj(TSection* ASection, const TFontObj& T)
    : Pos(T.Pos), TheFont(T.TheFont), SScript(T.SScript), FSection(ASection) {
    // FIArray, the tab stop and the list mark are not copied, so the copy keeps the plain link
    // font whatever state it is given later.
    if (T.FIArray) ConvertFont(T.FIArray->Ar[0]);
    SetUrlTarget(T.UrlTarget());
    FontChanged();
}

TFontObj::~TFontObj() {
    if (!TabControl) return;
    // The tab order holds a bare pointer, which must go before the control is destroyed with the
    // members. The section must still be alive here, as it leads to the document.
    if (ThtDocument* Doc = Document()) Doc->TabOrderList.Remove(TabControl.get());
}

ThtDocument* TFontObj::Document() const { return FSection ? FSection->Document() : nullptr; }

void TFontObj::ReplaceFont(ThtFont* F) {
    TheFont.Assign(F);
    FontChanged();
}

void TFontObj::ConvertFont(const ThtFontInfo& FI) {
    ThtDocument* Doc = Document();
    TheFont.Assign(FI, Doc ? Doc->PixelsPerInch() : DefaultPixelsPerInch);
    FontChanged();
}

void TFontObj::FontChanged() {
    tmHeight = TheFont.tmHeight;
    tmMaxCharWidth = TheFont.tmMaxCharWidth;
    FontHeight = SatAdd(TheFont.tmHeight, TheFont.tmExternalLeading);
    // Slanted text leans past its last character by about a tenth of its height: 18 gives 1.
    Overhang = TheFont.Style().Contains(fsItalic) ? tmHeight / 10 : 0;
    Descent = TheFont.tmDescent;
    TheFont.SetCharset(static_cast<TFontCharset>(TheFont.tmCharset));
}

int32_t TFontObj::FontInfoIndex() const {
    if (FVisited) return FHover ? 3 : 1;
    return FHover ? 2 : 0;
}

void TFontObj::SetVisited(bool Value) {
    if (Value == FVisited) return;
    FVisited = Value;
    // Without FIArray only the flag changes.
    if (FIArray) ConvertFont(FIArray->Ar[FontInfoIndex()]);
}

void TFontObj::SetHover(bool Value) {
    if (Value == FHover) return;
    FHover = Value;
    if (FIArray) ConvertFont(FIArray->Ar[FontInfoIndex()]);
}

void TFontObj::CreateFIArray() {
    if (!FIArray) FIArray = std::make_shared<TFontInfoArray>();
}

// ---- TLinkList ------------------------------------------------------------------

uint64_t TLinkList::NewMark() {
    // Counts up before answering, so the first mark is 1 and 0 stays free. One counter serves the
    // lists of all documents, and being atomic it gives no mark twice even across threads.
    static std::atomic<uint64_t> LastMark{0};
    return ++LastMark;
}

int32_t TLinkList::IndexOf(const TFontObjBase* Run) const {
    // The rebuild visits the whole list, so changes and questions in turn cost a full pass each
    // time. It also writes to the table in a const method, so two threads must not ask at once.
    if (FPlacesStale) {
        FPlaces.clear();
        for (int32_t I = 0; I < Count(); ++I) FPlaces[FItems[static_cast<size_t>(I)]] = I;
        FPlacesStale = false;
    }
    const auto Place = FPlaces.find(Run);
    return Place == FPlaces.end() ? -1 : Place->second;
}

int32_t TLinkList::Remove(TFontObj* Run) {
    if (!Contains(Run)) return -1;
    // Erasing moves the later runs anyway: a search here costs no more, and
    // a run of removals renumbers nothing. Runs leave mostly from the
    // section being read, the end of the list.
    const int32_t Index =
        static_cast<int32_t>(std::find(FItems.rbegin(), FItems.rend(), Run).base() - FItems.begin()) - 1;
    Run->FLinkMark = 0;
    Delete(Index);
    FPlacesStale = true;
    return Index;
}

void TFontObj::SetAllHovers(TLinkList& List, bool Value) {
    SetHover(Value);
    // A run outside the list gets -1 and changes only itself.
    const int32_t I = List.IndexOf(this);
    if (I < 0) return;
    for (int32_t J = I + 1; J < List.Count() && List.GetFont(J)->UrlTarget().ID == UrlTarget().ID; ++J)
        List.GetFont(J)->SetHover(Value);
    for (int32_t J = I - 1; J >= 0 && List.GetFont(J)->UrlTarget().ID == UrlTarget().ID; --J)
        List.GetFont(J)->SetHover(Value);
}

void TFontObj::CreateTabControl(int32_t TabIndex) {
    ThtDocument* Doc = Document();
    if (TabControl || !Doc || !Doc->TheOwner) return;
    // The runs before this one in the link list, read up to it without
    // asking its place, which a page's links would have renumbered each time.
    if (Doc->LinkList.Contains(this))
        for (const TFontObjBase* Item : Doc->LinkList) {
            // Only runs ahead of this one count; a run outside the list skips the search and gets
            // a stop of its own.
            if (Item == this) break;
            const auto* Earlier = static_cast<const TFontObj*>(Item);
            if (Earlier->UrlTarget().ID == UrlTarget().ID && Earlier->TabControl) return;
        }
    TabControl = Doc->TheOwner->CreateTabControl(this);
    if (TabIndex > 0) Doc->TabOrderList.Add(TabIndex, TabControl.get());
}

void TFontObj::SetYValue(int32_t Value) {
    if (UrlTarget().URL.empty()) return;
    if (TabControl) {
        FYValue = Value;
        return;
    }
    ThtDocument* Doc = Document();
    if (!Doc) return;
    // Walks back to the run with the tab stop and gives up at the first run of another link. The
    // last line told wins: a link with runs on lines at 100 and 120 ends with 120 on the run that
    // has the stop. For a run outside the list J starts at -2 and nothing happens.
    for (int32_t J = Doc->LinkList.IndexOf(this) - 1; J >= 0; --J) {
        TFontObj* Earlier = Doc->LinkList.GetFont(J);
        if (Earlier->UrlTarget().ID != UrlTarget().ID) return;
        if (Earlier->TabControl) {
            Earlier->FYValue = Value;
            return;
        }
    }
}

void TFontObj::SetActive(bool Value) {
    Active = Value;
    ThtDocument* Doc = Document();
    if (!Doc) return;
    const int32_t I = Doc->LinkList.IndexOf(this);
    if (I < 0) return;
    // Going forward is enough, since CreateTabControl refuses a stop to a run when an earlier one
    // of its link has it.
    for (int32_t J = I + 1; J < Doc->LinkList.Count() && Doc->LinkList.GetFont(J)->UrlTarget().ID == UrlTarget().ID; ++J)
        Doc->LinkList.GetFont(J)->Active = Value;
}

void TFontObj::EnterEvent(TObject*) {
    // Set first, so the document's handler already finds the link active.
    SetActive(true);
    ThtDocument* Doc = Document();
    if (Doc && Doc->ControlEnterEvent) Doc->ControlEnterEvent(this);
}

void TFontObj::ExitEvent(TObject*) {
    SetActive(false);
    ThtDocument* Doc = Document();
    if (Doc && Doc->TheOwner) Doc->TheOwner->InvalidatePaintPanel();
}

bool TFontObj::KeyDownEvent(TObject*, uint16_t& Key) {
    constexpr uint16_t Return = 13;
    ThtDocument* Doc = Document();
    if (Key != Return || !Doc || !Doc->TheOwner) return false;
    Doc->TheOwner->ActivateLink(UrlTarget());
    Key = 0;
    return true;
}

// ---- TFontList ---------------------------------------------------------------------

TFontList::TFontList(TSection* ASection, const TFontList& T) {
    for (int32_t I = 0; I < T.Count(); ++I) Add(new (ASection) TFontObj(ASection, *T.GetFont(I)));
}

ThtFont* TFontList::GetFontAt(int32_t Posn, int32_t& OHang) const {
    // The list must not be empty. A Posn before the first run still gets that run's font, where
    // GetFontObjAt answers nullptr.
    int32_t I = Count() - 1;
    while (I > 0 && GetFont(I)->Pos > Posn) --I;
    TFontObj* Run = GetFont(I);
    OHang = Run->Overhang;
    return &Run->TheFont;
}

namespace {

// The index of the last run of Runs that starts at or before Posn; -1 when none does.
int32_t LastRunAt(const TFontObjBaseList::TItems& Runs, int32_t Posn) {
    // With starts 0, 5 and 9, Posn 5 finds the run at 9, index 2, and so answers 1; Posn -1 finds
    // index 0 and answers -1.
    const auto It = std::upper_bound(Runs.begin(), Runs.end(), Posn, [](int32_t P, const TFontObjBase* Run) {
        return P < static_cast<const TFontObj*>(Run)->Pos;
    });
    return static_cast<int32_t>(It - Runs.begin()) - 1;
}

}  // namespace

int32_t TFontList::RunIndexAt(int32_t Posn) const { return LastRunAt(FItems, Posn); }

TFontObj* TFontList::GetFontObjAt(int32_t Posn) const {
    const int32_t I = LastRunAt(FItems, Posn);
    return I >= 0 ? GetFont(I) : nullptr;
}

int32_t TFontList::GetFontObjAt(int32_t Posn, int32_t Leng, TFontObj*& Obj) const {
    const int32_t I = LastRunAt(FItems, Posn);
    Obj = I >= 0 ? GetFont(I) : nullptr;
    // Before the first run, the answer is the distance to its start. Otherwise, with runs at 0 and
    // 5 and Leng 12, Posn 3 answers 2 and Posn 7 answers 5.
    if (I < 0) return (Count() ? GetFont(0)->Pos : Leng) - Posn;
    return (I + 1 < Count() ? GetFont(I + 1)->Pos : Leng) - Posn;
}

void TFontList::Decrement(int32_t N, ThtDocument* Document) {
    // A run starting at N stays, as the next character moves into its place. With N = 4, runs at 4
    // and 5 both end at 4, so the first is empty and goes.
    MoveBack([N](int32_t P) { return N < P ? P - 1 : P; }, Document);
}

void TFontList::MoveBack(const std::function<int32_t(int32_t)>& NewPos, ThtDocument* Document) {
    // All starts move before any are compared, since the loop below looks at the next run's new
    // start. NewPos must keep the order of the runs, or the searches by position fail.
    for (TFontObjBase* Item : FItems) static_cast<TFontObj*>(Item)->Pos = NewPos(static_cast<TFontObj*>(Item)->Pos);
    // A run followed by one at the same start is empty now and goes. Its
    // tab stop moves on within its link; freeing the run takes a stop of
    // another link out of the tab order.
    size_t Kept = 0;
    // Packs the kept runs in place; Kept never passes I, so no unread entry is overwritten. The
    // last run stays even when it covers no text.
    for (size_t I = 0; I < FItems.size(); ++I) {
        auto* Run = static_cast<TFontObj*>(FItems[I]);
        auto* Next = I + 1 < FItems.size() ? static_cast<TFontObj*>(FItems[I + 1]) : nullptr;
        if (!Next || Next->Pos != Run->Pos) {
            FItems[Kept++] = Run;
            continue;
        }
        // The link list does not own its runs and would be left with a pointer to a deleted one.
        if (Document) Document->LinkList.Remove(Run);
        if (Run->TabControl && Run->UrlTarget().ID == Next->UrlTarget().ID && !Next->TabControl) {
            // Once moved, the control is no longer Run's, so Run's destructor leaves its tab order
            // entry alone.
            Next->TabControl = std::move(Run->TabControl);
            Next->TabControl->SetLink(Next);
        }
        if (OwnsObjects()) delete Run;
    }
    FItems.resize(Kept);
}
