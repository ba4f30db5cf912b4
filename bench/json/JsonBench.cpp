// Parse and write throughput of the JSON facade on generated documents, in
// MB/s of UTF-8 text, and the time of each peer (nlohmann/json, JsonCpp and
// RapidJSON) on the same text over the facade's; the peak heap
// that a parse takes per byte of text; and, for the documents generated at
// 1 MB and at 10 MB, how the time grows with the text. The facade reads UTF-8
// the way the program does (decoded to String, then CreateJsObject with date
// recognition) and writes compact text in UTF-8 (JSONUTF8Text: the text of
// AsJSON, written as UTF-8 straight).
#include <malloc.h>
#include <json/json.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/Builder.h"
#include "json/Facade.h"
#include "json/Writer.h"

// ---- Heap accounting -------------------------------------------------------

namespace {

// Counted only while a parse is measured for its memory, so that the timed
// runs pay nothing for it. The benchmark runs on one thread.
bool Counting = false;
ptrdiff_t LiveBytes = 0;  // since counting began
ptrdiff_t PeakBytes = 0;

void Count(void* Block) {
    if (Counting) {
        LiveBytes += static_cast<ptrdiff_t>(malloc_usable_size(Block));
        PeakBytes = std::max(PeakBytes, LiveBytes);
    }
}

void* Allocate(size_t Size) {
    void* Block = std::malloc(Size ? Size : 1);
    if (!Block) throw std::bad_alloc();
    Count(Block);
    return Block;
}

void* AllocateAligned(size_t Size, std::align_val_t Align) {
    const auto Alignment = static_cast<size_t>(Align);
    void* Block = std::aligned_alloc(Alignment, (std::max<size_t>(Size, 1) + Alignment - 1) / Alignment * Alignment);
    if (!Block) throw std::bad_alloc();
    Count(Block);
    return Block;
}

void Release(void* Block) noexcept {
    if (Counting && Block) LiveBytes -= static_cast<ptrdiff_t>(malloc_usable_size(Block));
    std::free(Block);
}

}  // namespace

void* operator new(size_t Size) { return Allocate(Size); }
void* operator new[](size_t Size) { return Allocate(Size); }
void operator delete(void* Block) noexcept { Release(Block); }
void operator delete[](void* Block) noexcept { Release(Block); }
void operator delete(void* Block, size_t) noexcept { Release(Block); }
void operator delete[](void* Block, size_t) noexcept { Release(Block); }
void* operator new(size_t Size, std::align_val_t Align) { return AllocateAligned(Size, Align); }
void operator delete(void* Block, std::align_val_t) noexcept { Release(Block); }
void operator delete(void* Block, size_t, std::align_val_t) noexcept { Release(Block); }

