// Loading documents into the viewer: files, strings, program resources and
// "source:" addresses down to the parse and layout of one buffer;
// re-parsing and reloading; what the parser asks of the viewer while it
// reads (linked style sheets, META, progress).
#include <algorithm>

#include "frame/Forms.h"
#include "html/css/Fonts.h"
#include "html/input/HtmlBuffer.h"
#include "html/input/UrlConn.h"
#include "html/viewer/HtmlViewer.h"

namespace {

// The share of the progress that the parse stands for; layout has the rest.
constexpr int32_t ParseProgressShare = 75;
// A string's buffer holds its UTF-16 units as they are.
constexpr int32_t Utf16CodePage = 1200;

// Runs Body, then Finally, also when Body raises (the exception goes on).
template <class TBody, class TFinally>
void TryFinally(TBody&& Body, TFinally&& Finally) {
    try {
        Body();
    } catch (...) {
        Finally();
        throw;
    }
    // This call stands outside the try, so a Finally that itself raises on the normal path is not
    // caught above and run a second time.
    Finally();
}

// Shows the viewer's load cursor on the screen for its lifetime, unless
// that cursor is crDefault.
class TLoadCursorScope {
public:
    // The old cursor is read before the new one is set. With crDefault nothing is set, and the
    // destructor then leaves the screen alone too.
    explicit TLoadCursorScope(TCursor LoadCursor) : FOld(Screen->Cursor()), FShown(LoadCursor != crDefault) {
        if (FShown) Screen->SetCursor(LoadCursor);
    }
    ~TLoadCursorScope() {
        if (FShown) Screen->SetCursor(FOld);
    }
    // A copy would put the old cursor back twice, the first time while the load is still running.
    TLoadCursorScope(const TLoadCursorScope&) = delete;
    TLoadCursorScope& operator=(const TLoadCursorScope&) = delete;

private:
    TCursor FOld;
    bool FShown;
};

// These types go to the parser as they are. LoadStream wraps the content of every other type in a
// page with one image.
bool IsTextType(ThtDocType DocType) { return DocType == HTMLType || DocType == TextType || DocType == XHtmlType; }

}  // namespace

// ---- Entry points ----------------------------------------------------------------------

void THtmlViewer::LoadFromFile(const String& FileName, ThtDocType DocType) {
    // A load asked for while another one runs is dropped without an error; the entry points below
    // do the same. A handler called during a load therefore can't start a second one.
    if (InProcessing() || FileName.empty()) return;
    LoadWithHistory([&] { OpenFileDocument(FileName, DocType); });
}

void THtmlViewer::LoadFromResource(HINSTANCE Instance, const String& ResourceName, ThtDocType DocType) {
    if (InProcessing() || ResourceName.empty()) return;
    LoadWithHistory([&] { OpenResourceDocument(Instance, ResourceName, DocType); });
}

// Everything that describes the old document is taken before Open runs, because the load
// overwrites these fields and the form contents. If Open raises, the exception passes by
// BumpHistory and no entry is made.
void THtmlViewer::LoadWithHistory(const std::function<void()>& Open) {
    const String OldFile = FCurrentFile, OldTitle = FTitle;
    const int32_t OldPosition = Position();
    const ThtDocType OldType = FCurrentFileType;
    std::unique_ptr<TFormData> OldFormData = FormData();
    Open();
    // FCurrentFile holds the name without its fragment, so going from a.htm to a.htm#part2
    // compares equal and adds no history entry. The same file loaded as another type does add one.
    if (OldFile != FCurrentFile || OldType != FCurrentFileType)
        BumpHistory(OldFile, OldTitle, OldPosition, std::move(OldFormData), OldType);
}

// This goes straight to LoadDocument and makes no history entry. Reference becomes the current
// file name; if it is empty, Reload has nothing to go back to and returns at once.
void THtmlViewer::LoadFromString(const String& S, const String& Reference, ThtDocType DocType) {
    if (InProcessing()) return;
    LoadDocument(std::make_unique<TBuffer>(S, Reference, Utf16CodePage), Reference, DocType);
}

