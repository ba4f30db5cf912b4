// The HTTP client against a server on the loopback address: answers of any
// status, the bound on the body, failures, time-outs and cancelling.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "frame/NetHttp.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/WinePath.h"

namespace {

// Each test scripts what a local server answers, runs Get against it and checks the status, the
// bytes received or the text of the error. Requests that may hang run on a second thread under a
// time limit, so a client that fails to stop gives a failed check first. ErrorOf turns an
// exception into text, and this constant has to match what it gives when nothing was thrown.
const String NoError = L"(no error)";

std::string BytesOf(TMemoryStream& Stream) {
    // The size is passed along, so zero bytes inside a body are kept and compared too.
    return std::string(static_cast<const char*>(Stream.Memory()), static_cast<size_t>(Stream.Size()));
}

// Runs Get on another thread; the seconds it took, or -1 when it still runs
// after Limit seconds (then the client is cancelled and waited for).
double SecondsOfGet(THTTPClient& Client, const String& Url, int Limit, String& Error,
                    const std::function<void()>& Meanwhile = {}) {
    TMemoryStream Content;
    const auto Start = std::chrono::steady_clock::now();
    auto Done = std::async(std::launch::async, [&] { Error = ErrorOf([&] { Client.Get(Url, &Content); }); });
    if (Meanwhile) Meanwhile();
    if (Done.wait_for(std::chrono::seconds(Limit)) != std::future_status::ready) {
        // Returning destroys Done, and the future of std::async waits there for its thread.
        // Content was declared before it and so outlives the request that writes to it; Error,
        // too, is complete when the caller reads it.
        Client.Cancel();
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

}  // namespace

TEST(THTTPClientTest, AnswersOfEveryStatusAreReadWhole) {
    // The first body holds UTF-8, a line end and a zero byte, so any conversion or cut at the zero
    // would show. The error statuses must come back as results, not as exceptions.
    const struct {
        int Status;
        std::string Body;
    } Cases[] = {
        {200, std::string("<p>News \xC3\xA9t\xC3\xA9</p>\r\n") + '\0' + "tail"},
        {404, "<h1>Not Found</h1>"},
        {500, ""},
        {403, "forbidden"},
    };
    for (const auto& Case : Cases) {
        TLoopbackHttpServer Server(TLoopbackHttpServer::Answer(Case.Status, Case.Body));
        THTTPClient Client;
        TMemoryStream Content;
        EXPECT_EQ(Client.Get(Server.Url(L"/update/News-Norvane.html?x=1"), &Content), Case.Status);
        EXPECT_EQ(BytesOf(Content), Case.Body) << Case.Status;
    }
}

TEST(THTTPClientTest, ABodyBeyondTheBoundFails) {
    const struct {
        size_t Size;
        bool Fits;
    } Cases[] = {{0, true}, {1000, true}, {1001, false}, {100000, false}};
    for (const auto& Case : Cases) {
        TLoopbackHttpServer Server(TLoopbackHttpServer::Answer(200, std::string(Case.Size, 'n')));
        THTTPClient Client;
        Client.SetMaxContentLength(1000);
        TMemoryStream Content;
        const String Error = ErrorOf([&] { Client.Get(Server.Url(L"/"), &Content); });
        EXPECT_EQ(Error == NoError, Case.Fits) << Case.Size << " " << Error;
        if (Case.Fits) {
            EXPECT_EQ(Content.Size(), static_cast<int64_t>(Case.Size));
        }
    }
}

TEST(THTTPClientTest, AnAnswerCutShortFails) {
    // Promises 100 bytes but sends the 4 of "half", the two numbers the message must name.
    TLoopbackHttpServer Server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nhalf");
    THTTPClient Client;
    TMemoryStream Content;
    EXPECT_EQ(ErrorOf([&] { Client.Get(Server.Url(L"/"), &Content); }), L"The answer ended after 4 of 100 bytes");
}

TEST(THTTPClientTest, AClosedPortAndABadAddressFail) {
    String Closed;
    {
        // The server ends with this block, so its address stays well formed while nothing listens
        // there any more.
        TLoopbackHttpServer Gone("");
        Closed = Gone.Url(L"/");
    }
    for (const String& Url : {Closed, String(L"not an address")}) {
        THTTPClient Client;
        TMemoryStream Content;
        EXPECT_NE(ErrorOf([&] { Client.Get(Url, &Content); }), NoError) << Url;
    }
}

TEST(THTTPClientTest, ASilentServerTimesOut) {
    TLoopbackHttpServer Server("");
    THTTPClient Client;
    Client.SetResponseTimeout(300);
    String Error;
    const double Seconds = SecondsOfGet(Client, Server.Url(L"/"), 20, Error);
    ASSERT_GE(Seconds, 0) << "the time-out did not end the request";
    EXPECT_NE(Error, NoError);
    EXPECT_EQ(Server.Requests(), 1);
}

TEST(THTTPClientTest, CancelEndsAWaitingRequest) {
    TLoopbackHttpServer Server("");
    THTTPClient Client;
    // Long enough to tell the two endings apart: a cancelled request returns well within 2
    // seconds, one that waits for its time-out takes about 3.
    Client.SetResponseTimeout(3000);
    String Error;
    const double Seconds = SecondsOfGet(Client, Server.Url(L"/"), 10, Error, [&] {
        // Waits up to 5 seconds (500 times 10 ms) for the request to arrive, so that Cancel meets
        // a client already waiting for its answer.
        for (int Wait = 0; Wait < 500 && Server.Requests() == 0; ++Wait) Sleep(10);
        Client.Cancel();
    });
    ASSERT_EQ(Server.Requests(), 1);
    EXPECT_EQ(Error, L"The request was cancelled");
    if (Seconds >= 2 && RunningUnderWine())
        GTEST_SKIP() << "WinHttpCloseHandle does not end a waiting WinHttpReceiveResponse under Wine (the time-out does)";
    EXPECT_GE(Seconds, 0);
    EXPECT_LT(Seconds, 2) << "the cancelled request waited for its time-out";
}

TEST(THTTPClientTest, ACancelledClientSendsNothing) {
    TLoopbackHttpServer Server(TLoopbackHttpServer::Answer(200, "news"));
    THTTPClient Client;
    // Cancelling before any request must hold for the Get that follows, which fails without
    // reaching the server.
    Client.Cancel();
    TMemoryStream Content;
    EXPECT_EQ(ErrorOf([&] { Client.Get(Server.Url(L"/"), &Content); }), L"The request was cancelled");
    EXPECT_EQ(Server.Requests(), 0);
}
