// The news page: its download on a worker thread, and what the About page's
// viewer may open.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "frame/NetHttp.h"

// The address the news page is fetched from; tests point it elsewhere.
extern String NewsAddress;
// The news file's name, in the settings folder or beside the executable.
extern const wchar_t* const NewsFileName;
// A longer answer is not the news page.
constexpr int64_t MaxNewsPageSize = 1024 * 1024;
// Posted to the window once a download is over, whatever its outcome.
constexpr UINT WM_NEWS_DOWNLOADED = WM_APP + 2;

// One GET of the news address on a thread of its own, bounded by WinHTTP's
// time-outs. The thread holds the download as long as it runs, so the
// window may let it go (after Cancel) without waiting for it.
class TNewsDownload {
public:
    // Starts the download; WM_NEWS_DOWNLOADED goes to Window when it ends,
    // unless it was cancelled.
    static std::shared_ptr<TNewsDownload> Start(HWND Window, const String& URL);
    void Cancel() { FClient.Cancel(); }
    // Once over: whether the answer is the news page (status 200, within
    // the bound), and its bytes.
    bool Succeeded() const { return FSucceeded; }
    const std::string& Body() const { return FBody; }

    explicit TNewsDownload(HWND Window) : FWindow(Window) {}

private:
    void Run(const String& URL);

    HWND FWindow;
    THTTPClient FClient;
    bool FSucceeded = false;
    std::string FBody;
};

// The links of the news page the shell may open: web pages and mail.
bool IsShellLink(const String& Target);
// The names of the page's pictures, style sheets and frames that may be
// opened: those carried in the page or the program, no file of any folder.
bool IsEmbeddedSource(const String& Name);