// The scheme picks the loader: "source" carries the document text in the address itself, "res"
// names a resource of the running program, and anything else is treated as a file name.
void THtmlViewer::LoadByUrl(const String& FileName, ThtDocType DocType) {
    String Scheme, Rest;
    SplitUrlScheme(FileName, Scheme, Rest);
    if (Scheme == L"source") {
        // Slashes before the text are dropped: a Rest of "//<p>Hi</p>" gives Start = 2 and loads
        // "<p>Hi</p>". A Rest that is empty or only slashes gives npos and loads an empty
        // document. OtherType has to become HTMLType here, as LoadDocument would otherwise parse
        // the markup as plain text.
        const size_t Start = Rest.find_first_not_of(L'/');
        LoadFromString(Start == String::npos ? String() : Rest.substr(Start), String(),
                       DocType == OtherType ? HTMLType : DocType);
    } else if (Scheme == L"res") {
        String Ext;
        LoadFromResource(GetModuleHandleW(nullptr), ResUrlToResourceName(FileName, Ext), DocType);
    } else {
        LoadFromFile(FileName, DocType);
    }
}

void THtmlViewer::OpenFileDocument(const String& FileName, ThtDocType DocType) {
    String File, Fragment;
    // The fragment is split off first, since the path is expanded and looked up on disk without
    // it. It then travels on behind the expanded name, and LoadDocument takes it off again to
    // scroll to it.
    SplitUrlFragment(FileName, File, Fragment);
    if (!File.empty()) File = ExpandFileName(File);
    if (!FileExists(File)) throw EhtLoadError(Format(L"Can't locate file '%s'.", File));
    // The stream lives only until this method returns, so the whole load has to be done with it by
    // then. Others may read the file meanwhile but not write it.
    TFileStream Stream(File, fmOpenRead | fmShareDenyWrite);
    LoadStream(File + Fragment, &Stream, DocType);
}

void THtmlViewer::OpenResourceDocument(HINSTANCE Instance, const String& ResourceName, ThtDocType DocType) {
    String Scheme, Rest;
    SplitUrlScheme(ResourceName, Scheme, Rest);
    const std::unique_ptr<TStream> Stream(ThtResourceConnection::CreateResourceStream(Instance, Rest, DocType));
    if (!Stream) throw EhtLoadError(Format(L"Can't locate resource '%s'.", ResourceName));
    LoadStream(Scheme.empty() ? L"res:///" + ResourceName : ResourceName, Stream.get(), DocType);
}

// The stream stays the caller's: it is read from its start and not freed here.
void THtmlViewer::LoadStream(const String& Name, TStream* Stream, ThtDocType DocType) {
    if (InProcessing() || !Stream) return;
    Stream->SetPosition(0);
    if (IsTextType(DocType)) {
        LoadDocument(std::make_unique<TBuffer>(Stream, Name), Name, DocType);
        return;
    }
    // Anything else is shown as a picture: a page of one image that the
    // image request answers with this stream.
    FImageStream = Stream;
    // The pointer is cleared also when the load raises, because the caller frees the stream soon
    // after. RequestImageStream would otherwise hand a dead stream to later image requests.
    TryFinally(
        [&] {
            LoadDocument(std::make_unique<TBuffer>(L"<img src=\"" + Name + L"\">", String(), Utf16CodePage), Name,
                         HTMLType);
        },
        [&] { FImageStream = nullptr; });
}

// ---- The load --------------------------------------------------------------------------

