// The string tree's text: asking it of the application, handing edited text
// back, hints, incremental search, the caption chunk of the tree stream and
// re-selecting nodes by their text.
#include "vtree/StringTree.h"

#include <atomic>

#include "vtree/ClipBoard.h"
#include "vtree/EditLink.h"
#include "vtree/Export.h"

TCustomVirtualStringTree::TCustomVirtualStringTree(TComponent* AOwner)
    : TVTAncestorVcl(AOwner), FDefaultText(L"Node") {
    // Called for each tree, but only the first call in the process registers anything.
    RegisterStringTreeFormats();
    FInternalDataOffset = AllocateInternalDataArea(sizeof(int32_t));
}

TCustomVirtualStringTree::~TCustomVirtualStringTree() = default;

// TreeOptions() casts the options to TCustomStringTreeOptions without a check, so an override must
// create that class or one derived from it.
TTreeOptionsClass TCustomVirtualStringTree::OptionsClass() {
    return [](TBaseVirtualTree* AOwner) -> TCustomVirtualTreeOptions* { return new TCustomStringTreeOptions(AOwner); };
}

TTreeOptionsClass TVirtualStringTree::OptionsClass() {
    return [](TBaseVirtualTree* AOwner) -> TCustomVirtualTreeOptions* { return new TStringTreeOptions(AOwner); };
}

// ---- The clipboard ------------------------------------------------------------------

void TCustomVirtualStringTree::RegisterStringTreeFormats() {
    static std::atomic<int> Registered{0};
    // fetch_add returns the count before the addition, so the first caller sees 0 and goes on,
    // while later ones see 1 or more and leave.
    if (Registered.fetch_add(1) != 0) return;
    const TVirtualTreeClass StringTrees = IsTreeOf<TCustomVirtualStringTree>;
    CF_HTML = RegisterTreeClipboardFormat(L"HTML Format", StringTrees, 80);
    CF_VRTFNOOBJS = RegisterTreeClipboardFormat(L"Rich Text Format Without Objects", StringTrees, 84);
    CF_VRTF = RegisterTreeClipboardFormat(L"Rich Text Format", StringTrees, 85);
    CF_CSV = RegisterTreeClipboardFormat(L"CSV", StringTrees, 90);
    RegisterStandardTreeFormat(CF_TEXT, StringTrees, 100);
    RegisterStandardTreeFormat(CF_UNICODETEXT, StringTrees, 95);
}

HGLOBAL TCustomVirtualStringTree::ContentToClipboard(WORD Format, TVSTTextSourceType Source) {
    return RenderClipboardContent(this, Format, Source);
}

HRESULT TCustomVirtualStringTree::RenderOLEData(const FORMATETC& FormatEtcIn, STGMEDIUM& Medium, bool ForClipboard) {
    // The base class has the first chance at the format. Its failure code is kept and returned if
    // the string tree cannot render the format either.
    HRESULT Result = TVTAncestorVcl::RenderOLEData(FormatEtcIn, Medium, ForClipboard);
    if (SUCCEEDED(Result)) return Result;
    HGLOBAL Data;
    // An exception must not cross the COM boundary, so it becomes a failure code.
    try {
        Data = ContentToClipboard(FormatEtcIn.cfFormat, ForClipboard ? tstCutCopySet : tstSelected);
    } catch (...) {
        return E_FAIL;
    }
    if (!Data) return Result;
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = Data;
    // Without a release object, the receiver of the medium owns the global memory and frees it
    // through ReleaseStgMedium.
    Medium.pUnkForRelease = nullptr;
    return S_OK;
}

// ---- Text -----------------------------------------------------------------------------

String TCustomVirtualStringTree::GetText(PVirtualNode Node, TColumnIndex Column) {
    VTAssert(Node, L"Node must not be nil.");
    TVSTGetCellTextEventArgs E(Node, Column);
    // Set before the query, so that a handler that leaves CellText alone, or no handler, yields
    // the default text.
    E.CellText = FDefaultText;
    QueryCellText(E);
    return E.CellText;
}

String TCustomVirtualStringTree::GetStaticText(PVirtualNode Node, TColumnIndex Column) {
    VTAssert(Node, L"Node must not be nil.");
    // Static text has no default and stays empty unless a handler fills it. The normal text is
    // queried along with it and dropped.
    TVSTGetCellTextEventArgs E(Node, Column);
    QueryCellText(E);
    return E.StaticText;
}

void TCustomVirtualStringTree::QueryCellText(TVSTGetCellTextEventArgs& E) {
    // Initialization comes first, so that the handlers are not asked about a node that has not
    // been set up. Asking for a text can therefore initialize a node.
    if (!E.Node->States.Contains(vsInitialized)) InitializeNode(E.Node);
    // OnGetCellText wins when both handlers are set, and answers both texts in one call. OnGetText
    // is called once per text, the second time only if static text is shown.
    if (OnGetCellText) {
        OnGetCellText(this, E);
    } else if (OnGetText) {
        OnGetText(this, E.Node, E.Column, ttNormal, E.CellText);
        if (TreeOptions()->StringOptions().Contains(toShowStaticText))
            OnGetText(this, E.Node, E.Column, ttStatic, E.StaticText);
    }
}

