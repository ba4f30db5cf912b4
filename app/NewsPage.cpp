#include "NewsPage.h"

#include <algorithm>
#include <functional>
#include <thread>

#include "DM.h"
#include "MainWindow.h"
#include "Startup.h"
#include "html/viewer/HtmlViewer.h"

String NewsAddress = L"http://www.norvane.app/update/News-Norvane.html";
const wchar_t* const NewsFileName = L"News-Norvane.html";

namespace {

constexpr int32_t NewsTimeout = 30000;

bool StartsWithText(const String& S, const String& Prefix) {
    return S.size() >= Prefix.size() && SameText(S.substr(0, Prefix.size()), Prefix);
}

bool StartsWithAnyOf(const String& S, std::initializer_list<const wchar_t*> Prefixes) {
    for (const wchar_t* Prefix : Prefixes)
        if (StartsWithText(S, Prefix)) return true;
    return false;
}

}  // namespace

std::shared_ptr<TNewsDownload> TNewsDownload::Start(HWND Window, const String& URL) {
    auto Download = std::make_shared<TNewsDownload>(Window);
    Download->FClient.SetConnectionTimeout(NewsTimeout);
    Download->FClient.SetResponseTimeout(NewsTimeout);
    Download->FClient.SetMaxContentLength(MaxNewsPageSize);
    std::thread([Download, URL] { Download->Run(URL); }).detach();
    return Download;
}

// Every failure only leaves the download unsucceeded: the news is not worth
// a message.
void TNewsDownload::Run(const String& URL) {
    try {
        TMemoryStream Content;
        if (FClient.Get(URL, &Content) == 200) {
            FBody.assign(static_cast<const char*>(Content.Memory()), static_cast<size_t>(Content.Size()));
            FSucceeded = true;
        }
    } catch (...) {
        FSucceeded = false;
    }
    if (!FClient.Cancelled()) PostMessageW(FWindow, WM_NEWS_DOWNLOADED, 0, 0);
}

bool IsShellLink(const String& Target) { return StartsWithAnyOf(Target, {L"http://", L"https://", L"mailto:"}); }

bool IsEmbeddedSource(const String& Name) { return StartsWithAnyOf(Name, {L"data:", L"res:"}); }

// ---- The About page ----------------------------------------------------------

void TfMain::CreateAboutPage() {
    HtmlViewer = new THtmlViewer(this);
    HtmlViewer->SetName(L"HtmlViewer");
    HtmlViewer->SetParent(Panel_About);
    HtmlViewer->SetAlign(alClient);
    HtmlViewer->SetBorderStyle(htNone);
    HtmlViewer->SetDefBackground(clWhite);
    HtmlViewer->SetDefHotSpotColor(clHotLight);
    HtmlViewer->SetDefOverLinkColor(clHotLight);
    HtmlViewer->SetDefPreFontName(L"Arial");
    HtmlViewer->SetHistoryMaxCount(0);
    HtmlViewer->SetNoSelect(false);
    HtmlViewer->OnHotSpotClick = [this](TObject* Sender, const String& SRC, bool& Handled) {
        HtmlViewerHotSpotClick(Sender, SRC, Handled);
    };
    HtmlViewer->OnFilenameExpanded = [this](TObject* Sender, String& Filename) {
        HtmlViewerFilenameExpanded(Sender, Filename);
    };
}

namespace {

// The bytes of a news file that can be shown: one that can be read and holds
// more than blanks; false for any other, missing or not.
bool ReadShowableNewsFile(const String& File, std::string& Page) {
    if (!FileExists(File)) return false;
    try {
        TFileStream Stream(File, fmOpenRead | fmShareDenyWrite);
        Page.resize(static_cast<size_t>(std::min<int64_t>(Stream.Size(), MaxNewsPageSize)));
        Page.resize(static_cast<size_t>(Stream.Read(Page.data(), static_cast<int32_t>(Page.size()))));
    } catch (const Exception&) {
        return false;
    }
    return Page.find_first_not_of(" \t\r\n") != std::string::npos;
}

}  // namespace

// A settings-folder copy that is empty or cannot be read (a blank page)
// gives way to the copy beside the program. The viewer keeps its scroll
// position over a reload of the same file, which suits the same page; a
// page that changed meanwhile opens at its top.
void TfMain::LoadNewsPage() {
    for (const String& Folder : {SettingsDir, ExeDir}) {
        const String File = Folder + NewsFileName;
        std::string Page;
        if (!ReadShowableNewsFile(File, Page)) continue;
        const size_t Shown = std::hash<std::string>{}(Page) ^ std::hash<String>{}(File);
        if (Shown != FNewsShown) HtmlViewer->Clear();
        FNewsShown = Shown;
        HtmlViewer->LoadFromFile(File, HTMLType);
        return;
    }
}

// The page comes from the web: a name it gives must not reach the files of
// this computer or its network.
void TfMain::HtmlViewerFilenameExpanded(TObject*, String& Filename) {
    if (!IsEmbeddedSource(Filename)) Filename.clear();
}

void TfMain::HtmlViewerHotSpotClick(TObject*, const String& SRC, bool& Handled) {
    if (!SRC.empty() && SRC[0] == L'#') return;
    Handled = true;
    if (IsShellLink(SRC)) ShellLauncher().Execute(FindWindowW(L"ProgMan", nullptr), L"", SRC, L"");
}

void TfMain::L_WebSiteClick(TObject* Sender) {
    ShellLauncher().Execute(FindWindowW(L"ProgMan", nullptr), L"open", static_cast<TControl*>(Sender)->Hint(), L"");
}

void TfMain::L_WebSiteMouseEnter(TObject* Sender) {
    TFont* Font = static_cast<TControl*>(Sender)->Font();
    Font->SetStyle(Font->Style() | TFontStyles{fsBold, fsUnderline});
}

void TfMain::L_WebSiteMouseLeave(TObject* Sender) {
    TFont* Font = static_cast<TControl*>(Sender)->Font();
    Font->SetStyle(Font->Style() - TFontStyles{fsBold, fsUnderline});
}

// ---- The news download ----------------------------------------------------------

void TfMain::TimerUpdateTimer(TObject*) {
    TimerUpdate->SetEnabled(false);
    DownloadNewsPage();
}

void TfMain::DownloadNewsPage() {
    if (!FNewsDownload) FNewsDownload = TNewsDownload::Start(Handle(), NewsAddress);
}

void TfMain::WMNewsDownloaded(TMessage&) {
    const std::shared_ptr<TNewsDownload> Download = std::move(FNewsDownload);
    if (!Download || !Download->Succeeded()) return;
    try {
        WriteFileAtomically(SettingsDir + NewsFileName, Download->Body());
    } catch (const Exception&) {
        // The older file stays; the news is not worth a message.
    }
}