void THtmlViewer::LoadDocument(std::unique_ptr<TBuffer> Document, const String& DocName, ThtDocType DocType) {
    if (InProcessing()) return;
    String Name, Fragment;
    SplitUrlFragment(DocName, Name, Fragment);
    // Both parameter checks come before SwitchProcessing, so a refused call leaves the viewer's
    // state and its current document as they were.
    if (DocType == ImgType) throw EhtException(L"LoadDocument with DocType = 'ImgType' not supported.");
    if (!Document)
        throw EhtException(L"LoadDocument requires document to load. Parameter 'Document' must not be nil.");
    SwitchProcessing(true);
    // Kept to tell a new document from the same one loaded again, once FCurrentFile has been
    // overwritten below.
    const String OldName = FCurrentFile;
    TryFinally(
        [&] {
            const TLoadCursorScope Cursor(LoadCursor());
            ChangeViewerState(vsDontDraw, true);
            // HandleMeta sets the delay during the parse. Without this reset, a refresh asked for
            // by the previous document would be raised again for this one.
            FRefreshDelay = 0;
            FontCacheInstance().Clear();
            FSectionList->SetPixelsPerInch(PixelsPerInch());
            // The layout's progress starts from the parse's share, so layout reports within 75 to
            // 100. A layout without a parse starts from 0, see RelayoutAtPosition.
            FSectionList->ProgressStart = ParseProgressShare;
            htProgressInit();
            FSectionList->FUseQuirksMode = false;
            TryFinally(
                [&] {
                    // Only HTMLType can end up in quirks mode; XHTML and plain text keep the false
                    // set above. Detection uses a parser of its own, and the mode is settled
                    // before the real parse starts.
                    if (DocType == HTMLType) {
                        if (QuirksMode() == qmDetect)
                            FSectionList->FUseQuirksMode = THtmlParser(Document.get()).ShouldUseQuirksMode();
                        else if (QuirksMode() == qmQuirks)
                            FSectionList->FUseQuirksMode = true;
                    }
                    PrepareNewDocument();
                    // Caret and selection are offsets into the old document and mean nothing in
                    // the new one.
                    FCaretPos = 0;
                    Sel1 = -1;
                    if (OnSoundRequest) OnSoundRequest(this, String(), 0, true);
                    FDocument = std::move(Document);
                    FCurrentFile = Name;
                    FCurrentFileType = DocType;
                    if (OnParseBegin) {
                        // A handler that puts another source in place gives it
                        // to the viewer and keeps the one it took.
                        TBuffer* Source = FDocument.get();
                        OnParseBegin(this, Source);
                        if (Source != FDocument.get()) {
                            (void)FDocument.release();
                            FDocument.reset(Source);
                        }
                    }
                    if (DocType == HTMLType || DocType == XHtmlType)
                        DoParseHtml(DocType == XHtmlType);
                    else
                        DoParseText();
                    CheckVisitedLinks();
                    // A fragment that is found decides the position. Otherwise a document with
                    // another name, or with none, starts at the top left, while the same file
                    // loaded again stays where it was scrolled.
                    if (!PositionTo(Fragment) && (Name.empty() || Name != OldName)) {
                        VScrollTo(0);
                        FHScrollBar->SetPosition(0);
                    }
                },
                [&] {
                    FPaintPanel->Invalidate();
                    htProgressEnd();
                });
        },
        [&] {
            ChangeViewerState(vsDontDraw, false);
            SwitchProcessing(false);
        });
    // Resizing waits until processing is off, because WMSize only rearranges the bars while it is
    // on and does a full layout otherwise.
    UpdateSize();
    // This is raised last, when the viewer accepts loads again; a handler that loads FRefreshURL
    // any earlier would be turned away by the InProcessing checks.
    if (FRefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, FRefreshDelay, FRefreshURL);
}

void THtmlViewer::DoParseHtml(bool IsXHTML) {
    THtmlParser Parser(FDocument.get());
    Parser.SetIsXHTML(IsXHTML);
    Parser.ParseHtml(
        FSectionList.get(), OnInclude, OnSoundRequest,
        [this](TObject* Sender, const String& HttpEq, const String& Name, const String& Content) {
            HandleMeta(Sender, HttpEq, Name, Content);
        },
        OnLink,
        [this](TObject* Sender, const ThtMediaQuery& Query, bool& Matches) { MatchMediaQuery(Sender, Query, Matches); });
    FinishParsing(Parser.Title(), Parser.Base(), Parser.BaseTarget());
}

