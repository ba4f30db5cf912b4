// The viewer's navigation: jumps to named elements, the visited links and
// the history of documents and places.
#include "html/input/UrlConn.h"
#include "html/viewer/HtmlViewer.h"

// ---- Named elements and visited links --------------------------------------------------

bool THtmlViewer::PositionTo(const String& Dest) {
    // An empty name finds nothing and leaves the view where it is. UrlAction counts on that: a
    // link to the current file with no fragment then neither scrolls nor adds a history entry.
    if (Dest.empty()) return false;
    const String Name = Dest[0] == L'#' ? Dest.substr(1) : Dest;
    int32_t Index;
    // The name list is searched in upper case, while the visited link keeps the name as written.
    // "#Part2" is looked up as "PART2" but is remembered as the current file followed by "#Part2".
    if (!FNameList->Find(UpperCase(Name), Index)) return false;
    if (const TIDObject* Target = FNameList->GetIDObject(Index)) VScrollTo(Target->YPosition());
    FHScrollBar->SetPosition(0);
    AddVisitedLink(FCurrentFile + L"#" + Name);
    return true;
}

// A bare fragment is joined to the current file, because the visited list holds full names. "#top"
// in page.htm is thus compared as that file's own name plus "#top".
String THtmlViewer::ExpandedLinkUrl(const String& Url) {
    return !Url.empty() && Url[0] == L'#' ? FCurrentFile + Url : HtmlExpandFilename(Url);
}

void THtmlViewer::AddVisitedLink(const String& S) {
    // A viewer inside a frame set keeps no list of its own here, and a maximum of 0 switches the
    // list off.
    if (FFrameOwner || VisitedMaxCount() == 0) return;
    const int32_t Index = FVisited->IndexOf(S);
    // The list runs from newest to oldest. An entry already at the front needs no work, one
    // further down is taken out and put back in front, and only a new one makes the document's
    // links be searched for runs to mark.
    if (Index == 0) return;
    if (Index > 0) {
        FVisited->Delete(Index);
    } else {
        TLinkList& Links = FSectionList->LinkList;
        for (int32_t I = 0; I < Links.Count(); ++I)
            if (ExpandedLinkUrl(Links.GetFont(I)->URL()) == S) Links.GetFont(I)->SetVisited(true);
    }
    FVisited->Insert(0, S);
    while (FVisited->Count() > VisitedMaxCount()) FVisited->Delete(FVisited->Count() - 1);
}

// Marks the runs of the current document whose targets are already in the list, ignoring case. One
// match settles a run, so the inner loop stops there.
void THtmlViewer::CheckVisitedLinks() {
    if (VisitedMaxCount() == 0 || FVisited->Count() == 0) return;
    TLinkList& Links = FSectionList->LinkList;
    for (int32_t I = 0; I < Links.Count(); ++I) {
        TFontObj* Run = Links.GetFont(I);
        const String Url = ExpandedLinkUrl(Run->URL());
        for (int32_t J = 0; J < FVisited->Count(); ++J)
            if (SameText(Url, FVisited->Strings(J))) {
                Run->SetVisited(true);
                break;
            }
    }
}

void THtmlViewer::SetLinksVisited(bool Value) {
    TLinkList& Links = FSectionList->LinkList;
    for (int32_t I = 0; I < Links.Count(); ++I) Links.GetFont(I)->SetVisited(Value);
}

void THtmlViewer::SetVisitedMaxCount(int32_t Value) {
    Value = std::max(Value, 0);
    if (Value == VisitedMaxCount()) return;
    THtBase::SetVisitedMaxCount(Value);
    // The new maximum is stored by now, so a call made while no list exists still counts later.
    if (!FVisited) return;
    if (Value > 0) {
        while (FVisited->Count() > Value) FVisited->Delete(FVisited->Count() - 1);
        return;
    }
    // With a maximum of 0 AddVisitedLink and CheckVisitedLinks return at once, so the marks on the
    // runs have to be taken off here.
    FVisited->Clear();
    SetLinksVisited(false);
    Invalidate();
}

// ---- History ---------------------------------------------------------------------------