void TCustomVirtualStringTree::SetText(PVirtualNode Node, TColumnIndex Column, const String& Value) {
    CommitCellText(Node, Column, Value);
    InvalidateNode(Node);
}

void TCustomVirtualStringTree::CommitCellText(PVirtualNode Node, TColumnIndex Column, const String& Text) {
    // The tree keeps no copy of the text. Without this handler the new text is lost, and the next
    // query returns the old one.
    if (OnNewText) OnNewText(this, Node, Column, Text);
    if (FUpdateCount == 0) UpdateScrollBars(true);
}

void TCustomVirtualStringTree::SetDefaultText(const String& Value) {
    if (FDefaultText == Value) return;
    FDefaultText = Value;
    if (!ComponentState().Contains(csLoading)) Invalidate();
}

bool TCustomVirtualStringTree::DoGetCellIsEmpty(PVirtualNode Node, TColumnIndex Column) {
    // A cell counts as empty only if it has no text and the base class agrees, so the base class
    // can still claim a cell without text.
    return Text(Node, Column).empty() && TVTAncestorVcl::DoGetCellIsEmpty(Node, Column);
}

void TCustomVirtualStringTree::GetTextInfo(PVirtualNode Node, TColumnIndex Column, TFont* AFont, TRect& R,
                                           String& Text) {
    TVTAncestorVcl::GetTextInfo(Node, Column, AFont, R, Text);
    TCanvas* TreeCanvas = Canvas();
    TreeCanvas->Font()->Assign(AFont);
    // The flag is cleared and tracking started after the font was assigned, so that only a change
    // made during DoPaintText counts.
    FFontChanged = false;
    StartFontChangeTracking(TreeCanvas->Font());
    TFinally Stop([this] { StopFontChangeTracking(); });
    DoPaintText(Node, TreeCanvas, Column, ttNormal);
    int32_t TextHeight = FTextHeight;
    // The tree's own text height holds unless painting changed the font. Then the caller's font
    // takes the change and the height is measured anew.
    if (FFontChanged) {
        AFont->Assign(TreeCanvas->Font());
        TEXTMETRICW Metrics{};
        GetTextMetrics(TreeCanvas, Metrics);
        TextHeight = Metrics.tmHeight;
    }
    Text = this->Text(Node, Column);
    R = GetDisplayRect(Node, Column, true, !Node->States.Contains(vsMultiline));
    if (TreeOptions()->PaintOptions().Contains(toShowHorzGridLines)) --R.bottom;
    // Centres the text vertically: a height of 20 with text of 14 gives 3, taken off above and
    // below. Text taller than the cell makes Spare negative, so a height of 10 grows by 2 on each
    // side.
    const int32_t Spare = (R.bottom - R.top - TextHeight) / 2;
    R.top += Spare;
    R.bottom -= Spare;
}

IVTEditLink* TCustomVirtualStringTree::DoCreateEditor(PVirtualNode Node, TColumnIndex Column) {
    IVTEditLink* Result = TVTAncestorVcl::DoCreateEditor(Node, Column);
    return Result ? Result : new TStringEditLink;
}

// ---- Hints and search ---------------------------------------------------------------

String TCustomVirtualStringTree::DoGetHintText(PVirtualNode Node, TColumnIndex Column,
                                               TVTTooltipLineBreakStyle& LineBreakStyle) {
    String Result = TVTAncestorVcl::DoGetHintText(Node, Column, LineBreakStyle);
    if (OnGetHint) OnGetHint(this, Node, Column, LineBreakStyle, Result);
    return Result;
}

String TCustomVirtualStringTree::DoGetTooltipText(PVirtualNode Node, TColumnIndex Column,
                                                  TVTTooltipLineBreakStyle& LineBreakStyle) {
    // The core's tooltip is its hint; calling the core's hint directly keeps
    // OnGetHint from firing twice.
    String Result = TVTAncestorVcl::DoGetHintText(Node, Column, LineBreakStyle);
    // With a handler, the base class's hint is the starting value it may change. Without one, the
    // tooltip is the cell's full text.
    if (OnGetHint)
        OnGetHint(this, Node, Column, LineBreakStyle, Result);
    else
        Result = Text(Node, Column);
    return Result;
}

// Returns 0 for a match and 1 otherwise. The cell matches when it begins with Text, ignoring case:
// "ap" is compared with the first two characters of "Apple" and gives 0.
int32_t TCustomVirtualStringTree::DoIncrementalSearch(PVirtualNode Node, const String& Text) {
    if (OnIncrementalSearch) return TVTAncestorVcl::DoIncrementalSearch(Node, Text);
    const String CellText = this->Text(Node, FocusedColumn());
    // Without this test the comparison would read Length characters from a cell text that has
    // fewer.
    if (CellText.size() < Text.size()) return 1;
    const int Length = static_cast<int>(Text.size());
    const bool Match = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, CellText.c_str(), Length, Text.c_str(),
                                      Length) == CSTR_EQUAL;
    return Match ? 0 : 1;
}