void THtmlViewer::DoParseText() {
    THtmlParser Parser(FDocument.get());
    Parser.ParseText(FSectionList.get());
    FinishParsing(Parser.Title(), Parser.Base(), Parser.BaseTarget());
}

void THtmlViewer::FinishParsing(const String& Title, const String& Base, const String& BaseTarget) {
    FTitle = Title;
    // A base address given in the document wins over the one set from outside.
    FBase = Base.empty() ? FBaseEx : Base;
    FBaseTarget = BaseTarget;
    if (OnParseEnd) OnParseEnd(this);
    // The flag is put back to its earlier value and not simply cleared: during LoadDocument it is
    // already on and has to stay on until that method ends.
    const bool WasDontDraw = FViewerState.Contains(vsDontDraw);
    ChangeViewerState(vsDontDraw, true);
    TryFinally(
        [&] {
            FSectionList->GetBackgroundImage();
            LayoutDocument();
        },
        [&] { ChangeViewerState(vsDontDraw, WasDontDraw); });
}

// ---- Loading again ---------------------------------------------------------------------

void THtmlViewer::Reload() {
    if (FCurrentFile.empty()) return;
    // The load can scroll elsewhere, so the position is taken before and set again after it.
    const int32_t OldPosition = Position();
    LoadByUrl(FCurrentFile, FCurrentFileType);
    SetPosition(OldPosition);
}

void THtmlViewer::Reformat() {
    RelayoutAtPosition();
    Update();
    // Setting the mouse where it is makes the system send a move, which
    // sets the cursor's shape for what is under it now.
    POINT Mouse;
    if (GetCursorPos(&Mouse)) SetCursorPos(Mouse.x, Mouse.y);
}

// Position names a section and an offset within it rather than a pixel row. After a layout at
// another width the same section is therefore on top again, although its pixel position has
// changed.
void THtmlViewer::RelayoutAtPosition() {
    if (InProcessing()) return;
    SwitchProcessing(true);
    TryFinally(
        [&] {
            const int32_t OldPosition = Position();
            FSectionList->ProgressStart = 0;
            htProgressInit();
            LayoutDocument();
            SetPosition(OldPosition);
        },
        [&] {
            htProgressEnd();
            SwitchProcessing(false);
        });
}

// Carries out a pending re-parse, and costs nothing if none is pending. rtmRetext parses the
// current document's own text again; the other mode takes FText. The load resets scroll position,
// caret and selection, so all three are saved before it and restored after it.
void THtmlViewer::Retext() {
    if (FMustRetext == rtmNone) return;
    const int32_t OldPosition = Position(), OldCaret = CaretPos(), OldLength = SelLength();
    LoadFromString(FMustRetext == rtmRetext ? Text() : FText);
    FMustRetext = rtmNone;
    SetPosition(OldPosition);
    SetSelStart(OldCaret);
    SetSelLength(OldLength);
}

String THtmlViewer::Text() const {
    if (!FDocument) return FText;
    // Starting at the BOM's length leaves the byte order mark out of the text.
    return FDocument->GetString(static_cast<int32_t>(FDocument->BomLength()), FDocument->Size());
}

void THtmlViewer::SetText(const String& Value) {
    if (Value == FText) return;
    FText = Value;
    Retext(rtmNewText);
}

int32_t THtmlViewer::DocumentCodePage() const { return FDocument ? FDocument->CodePage() : CodePage(); }

void THtmlViewer::SetViewImages(bool Value) {
    if (InProcessing() || Value == FSectionList->ShowImages) return;
    const TLoadCursorScope Cursor(LoadCursor());
    SwitchProcessing(true);
    TryFinally(
        [&] {
            FSectionList->ShowImages = Value;
            // The return leaves only the body, and the processing flag is still switched off. With
            // nothing loaded the setting is just kept for the next document.
            if (FSectionList->Count() == 0) return;
            FSectionList->GetBackgroundImage();
            const int32_t OldPosition = Position();
            LayoutDocument();
            SetPosition(OldPosition);
            Invalidate();
        },
        [&] { SwitchProcessing(false); });
}

