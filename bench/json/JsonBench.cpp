// Parse and write throughput of the JSON facade and of RapidJSON on the same
// generated documents, in MB/s of UTF-8 text, and their ratio. The facade
// reads UTF-8 the way the program does (decoded to String, then
// CreateJsObject with date recognition) and writes compact text encoded
// back to UTF-8.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "json/Facade.h"

namespace {

// Deeply nested objects: chains of 200 levels, each level with a few members.
std::string Nested(size_t Size) {
    std::string Text = "{";
    for (int Chain = 0; Text.size() < Size; ++Chain) {
        if (Chain) Text += ",";
        Text += "\"chain" + std::to_string(Chain) + "\":";
        for (int Level = 0; Level < 200; ++Level)
            Text += "{\"id\":" + std::to_string(Level) + ",\"name\":\"level\",\"ratio\":0.5,\"child\":";
        Text += "null";
        Text += std::string(200, '}');
    }
    return Text + "}";
}

// A long array of small records.
std::string Records(size_t Size) {
    std::string Text = "[";
    for (int I = 0; Text.size() < Size; ++I) {
        if (I) Text += ",";
        Text += "{\"id\":" + std::to_string(I) + ",\"name\":\"item " + std::to_string(I) +
                "\",\"price\":" + std::to_string(I % 1000) + ".25,\"tags\":[\"a\",\"b\"],\"ok\":true}";
    }
    return Text + "]";
}

// Long strings full of escapes.
std::string Escaped(size_t Size) {
    const std::string Piece = "line \\\"quoted\\\" C:\\\\path\\ttab\\n\\u00e9t\\u00e9 \\u4e2d\\u6587 plain text ";
    std::string Text = "[";
    while (Text.size() < Size) {
        if (Text.size() > 1) Text += ",";
        Text += "\"";
        for (int I = 0; I < 40; ++I) Text += Piece;
        Text += "\"";
    }
    return Text + "]";
}

// The best of a few runs, in seconds.
double Best(const std::function<void()>& Run) {
    double Result = 1e9;
    for (int I = 0; I < 5; ++I) {
        const auto Start = std::chrono::steady_clock::now();
        Run();
        Result = std::min(Result, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Result;
}

volatile size_t Sink;  // keeps results alive

}  // namespace

int main() {
    const size_t Size = 4 << 20;
    const struct {
        const char* Name;
        std::string Text;
    } Documents[] = {
        {"nested objects", Nested(Size)}, {"small records", Records(Size)}, {"escaped strings", Escaped(Size)}};

    std::printf("%-16s %6s | %-27s | %-27s\n", "document", "MB", "parse MB/s facade/rapidjson",
                "write MB/s facade/rapidjson");
    for (const auto& D : Documents) {
        const double MB = static_cast<double>(D.Text.size()) / (1 << 20);
        const auto Facade = CreateJsObject(UTF8Decode(D.Text));
        rapidjson::Document Peer;
        if (Peer.Parse(D.Text.c_str()).HasParseError()) return std::printf("rapidjson refused %s\n", D.Name), 1;
        // The facade's text must be JSON that the peer reads.
        if (rapidjson::Document().Parse(UTF8Encode(Facade->AsJSON()).c_str()).HasParseError())
            return std::printf("the facade's text of %s is no JSON\n", D.Name), 1;

        const double OurParse = Best([&] { Sink = CreateJsObject(UTF8Decode(D.Text))->DataType(); });
        const double PeerParse = Best([&] {
            rapidjson::Document Doc;
            Doc.Parse(D.Text.c_str());
            Sink = Doc.IsObject();
        });
        const double OurWrite = Best([&] { Sink = UTF8Encode(Facade->AsJSON()).size(); });
        const double PeerWrite = Best([&] {
            rapidjson::StringBuffer Buffer;
            rapidjson::Writer<rapidjson::StringBuffer> Writer(Buffer);
            Peer.Accept(Writer);
            Sink = Buffer.GetSize();
        });
        std::printf("%-16s %6.1f | %7.1f / %7.1f = %6.3f | %7.1f / %7.1f = %6.3f\n", D.Name, MB, MB / OurParse,
                    MB / PeerParse, PeerParse / OurParse, MB / OurWrite, MB / PeerWrite, PeerWrite / OurWrite);
    }
    return 0;
}