namespace {

// ---- Documents -------------------------------------------------------------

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

// One object with very many members of about 100 bytes each.
std::string Members(size_t Size) {
    std::string Text = "{";
    for (int I = 0; Text.size() < Size; ++I) {
        if (I) Text += ",";
        Text += "\"Member" + std::to_string(I) + "\":\"" + std::string(80, 'a' + I % 26) + "\"";
    }
    return Text + "}";
}

// An array of strings of a date's length: dates, times and date-times, and
// as many that are not dates, some of them only nearly.
std::string DateLike(size_t Size) {
    const char* const Texts[] = {
        "2024-01-05T10:20:30.123", "Lorem ipsum dolor", "10:20:30", "order 2024-01-05", "2024-02-30",
        "Quick brown fox",         "2024-01-05",        "12345-678"};
    std::string Text = "[";
    for (int I = 0; Text.size() < Size; ++I) {
        if (I) Text += ",";
        Text += '"';
        Text += Texts[I % std::size(Texts)];
        Text += '"';
    }
    return Text + "]";
}

// The shape of a web service's answer: a page of nested user records with
// strings, numbers, Booleans, nulls and arrays, and the paging beside it.
std::string ApiAnswer(size_t Size) {
    std::string Text = "{\"status\":\"ok\",\"data\":[";
    int Count = 0;
    for (; Text.size() < Size; ++Count) {
        const std::string N = std::to_string(Count);
        if (Count) Text += ",";
        Text +=
            "{\"id\":" + N + ",\"uuid\":\"6f1c2a9e-" + N +
            "-4b1e-9d3c-a1b2c3d4e5f6\",\"active\":" + (Count % 3 ? "true" : "false") +
            ",\"balance\":" + std::to_string(Count * 7 % 10000) + ".75,\"score\":" + std::to_string(Count % 97) +
            ",\"name\":{\"first\":\"Ada\",\"last\":\"User " + N + "\"},\"email\":\"user" + N +
            "@example.org\",\"phone\":null,\"registered\":\"2023-0" + std::to_string(1 + Count % 9) + "-1" +
            std::to_string(Count % 10) +
            "T08:15:00\",\"tags\":[\"alpha\",\"beta\",\"gamma\"],\"friends\":[{\"id\":" + std::to_string(Count + 1) +
            ",\"name\":\"Friend\"},{\"id\":" + std::to_string(Count + 2) +
            ",\"name\":\"Other\"}],\"about\":\"Line one\\nline \\\"two\\\"\",\"location\":{\"lat\":" +
            std::to_string(Count % 90) + ".125,\"lng\":-" + std::to_string(Count % 180) + ".5}}";
    }
    return Text + "],\"paging\":{\"page\":1,\"total\":" + std::to_string(Count) + ",\"next\":null}}";
}

// ---- Measuring -------------------------------------------------------------

// The best of seven rounds of each run, in seconds. The runs take turns
// within every round, so that a change in the machine's load (which is
// shared with other work) reaches each of them alike.
template <size_t N>
void BestOfRounds(const std::function<void()> (&Runs)[N], double (&Seconds)[N]) {
    std::fill(std::begin(Seconds), std::end(Seconds), 1e9);
    for (int Round = 0; Round < 7; ++Round)
        for (size_t I = 0; I < N; ++I) {
            const auto Start = std::chrono::steady_clock::now();
            Runs[I]();
            Seconds[I] =
                std::min(Seconds[I], std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
        }
}

volatile size_t Sink;  // keeps results alive

// ---- Values read back -----------------------------------------------------

// A value tree in one form for every library, so that what each one read can
// be compared: null, Booleans, numbers as the double they stand for, strings
// as the facade reads them (by their UTF-8 bytes, or, when it takes them for
// a date, by the kind of date and its day count: "10:20:30" and the
// "10:20:30.000" it writes are the same time), arrays in order, objects with
// their members in the order of their names (nlohmann/json and JsonCpp keep
// them so).
class TValueText {
public:
    const std::string& Text() const { return FText; }

    void Null() { FText += 'n'; }
    void Boolean(bool Value) { FText += Value ? 't' : 'f'; }
    void Number(double Value) {
        char Digits[32];
        FText.append(Digits, static_cast<size_t>(std::snprintf(Digits, sizeof Digits, "#%.17g;", Value)));
    }
    // A peer's string: the facade's value of it.
    void PeerString(std::string_view UTF8);
    void FacadeString(const String& Value) { Bytes('s', UTF8Encode(Value)); }
    void Date(TDataType Kind, TDateTime Value) {
        FText += static_cast<char>('0' + Kind);
        Number(Value);
    }
    void Open(char Bracket) { FText += Bracket; }
    void Close(char Bracket) { FText += Bracket; }
    void Name(std::string_view UTF8) { Bytes(':', UTF8); }

private:
    void Bytes(char Kind, std::string_view UTF8) {
        FText += Kind;
        FText += std::to_string(UTF8.size());
        FText += '=';
        FText += UTF8;
    }

    std::string FText;
};

template <class TValue>
void PutMembers(TValueText& Out, std::vector<std::pair<std::string, const TValue*>>& Members);

void Put(TValueText& Out, const IJSONAncestor& Value) {
    switch (const TDataType Kind = Value.DataType()) {
    case dtObject: {
        const auto& Object = dynamic_cast<const IJSONObject&>(Value);
        std::vector<std::pair<std::string, const IJSONAncestor*>> Members;
        for (int32_t I = 0; I < Object.Count(); ++I) {
            const auto Pair = Object.Get(I);
            Members.emplace_back(UTF8Encode(Pair->GetName()), Pair->GetJSONValue().get());
        }
        PutMembers(Out, Members);
        break;
    }
    case dtArray: {
        const auto& Array = dynamic_cast<const IJSONArray&>(Value);
        Out.Open('[');
        for (int32_t I = 0; I < Array.Count(); ++I) Put(Out, *Array.Get(I));
        Out.Close(']');
        break;
    }
    case dtString: Out.FacadeString(dynamic_cast<const IJSONString&>(Value).Value()); break;
    case dtInteger: Out.Number(static_cast<double>(dynamic_cast<const IJSONInteger&>(Value).Value())); break;
    case dtFloat: Out.Number(dynamic_cast<const IJSONFloat&>(Value).Value()); break;
    case dtBoolean: Out.Boolean(dynamic_cast<const IJSONBoolean&>(Value).Value()); break;
    case dtDateTime:
    case dtDate:
    case dtTime: Out.Date(Kind, dynamic_cast<const IJSONValue<TDateTime>&>(Value).Value()); break;
    default: Out.Null(); break;
    }
}

void TValueText::PeerString(std::string_view UTF8) {
    const String Quoted = L"\"" + TJSONWriter::EscapeString(UTF8Decode(std::string(UTF8))) + L"\"";
    Put(*this, *TJsParser::ParseJSON(Quoted, true));
}

void Put(TValueText& Out, const rapidjson::Value& Value) {
    if (Value.IsObject()) {
        std::vector<std::pair<std::string, const rapidjson::Value*>> Members;
        for (const auto& Member : Value.GetObject())
            Members.emplace_back(std::string(Member.name.GetString(), Member.name.GetStringLength()), &Member.value);
        PutMembers(Out, Members);
    } else if (Value.IsArray()) {
        Out.Open('[');
        for (const auto& Item : Value.GetArray()) Put(Out, Item);
        Out.Close(']');
    } else if (Value.IsString()) {
        Out.PeerString({Value.GetString(), Value.GetStringLength()});
    } else if (Value.IsNumber()) {
        Out.Number(Value.GetDouble());
    } else if (Value.IsBool()) {
        Out.Boolean(Value.GetBool());
    } else {
        Out.Null();
    }
}

void Put(TValueText& Out, const nlohmann::json& Value) {
    if (Value.is_object()) {
        std::vector<std::pair<std::string, const nlohmann::json*>> Members;
        for (const auto& [Name, Member] : Value.items()) Members.emplace_back(Name, &Member);
        PutMembers(Out, Members);
    } else if (Value.is_array()) {
        Out.Open('[');
        for (const auto& Item : Value) Put(Out, Item);
        Out.Close(']');
    } else if (Value.is_string()) {
        Out.PeerString(Value.get_ref<const std::string&>());
    } else if (Value.is_number()) {
        Out.Number(Value.get<double>());
    } else if (Value.is_boolean()) {
        Out.Boolean(Value.get<bool>());
    } else {
        Out.Null();
    }
}

void Put(TValueText& Out, const Json::Value& Value) {
    if (Value.isObject()) {
        std::vector<std::pair<std::string, const Json::Value*>> Members;
        for (auto It = Value.begin(); It != Value.end(); ++It) Members.emplace_back(It.name(), &*It);
        PutMembers(Out, Members);
    } else if (Value.isArray()) {
        Out.Open('[');
        for (const auto& Item : Value) Put(Out, Item);
        Out.Close(']');
    } else if (Value.isString()) {
        const char *Begin, *End;
        Value.getString(&Begin, &End);
        Out.PeerString({Begin, static_cast<size_t>(End - Begin)});
    } else if (Value.isNumeric()) {
        Out.Number(Value.asDouble());
    } else if (Value.isBool()) {
        Out.Boolean(Value.asBool());
    } else {
        Out.Null();
    }
}

// In the order of their names.
template <class TValue>
void PutMembers(TValueText& Out, std::vector<std::pair<std::string, const TValue*>>& Members) {
    std::sort(Members.begin(), Members.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    Out.Open('{');
    for (const auto& [Name, Member] : Members) {
        Out.Name(Name);
        Put(Out, *Member);
    }
    Out.Close('}');
}

// ---- Peers ----------------------------------------------------------------

// A library measured beside the facade: it reads a text into its own tree
// (false when it refuses the text) and writes that tree back as compact text.
class TPeer {
public:
    virtual ~TPeer() = default;
    virtual const char* Name() const = 0;
    virtual bool Read(const std::string& Text) = 0;
    virtual std::string Written() const = 0;
    // The tree last read, in the common form.
    virtual void PutValue(TValueText& Out) const = 0;
};

class TRapidJSON : public TPeer {
public:
    const char* Name() const override { return "RapidJSON"; }
    bool Read(const std::string& Text) override { return !FDoc.Parse(Text.c_str()).HasParseError(); }
    std::string Written() const override {
        rapidjson::StringBuffer Buffer;
        rapidjson::Writer<rapidjson::StringBuffer> Writer(Buffer);
        FDoc.Accept(Writer);
        return {Buffer.GetString(), Buffer.GetSize()};
    }
    void PutValue(TValueText& Out) const override { Put(Out, FDoc); }

private:
    rapidjson::Document FDoc;
};

class TNlohmann : public TPeer {
public:
    const char* Name() const override { return "nlohmann"; }
    bool Read(const std::string& Text) override {
        FDoc = nlohmann::json::parse(Text, nullptr, false);
        return !FDoc.is_discarded();
    }
    std::string Written() const override { return FDoc.dump(); }
    void PutValue(TValueText& Out) const override { Put(Out, FDoc); }

private:
    nlohmann::json FDoc;
};

class TJsonCpp : public TPeer {
public:
    TJsonCpp() {
        FWriter["indentation"] = "";
        FReader.reset(Json::CharReaderBuilder().newCharReader());
    }
    const char* Name() const override { return "JsonCpp"; }
    bool Read(const std::string& Text) override {
        FDoc = Json::Value();
        return FReader->parse(Text.data(), Text.data() + Text.size(), &FDoc, nullptr);
    }
    std::string Written() const override { return Json::writeString(FWriter, FDoc); }
    void PutValue(TValueText& Out) const override { Put(Out, FDoc); }

private:
    Json::StreamWriterBuilder FWriter;
    std::unique_ptr<Json::CharReader> FReader;
    Json::Value FDoc;
};

// The value a facade made from text wraps: an object, or an array.
std::shared_ptr<IJSONAncestor> RootOf(const std::shared_ptr<IJsObject>& Facade) {
    if (std::shared_ptr<IJSONAncestor> Root = Facade->Self()) return Root;
    return Facade->AsArray()->Self();
}

// The facade's compact text in UTF-8, written as such.
std::string FacadeText(const std::shared_ptr<IJsObject>& Facade) {
    return JSONUTF8Text(*RootOf(Facade), false, false);
}

// What the facade reads from Text, in the common form; empty when it refuses
// the text.
std::string FacadeValue(const std::string& Text) {
    try {
        const auto Root = RootOf(CreateJsObject(UTF8Decode(Text)));
        TValueText Out;
        Put(Out, *Root);
        return Out.Text();
    } catch (const Exception&) {
        return "";
    }
}

constexpr size_t PeerCount = 3;

// Seconds, facade's first.
struct TTimes {
    double Parse[PeerCount + 1], Write[PeerCount + 1];
};

struct TResult {
    TTimes Times;
    double PeakPerByte, TreePerByte;  // heap bytes: the most while parsing, and the tree's
};

// Where two values in the common form part, with what follows there in each.
std::string FirstDifference(const std::string& Expected, const std::string& Read) {
    const size_t At = static_cast<size_t>(
        std::mismatch(Expected.begin(), Expected.begin() + static_cast<ptrdiff_t>(std::min(Expected.size(), Read.size())),
                      Read.begin())
            .first -
        Expected.begin());
    return " (from byte " + std::to_string(At) + ": " + Expected.substr(At, 40) + " against " + Read.substr(At, 40) +
           ")";
}

// The value of the document as the facade and each peer read it, and as each
// of them reads the text that each other one writes: the same everywhere,
// else who read what differently. The peers hold the document's tree.
std::string CompareValues(const std::string& Document, const std::string& Ours,
                          std::unique_ptr<TPeer> (&Peers)[PeerCount]) {
    std::string Texts[PeerCount + 1] = {Ours};
    for (size_t P = 0; P < PeerCount; ++P) Texts[P + 1] = Peers[P]->Written();
    auto NameOf = [&](size_t I) -> std::string { return I ? Peers[I - 1]->Name() : "facade"; };
    auto ValueRead = [&](size_t Reader, const std::string& Text) -> std::string {
        if (!Reader) return FacadeValue(Text);
        if (!Peers[Reader - 1]->Read(Text)) return "";
        TValueText Out;
        Peers[Reader - 1]->PutValue(Out);
        return Out.Text();
    };
    const std::string Expected = FacadeValue(Document);
    for (size_t Writer = 0; Writer <= PeerCount; ++Writer)
        for (size_t Reader = 0; Reader <= PeerCount; ++Reader) {
            if (Reader == Writer) continue;
            const std::string Read = ValueRead(Reader, Texts[Writer]);
            if (Read.empty()) return NameOf(Reader) + " refuses the text of " + NameOf(Writer);
            if (Read != Expected)
                return NameOf(Reader) + " reads another value from the text of " + NameOf(Writer) +
                       FirstDifference(Expected, Read);
        }
    return "";
}

// An empty text when it measured, else what went wrong.
std::string Measure(const std::string& Text, TResult& R) {
    const String Decoded = UTF8Decode(Text);
    LiveBytes = PeakBytes = 0;
    Counting = true;
    auto Facade = CreateJsObject(Decoded);
    Counting = false;
    R.PeakPerByte = static_cast<double>(PeakBytes) / static_cast<double>(Text.size());
    R.TreePerByte = static_cast<double>(LiveBytes) / static_cast<double>(Text.size());

    std::unique_ptr<TPeer> Peers[PeerCount] = {std::make_unique<TNlohmann>(), std::make_unique<TJsonCpp>(),
                                               std::make_unique<TRapidJSON>()};
    for (auto& Peer : Peers)
        if (!Peer->Read(Text)) return std::string(Peer->Name()) + " refuses the document";
    if (const std::string Failure = CompareValues(Text, FacadeText(Facade), Peers); !Failure.empty())
        return Failure;

    // The parses, then the writes, the facade's first.
    std::function<void()> Runs[2 * (PeerCount + 1)];
    Runs[0] = [&] { Sink = CreateJsObject(UTF8Decode(Text))->DataType(); };
    Runs[PeerCount + 1] = [&] { Sink = FacadeText(Facade).size(); };
    for (size_t P = 0; P < PeerCount; ++P) {
        TPeer& Peer = *Peers[P];
        Runs[P + 1] = [&Peer, &Text] { Sink = Peer.Read(Text); };
        Runs[PeerCount + 2 + P] = [&Peer] { Sink = Peer.Written().size(); };
    }
    double Seconds[std::size(Runs)];
    BestOfRounds(Runs, Seconds);
    std::copy_n(Seconds, PeerCount + 1, R.Times.Parse);
    std::copy_n(Seconds + PeerCount + 1, PeerCount + 1, R.Times.Write);
    return "";
}

// The facade's MB/s, then each peer's time over the facade's.
void PrintSide(double MB, const double (&Times)[PeerCount + 1]) {
    std::printf(" | %7.1f", MB / Times[0]);
    for (size_t P = 1; P <= PeerCount; ++P) std::printf(" %5.2f", Times[P] / Times[0]);
}

void Print(const char* Name, size_t Size, const TResult& R) {
    const double MB = static_cast<double>(Size) / (1 << 20);
    std::printf("%-16s %5.1f", Name, MB);
    PrintSide(MB, R.Times.Parse);
    PrintSide(MB, R.Times.Write);
    std::printf(" | %5.1f %5.1f\n", R.PeakPerByte, R.TreePerByte);
}

// The facade's and then each peer's 10 MB time over its 1 MB time, parse
// and write.
std::string GrowthLine(const char* Name, const TResult (&Results)[2]) {
    const TTimes &Small = Results[0].Times, &Large = Results[1].Times;
    double Parse[PeerCount + 1], Write[PeerCount + 1];
    for (size_t P = 0; P <= PeerCount; ++P) {
        Parse[P] = Large.Parse[P] / Small.Parse[P];
        Write[P] = Large.Write[P] / Small.Write[P];
    }
    char Line[160];
    std::snprintf(Line, sizeof Line, "%-22s | %6.1f %5.1f %5.1f %5.1f | %6.1f %5.1f %5.1f %5.1f\n", Name, Parse[0],
                  Parse[1], Parse[2], Parse[3], Write[0], Write[1], Write[2], Write[3]);
    return Line;
}

}  // namespace

// With an argument, only the documents whose name starts with it.
int main(int Argc, char** Argv) {
    const std::string Only = Argc > 1 ? Argv[1] : "";
    // Large blocks from the heap and kept there when freed, as small ones
    // are: otherwise every repetition over a 10 MB text maps fresh pages
    // (tens of megabytes, at a kernel fault each), which the 1 MB texts
    // never do, and the growth measured would be the kernel's.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    using TGenerator = std::string (*)(size_t);
    const struct {
        const char* Name;
        TGenerator Make;
        bool Scaled;  // measured at 1 MB and 10 MB, else at 4 MB
    } Documents[] = {{"nested objects", Nested, false},   {"small records", Records, false},
                     {"escaped strings", Escaped, false}, {"many members", Members, true},
                     {"date-like texts", DateLike, true}, {"api answer", ApiAnswer, true}};

    std::printf("%-16s %5s | %-25s | %-25s | %s\n", "", "", "parse: facade MB/s, peers'", "write: facade MB/s, peers'",
                "heap B/B");
    std::printf("%-16s %5s | %7s %5s %5s %5s | %7s %5s %5s %5s | %5s %5s\n", "document", "MB", "", "nloh", "jcpp",
                "rapid", "", "nloh", "jcpp", "rapid", "peak", "tree");
    std::string Growth;
    for (const auto& D : Documents) {
        if (std::string(D.Name).rfind(Only, 0) != 0) continue;
        const size_t Sizes[] = {D.Scaled ? size_t(1) << 20 : size_t(4) << 20, size_t(10) << 20};
        TResult Results[2];
        for (size_t I = 0; I < (D.Scaled ? 2u : 1u); ++I) {
            const std::string Text = D.Make(Sizes[I]);
            if (const std::string Failure = Measure(Text, Results[I]); !Failure.empty())
                return std::printf("%s: %s\n", D.Name, Failure.c_str()), 1;
            Print(D.Name, Text.size(), Results[I]);
        }
        if (D.Scaled) Growth += GrowthLine(D.Name, Results);
    }
    if (!Growth.empty())
        std::printf("\n%-22s | %-24s | %-24s\n%-22s | %6s %5s %5s %5s | %6s %5s %5s %5s\n%s", "10 MB time over 1 MB",
                    "parse", "write", "", "facade", "nloh", "jcpp", "rapid", "facade", "nloh", "jcpp", "rapid",
                    Growth.c_str());
    return 0;
}
