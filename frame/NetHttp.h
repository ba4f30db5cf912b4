// An HTTP client over WinHTTP: plain GET requests with time-outs, a bound on
// the body and cancelling from another thread.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

#include "Classes.h"

NORVANE_EXCEPTION(ENetHTTPClientException, Exception);

class THTTPClient : public TObject {
public:
    THTTPClient() = default;
    ~THTTPClient() override;
    THTTPClient(const THTTPClient&) = delete;
    THTTPClient& operator=(const THTTPClient&) = delete;

    // In milliseconds: to resolve the host and connect, and to send the
    // request and wait for each part of the answer.
    int32_t ConnectionTimeout() const { return FConnectionTimeout; }
    void SetConnectionTimeout(int32_t Value) { FConnectionTimeout = Value; }
    int32_t ResponseTimeout() const { return FResponseTimeout; }
    void SetResponseTimeout(int32_t Value) { FResponseTimeout = Value; }
    // The most body bytes an answer may carry.
    int64_t MaxContentLength() const { return FMaxContentLength; }
    void SetMaxContentLength(int64_t Value) { FMaxContentLength = Value; }

    // Sends a GET for URL (http or https) without extra headers and writes
    // the answer's body into Content; returns the status code, whatever it
    // is. ENetHTTPClientException when the request fails, times out, is
    // cancelled or the body runs past MaxContentLength.
    int32_t Get(const String& URL, TStream* Content);
    // From any thread: ends a running Get and refuses the later ones.
    void Cancel();
    bool Cancelled() const { return FCancelled; }

private:
    // The request's handles, closed once whoever comes first: the Get that
    // made them or Cancel.
    void CloseHandles();
    // The handle Get works on, or ENetHTTPClientException after Cancel.
    HINTERNET Keep(HINTERNET& Slot, HINTERNET Handle, const wchar_t* Step);

    int32_t FConnectionTimeout = 60000;
    int32_t FResponseTimeout = 60000;
    int64_t FMaxContentLength = std::numeric_limits<int64_t>::max();
    std::atomic<bool> FCancelled = false;
    std::mutex FLock;
    HINTERNET FSession = nullptr;
    HINTERNET FConnection = nullptr;
    HINTERNET FRequest = nullptr;
};