void THtmlViewer::BumpHistory(const String& OldFileName, const String& OldTitle, int32_t OldPos,
                              std::unique_ptr<TFormData> OldFormData, ThtDocType OldDocType) {
    // Called after the viewer has moved, with the old place passed in; the new place is read from
    // the viewer itself. A move that ends at the same file, type and position adds nothing.
    const bool Same = OldFileName == FCurrentFile;
    if (HistoryMaxCount() <= 0 || FCurrentFile.empty() ||
        (Same && OldDocType == FCurrentFileType && OldPos == Position()))
        return;
    if (ThvHistoryItem* Left = FHistory->GetItem(FHistory->Index()); Left && !OldFileName.empty()) {
        Left->Url = OldFileName;
        Left->Title = OldTitle;
        Left->Position = OldPos;
        Left->FileType = OldDocType;
        // Within one document the form controls are still live, so their values are saved only
        // when the document itself changes.
        if (!Same) Left->SetFormData(std::move(OldFormData));
        // The entries newer than the one left, from going back, are dropped.
        for (int32_t I = FHistory->Index() - 1; I >= 0; --I) FHistory->Delete(I);
    }
    // Index 0 is the newest entry. With D, C, B, A listed and B shown at index 2, D and C are
    // deleted, then the new place E goes in front, giving E, B, A.
    FHistory->SetIndex(0);
    auto Current = std::make_unique<ThvHistoryItem>();
    Current->Url = FCurrentFile;
    Current->Title = FTitle;
    Current->Position = Position();
    Current->FileType = FCurrentFileType;
    FHistory->Insert(0, std::move(Current));
    while (FHistory->Count() > HistoryMaxCount()) FHistory->Delete(HistoryMaxCount());
    if (OnHistoryChange) OnHistoryChange(this);
}

void THtmlViewer::SetHistoryIndex(int32_t Value) {
    const int32_t OldIndex = FHistory->Index();
    // Since newer entries come first, a larger Value goes back and a smaller one goes forward.
    if (InProcessing() || Value == OldIndex || Value < 0 || Value >= FHistory->Count()) return;
    if (!FCurrentFile.empty()) {
        ThvHistoryItem* Left = FHistory->GetItem(OldIndex);
        Left->Url = FCurrentFile;
        Left->Title = FTitle;
        Left->Position = Position();
        Left->FileType = FCurrentFileType;
        // Saving and restoring both ask FirstOfRun for the entry to use, so several places in one
        // document can share a single set of form values.
        FHistory->GetItem(FHistory->FirstOfRun(FCurrentFile, OldIndex))->SetFormData(FormData());
    }
    ThvHistoryItem* Item = FHistory->GetItem(Value);
    // Read before the document is opened, so nothing the load does to the entry can change where
    // the view ends up.
    const int32_t ItemPosition = Item->Position;
    FHistory->SetIndex(Value);
    // Another place in the document on show needs only the scroll below, not a load.
    if (Item->Url != FCurrentFile || Item->FileType != FCurrentFileType) {
        try {
            OpenHistoryItem(Item);
        } catch (...) {
            // The old document stays shown: so does its entry, or the next
            // load would write over the entry that failed.
            FHistory->SetIndex(OldIndex);
            throw;
        }
    }
    SetPosition(ItemPosition);
    // The values the user had entered come back once, then are forgotten.
    ThvHistoryItem* Saved = FHistory->GetItem(FHistory->FirstOfRun(Item->Url, Value));
    SetFormData(Saved->FormData());
    Saved->SetFormData(nullptr);
    if (OnHistoryChange) OnHistoryChange(this);
}

void THtmlViewer::OpenHistoryItem(ThvHistoryItem* Item) {
    bool Handled = false;
    // The application has the first say; the viewer opens the entry itself only if Handled is
    // still false.
    if (OnLoadHistoryItem) OnLoadHistoryItem(this, Item, Handled);
    if (Handled) return;
    String Scheme, Rest;
    SplitUrlScheme(Item->Url, Scheme, Rest);
    if (Scheme != L"res") {
        OpenFileDocument(Item->Url, Item->FileType);
    } else {
        String Ext;
        OpenResourceDocument(GetModuleHandleW(nullptr), ResUrlToResourceName(Item->Url, Ext), Item->FileType);
    }
}
