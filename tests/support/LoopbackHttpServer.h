// An HTTP server on 127.0.0.1, on a port of its own, for the tests of HTTP
// clients: it reads each request and sends one fixed answer, or holds the
// request unanswered until the client gives up or the server stops.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <string>
#include <thread>

#include "frame/SysUtils.h"

class TLoopbackHttpServer {
public:
    // An answer of Status with Body, told by its length.
    static std::string Answer(int Status, const std::string& Body) {
        return "HTTP/1.1 " + std::to_string(Status) + " Status\r\nContent-Type: text/html\r\nContent-Length: " +
               std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" + Body;
    }

    // Sends Reply to every request; an empty Reply holds them.
    explicit TLoopbackHttpServer(std::string Reply) : FReply(std::move(Reply)) {
        WSADATA Data;
        WSAStartup(MAKEWORD(2, 2), &Data);
        FListener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in Address = {};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int Length = sizeof(Address);
        bind(FListener, reinterpret_cast<sockaddr*>(&Address), Length);
        listen(FListener, 4);
        getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Length);
        FPort = ntohs(Address.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TLoopbackHttpServer() {
        FStopping = true;
        FThread.join();
        closesocket(FListener);
        WSACleanup();
    }
    TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
    TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

    String Url(const String& Path) const { return L"http://127.0.0.1:" + IntToStr(FPort) + Path; }
    // The requests read so far.
    int Requests() const { return FRequests; }
    // A held request's client closed its connection.
    bool HeldClientLeft() const { return FHeldClientLeft; }

private:
    // Waits up to a short while for Socket to be readable, so that the
    // thread notices a stop.
    bool Readable(SOCKET Socket) const {
        fd_set Set;
        FD_ZERO(&Set);
        FD_SET(Socket, &Set);
        timeval Wait = {0, 20000};
        return select(0, &Set, nullptr, nullptr, &Wait) > 0;
    }

    void Serve() {
        while (!FStopping) {
            if (!Readable(FListener)) continue;
            const SOCKET Client = accept(FListener, nullptr, nullptr);
            if (Client == INVALID_SOCKET) continue;
            Talk(Client);
            closesocket(Client);
        }
    }

    // Reads the request's head, then answers or holds.
    void Talk(SOCKET Client) {
        std::string Request;
        char Buffer[4096];
        while (!FStopping && Request.find("\r\n\r\n") == std::string::npos) {
            if (!Readable(Client)) continue;
            const int Read = recv(Client, Buffer, sizeof(Buffer), 0);
            if (Read <= 0) return;
            Request.append(Buffer, Read);
        }
        if (FStopping) return;
        ++FRequests;
        if (FReply.empty()) {
            while (!FStopping) {
                if (!Readable(Client)) continue;
                if (recv(Client, Buffer, sizeof(Buffer), 0) <= 0) {
                    FHeldClientLeft = true;
                    return;
                }
            }
            return;
        }
        for (size_t Sent = 0; Sent < FReply.size();) {
            const int Count = send(Client, FReply.data() + Sent, static_cast<int>(FReply.size() - Sent), 0);
            if (Count <= 0) return;  // the client stopped reading
            Sent += static_cast<size_t>(Count);
        }
        shutdown(Client, SD_SEND);
    }

    const std::string FReply;
    SOCKET FListener = INVALID_SOCKET;
    int FPort = 0;
    std::atomic<bool> FStopping = false;
    std::atomic<int> FRequests = 0;
    std::atomic<bool> FHeldClientLeft = false;
    std::thread FThread;
};
