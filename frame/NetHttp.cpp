/*
 * Fetches a URL over WinHTTP with blocking calls. Get opens session, connection and request in
 * turn, passing each through Keep, which stores it where CloseHandles can find it. Cancel, on
 * another thread, closes the stored handles, which makes a waiting call in Get fail. FLock guards
 * the handle slots and the atomic FCancelled tells a cancelled request from a failed one; it is
 * not reset, so a cancelled client stays so.
 */
#include "NetHttp.h"

namespace {

constexpr DWORD ReadChunk = 16384;

}  // namespace

THTTPClient::~THTTPClient() { CloseHandles(); }

void THTTPClient::Cancel() {
    // Set before the handles are closed: a handle that Get opens just afterwards is then caught by
    // Keep, and a call that fails from the closing is reported as cancelled.
    FCancelled = true;
    CloseHandles();
}

void THTTPClient::CloseHandles() {
    const std::lock_guard<std::mutex> Guard(FLock);
    // Children go before their parents. Clearing the slot under the lock keeps the other thread
    // from closing the same handle again.
    for (HINTERNET* Slot : {&FRequest, &FConnection, &FSession}) {
        if (*Slot) WinHttpCloseHandle(*Slot);
        *Slot = nullptr;
    }
}

HINTERNET THTTPClient::Keep(HINTERNET& Slot, HINTERNET Handle, const wchar_t* Step) {
    // Read first, since taking the lock or closing a handle could overwrite the thread's last
    // error.
    const DWORD Error = GetLastError();
    const std::lock_guard<std::mutex> Guard(FLock);
    if (FCancelled) {
        // This handle is in no slot yet, so Cancel could not have closed it.
        if (Handle) WinHttpCloseHandle(Handle);
        throw ENetHTTPClientException(L"The request was cancelled");
    }
    if (!Handle) throw ENetHTTPClientException(Format(L"%s failed (%d)", Step, static_cast<int32_t>(Error)));
    Slot = Handle;
    return Handle;
}

int32_t THTTPClient::Get(const String& URL, TStream* Content) {
    // A call that fails after Cancel closed its handle says so rather than
    // naming the closed handle.
    auto Check = [this](BOOL Succeeded, const wchar_t* Step) {
        if (Succeeded) return;
        const DWORD Error = GetLastError();
        if (FCancelled) throw ENetHTTPClientException(L"The request was cancelled");
        throw ENetHTTPClientException(Format(L"%s failed (%d)", Step, static_cast<int32_t>(Error)));
    };
    URL_COMPONENTS Parts = {};
    Parts.dwStructSize = sizeof(Parts);
    // A length of -1 with a null pointer asks for pointers into URL rather than copies. They are
    // not terminated, hence the strings built from pointer and length below.
    Parts.dwHostNameLength = Parts.dwUrlPathLength = Parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    Check(WinHttpCrackUrl(URL.c_str(), 0, 0, &Parts), L"WinHttpCrackUrl");
    const String Host(Parts.lpszHostName, Parts.dwHostNameLength);
    // The query is split off as extra info and has to be put back: "/a" and "?b=1" make "/a?b=1".
    const String Path = String(Parts.lpszUrlPath, Parts.dwUrlPathLength) +
                        String(Parts.lpszExtraInfo, Parts.dwExtraInfoLength);

    // Stands before the first handle is opened, so a failure at a later step also closes those
    // already made.
    const TFinally Close([this] { CloseHandles(); });
    HINTERNET Session = Keep(FSession,
                             WinHttpOpen(L"Norvane", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                         WINHTTP_NO_PROXY_BYPASS, 0),
                             L"WinHttpOpen");
    Check(WinHttpSetTimeouts(Session, FConnectionTimeout, FConnectionTimeout, FResponseTimeout, FResponseTimeout),
          L"WinHttpSetTimeouts");
    HINTERNET Connection = Keep(FConnection, WinHttpConnect(Session, Host.c_str(), Parts.nPort, 0), L"WinHttpConnect");
    HINTERNET Request =
        Keep(FRequest,
             WinHttpOpenRequest(Connection, L"GET", Path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                WINHTTP_DEFAULT_ACCEPT_TYPES,
                                Parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0),
             L"WinHttpOpenRequest");
    // The wait for the answer's head has a time-out of its own.
    DWORD ResponseTimeout = static_cast<DWORD>(FResponseTimeout);
    Check(WinHttpSetOption(Request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &ResponseTimeout, sizeof(ResponseTimeout)),
          L"WinHttpSetOption");
    Check(WinHttpSendRequest(Request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0),
          L"WinHttpSendRequest");
    Check(WinHttpReceiveResponse(Request, nullptr), L"WinHttpReceiveResponse");
    DWORD Status = 0, Size = sizeof(Status);
    // The number flag yields a DWORD instead of text. The value is not judged: a 404 is returned
    // like a 200, with its body in Content.
    Check(WinHttpQueryHeaders(Request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &Status, &Size, WINHTTP_NO_HEADER_INDEX),
          L"WinHttpQueryHeaders");

    Byte Buffer[ReadChunk];
    int64_t Total = 0;
    for (;;) {
        DWORD Read = 0;
        Check(WinHttpReadData(Request, Buffer, ReadChunk, &Read), L"WinHttpReadData");
        if (Read == 0) break;
        Total += Read;
        // Tested before writing, so Content does not grow past the limit, but it keeps the earlier
        // chunks. With a limit of 20000 and two full reads of 16384, the second makes 32768 and
        // throws with 16384 bytes written.
        if (Total > FMaxContentLength)
            throw ENetHTTPClientException(L"The answer is longer than " + IntToStr(FMaxContentLength) + L" bytes");
        Content->WriteBuffer(Buffer, Read);
    }
    // A connection closed early ends the body as if it were whole.
    DWORD Length = 0;
    Size = sizeof(Length);
    // An answer without a Content-Length makes the query fail, and the comparison is then skipped.
    if (WinHttpQueryHeaders(Request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &Length, &Size, WINHTTP_NO_HEADER_INDEX) &&
        Total != Length)
        throw ENetHTTPClientException(L"The answer ended after " + IntToStr(Total) + L" of " +
                                      IntToStr(static_cast<int64_t>(Length)) + L" bytes");
    return static_cast<int32_t>(Status);
}