// ---- Restoring the selection by text -------------------------------------------------

String TCustomVirtualStringTree::RestoreSelectionText(PVirtualNode Node) {
    String Text;
    // Calling an empty std::function throws, so each caller checks OnGetText first. The default
    // text is not used here: a handler that does not answer gives an empty string.
    OnGetText(this, Node, Header()->RestoreSelectionColumnIndex(), ttNormal, Text);
    return Text;
}

void TCustomVirtualStringTree::DoAddToSelection(PVirtualNode Node) {
    TVTAncestorVcl::DoAddToSelection(Node);
    if (!TreeOptions()->SelectionOptions().Contains(toRestoreSelection) || !OnGetText ||
        FStates.Contains(tsPreviouslySelectedLocked))
        return;
    if (!FPreviouslySelected) {
        FPreviouslySelected = std::make_unique<TStringList>();
        FPreviouslySelected->SetDuplicates(dupIgnore);
        FPreviouslySelected->SetCaseSensitive(false);
        // Find and the dropping of duplicates both depend on a sorted list.
        FPreviouslySelected->SetSorted(true);
    }
    // A single selected node means that a new selection has begun, so the remembered texts are
    // dropped. During a restore this would erase texts still waiting for their nodes, which is why
    // DoAddToSelection leaves earlier while the lock state is set.
    if (SelectedCount() == 1) FPreviouslySelected->Clear();
    FPreviouslySelected->Add(RestoreSelectionText(Node));
}

void TCustomVirtualStringTree::RemoveFromSelection(PVirtualNode Node) {
    TVTAncestorVcl::RemoveFromSelection(Node);
    // If the node is still selected after the base class's call, its text must stay remembered.
    if (!FPreviouslySelected || Node->States.Contains(vsSelected)) return;
    if (SelectedCount() == 0) {
        FPreviouslySelected->Clear();
        return;
    }
    if (!OnGetText) return;
    int32_t Index;
    if (FPreviouslySelected->Find(RestoreSelectionText(Node), Index)) FPreviouslySelected->Delete(Index);
}

PVirtualNode TCustomVirtualStringTree::AddChild(PVirtualNode Parent, void* UserData) {
    PVirtualNode Node = TVTAncestorVcl::AddChild(Parent, UserData);
    int32_t Index;
    // The handler is asked for the new node's text before AddChild returns, so it must cope with a
    // node whose data the caller has not yet completed.
    if (!FPreviouslySelected || !OnGetText || !FPreviouslySelected->Find(RestoreSelectionText(Node), Index))
        return Node;
    DoStateChange({tsPreviouslySelectedLocked});
    {
        // Lifts the lock at the end of this block, even if selecting the node throws, so that
        // later selections are remembered again.
        TFinally Unlock([this] { DoStateChange({}, {tsPreviouslySelectedLocked}); });
        SetSelected(Node, true);
    }
    SetFullyVisible(GetFirstSelected(), true);
    return Node;
}

// ---- The caption chunk of the tree stream --------------------------------------------

void TCustomVirtualStringTree::WriteChunks(TStream* Stream, PVirtualNode Node) {
    TVTAncestorVcl::WriteChunks(Stream, Node);
    // Uninitialized nodes are skipped because asking for their text would initialize them in the
    // middle of saving.
    if (!TreeOptions()->StringOptions().Contains(toSaveCaptions) || Node == FRoot ||
        !Node->States.Contains(vsInitialized))
        return;
    const String Caption = Text(Node, Header()->MainColumn());
    if (Caption.empty()) return;
    // The chunk's type, then its size in bytes without these two numbers: the caption "Node" has 4
    // characters and a size of 8.
    const int32_t Header[2] = {CaptionChunk, static_cast<int32_t>(Caption.size() * sizeof(wchar_t))};
    Stream->WriteBuffer(Header, sizeof(Header));
    Stream->WriteBuffer(Caption.data(), Header[1]);
}

bool TCustomVirtualStringTree::ReadChunk(TStream* Stream, int32_t Version, PVirtualNode Node, int32_t ChunkType,
                                         int32_t ChunkSize) {
    if (ChunkType != CaptionChunk) return TVTAncestorVcl::ReadChunk(Stream, Version, Node, ChunkType, ChunkSize);
    // A size the stream cannot hold is corrupt data, not a text to allocate.
    if (ChunkSize < 0 || ChunkSize > Stream->Size() - Stream->Position()) ShowError(StreamTooShortError);
    // Rounds down to whole characters: a size of 7 gives 3 characters, so 6 bytes are read and the
    // seek below skips the last one.
    String Caption(static_cast<size_t>(ChunkSize) / sizeof(wchar_t), L'\0');
    Stream->ReadBuffer(Caption.data(), static_cast<int32_t>(Caption.size() * sizeof(wchar_t)));
    // An odd size leaves a byte that belongs to no character.
    Stream->Seek(ChunkSize % static_cast<int32_t>(sizeof(wchar_t)), soCurrent);
    // The caption goes to the application through OnNewText, as an edited text does.
    SetText(Node, Header()->MainColumn(), Caption);
    return true;
}