// ---- What the parser asks --------------------------------------------------------------

void THtmlViewer::htStreamRequest(String& Url, TStream*& Stream, String& PathOfUrl) {
    PathOfUrl.clear();
    if (!OnhtStreamRequest) {
        OpenLocalStream(Url, Stream, PathOfUrl);
        return;
    }
    if (FSectionList->OnExpandName) {
        // OnExpandName writes its result into Url, so its input has to be a separate copy.
        const String Src = Url;
        FSectionList->OnExpandName(this, Src, Url);
        PathOfUrl = UrlDirectoryOf(Url);
        OnhtStreamRequest(this, Url, Stream);
        return;
    }
    OnhtStreamRequest(this, Url, Stream);
    if (!Stream) OpenLocalStream(Url, Stream, PathOfUrl);
}

void THtmlViewer::OpenLocalStream(String& Url, TStream*& Stream, String& PathOfUrl) {
    Url = HtmlExpandFilename(Url);
    String Scheme, Rest;
    SplitUrlScheme(Url, Scheme, Rest);
    std::unique_ptr<TStream> Local;
    if (Scheme != L"res") {
        PathOfUrl = ExtractFilePath(Url);
        if (FileExists(Url)) Local = std::make_unique<TFileStream>(Url, fmOpenRead | fmShareDenyWrite);
    } else {
        String Ext;
        const String Name = ResUrlToResourceName(Url, Ext);
        Local.reset(ThtResourceConnection::CreateResourceStream(GetModuleHandleW(nullptr), Name,
                                                                DocTypeOfExtension(Ext)));
    }
    // When nothing is found, Stream is left untouched, but Url stays expanded and PathOfUrl is
    // already filled in for a file.
    if (!Local) return;
    Stream = Local.get();
    // FObjects owns the stream from here on and the caller only borrows the pointer, until
    // htStreamRequested takes it out of the list.
    FObjects.push_back(std::move(Local));
}

void THtmlViewer::htStreamRequested(const String& Url, TStream* Stream) {
    // A stream the viewer opened is done with once its sheet is read: a
    // file kept open would stay locked against writing.
    std::unique_ptr<TStream> Ended;
    const auto Own = std::find_if(FObjects.begin(), FObjects.end(), [&](const auto& S) { return S.get() == Stream; });
    if (Own != FObjects.end()) {
        Ended = std::move(*Own);
        FObjects.erase(Own);
    }
    if (!OnhtStreamRequested) return;
    TStream* Handed = Stream;
    OnhtStreamRequested(this, Url, Handed);
}

void THtmlViewer::HandleMeta(TObject*, const String& HttpEq, const String& Name, const String& Content) {
    if (OnMeta) OnMeta(this, HttpEq, Name, Content);
    // The refresh is only noted here. LoadDocument raises OnMetaRefresh once the load is over.
    if (!OnMetaRefresh || !SameText(HttpEq, L"refresh")) return;
    int32_t Delay;
    String Url;
    ParseMetaRefresh(Content, Delay, Url);
    if (Delay < 0) return;
    FRefreshURL = Url;
    FRefreshDelay = Delay;
}

// While a picture is being loaded as a page of its own, its stream answers the request and the
// image handler is not asked.
void THtmlViewer::RequestImageStream(TObject* Sender, const String& SRC, TStream*& Stream) {
    if (FImageStream)
        Stream = FImageStream;
    else if (OnImageRequest())
        OnImageRequest()(Sender, SRC, Stream);
}

void THtmlViewer::htProgressInit() {
    if (OnProgress) OnProgress(this, psStarting, 0);
}

void THtmlViewer::htProgress(int32_t Percent) {
    if (OnProgress) OnProgress(this, psRunning, Percent);
}

void THtmlViewer::htProgressEnd() {
    if (OnProgress) OnProgress(this, psEnding, 100);
}
