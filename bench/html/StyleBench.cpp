// Reading a style sheet against litehtml's sheet parser on the same text,
// and the cascade of one element on a deep stack. Both readers' results
// are checked alike before any figure is printed: every rule once, with
// its colour, and the descendant rules as such.
#include <litehtml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/html/ProcessorTime.h"
#include "html/css/StyleSheets.h"
#include "html/input/Attributes.h"

namespace {

constexpr int32_t RuleCount = 2000;
constexpr int32_t Runs = 7;

class TBenchStyleList : public TStyleList {
protected:
    void NoteHoverRule(bool) override {}
};

// Rule I's colour names I.
std::string ColourOf(int32_t I) {
    char Text[8];
    std::snprintf(Text, sizeof Text, "#%06x", I);
    return Text;
}

// 2,000 rules of a page's kinds, a third of them descendant selectors,
// each with its own colour and a few declarations, shorthands among them.
std::string MakeSheet() {
    static const char* const Declarations[] = {"margin: 2px 4px", "font-family: Arial, serif",
                                               "background: url(a.png) repeat-x", "border: 1px solid",
                                               "font: bold 11px Verdana"};
    std::string Sheet;
    for (int32_t I = 0; I < RuleCount; ++I) {
        const std::string N = std::to_string(I);
        switch (I % 3) {
        case 0: Sheet += "div.c" + N; break;
        case 1: Sheet += "ul.l" + N + " li a"; break;
        default: Sheet += "h2#i" + N; break;
        }
        Sheet += " { color: " + ColourOf(I) + "; " + Declarations[I % 5] + " }\n";
    }
    return Sheet;
}

// The best processor time of Runs runs of Body, each after Prepare (not
// timed).
template <class P, class B>
double BestOf(P Prepare, B Body) {
    double Best = 1e9;
    for (int32_t Run = 0; Run < Runs; ++Run) {
        Prepare();
        Best = std::min(Best, ProcessorSeconds(Body));
    }
    return Best;
}

// What a reader made of the sheet: the rule numbers its colours name, and
// how many rules were descendant selectors.
struct TResult {
    std::multiset<int32_t> Rules;
    int32_t Descendants = 0;
};

bool Expected(const TResult& R, const char* Who) {
    std::multiset<int32_t> All;
    for (int32_t I = 0; I < RuleCount; ++I) All.insert(I);
    if (R.Rules == All && R.Descendants == (RuleCount + 1) / 3) return true;
    std::fprintf(stderr, "%s: %zu rules, %d descendant: not the sheet's\n", Who, R.Rules.size(), R.Descendants);
    return false;
}

// ---- Ours -------------------------------------------------------------------------------

void Initialize(TStyleList& List) {
    List.SetPixelsPerInch(96);
    List.Initialize(L"Times New Roman", L"Courier New", 12, 0, 0xFF0000, 0x800080, 0x0000FF, true, 1252, 1, 8, 10);
}

void ReadSheet(TStyleList& List, const String& Text) {
    TBuffer Buffer(Text, L"bench.css", 1200);
    THtmlStyleTagParser Parser(false);
    Char Stop;
    Parser.DoStyle(&List, Stop, &Buffer, String(), String(), false);
}

// The entries of List that the default sheet does not have.
TResult ResultOf(const TStyleList& List) {
    TBenchStyleList Defaults;
    Initialize(Defaults);
    TResult R;
    for (int32_t I = 0; I < List.Count(); ++I) {
        int32_t Default;
        if (Defaults.Find(List[I], Default)) continue;
        const Variant& C = List.Entry(I)->Value(Color);
        const auto Colour = VarIsInteger(C) ? static_cast<int32_t>(C.AsInt64()) : -1;  // 0x00BBGGRR
        R.Rules.insert((Colour & 0xFF) << 16 | (Colour & 0xFF00) | (Colour >> 16 & 0xFF));
        if (List[I].find(L' ') != String::npos) ++R.Descendants;
    }
    return R;
}

// ---- litehtml -----------------------------------------------------------------------------

// litehtml keeps each rule's declarations as text until it applies the
// rule; here they are read into a style each, as it does then.
struct TLitehtmlSheet {
    litehtml::css Css;
    std::vector<litehtml::style> Styles;
};

void ReadWithLitehtml(const std::string& Text, TLitehtmlSheet& Sheet) {
    Sheet.Css.parse_stylesheet(Text.c_str(), "", nullptr, nullptr);
    Sheet.Styles.reserve(Sheet.Css.selectors().size());
    for (const auto& Selector : Sheet.Css.selectors()) {
        Sheet.Styles.emplace_back();
        Sheet.Styles.back().add(Selector->m_style.c_str(), "", nullptr);
    }
}

TResult ResultOf(const TLitehtmlSheet& Sheet) {
    TResult R;
    for (size_t I = 0; I < Sheet.Styles.size(); ++I) {
        const char* Colour = Sheet.Styles[I].get_property("color");
        R.Rules.insert(Colour && Colour[0] == '#' ? static_cast<int32_t>(std::strtol(Colour + 1, nullptr, 16)) : -1);
        if (Sheet.Css.selectors()[I]->m_left) ++R.Descendants;
    }
    return R;
}

// ---- The cascade ---------------------------------------------------------------------------

// Nanoseconds per Combine of an element with two classes and an id at
// depth 20, the stack made of the sheet's own kinds of element.
double CombineNanoseconds(const String& Text) {
    TBenchStyleList List;
    Initialize(List);
    ReadSheet(List, Text);
    TPropStack Stack;
    auto Defaults = std::make_unique<TProperties>(&Stack, false, 96);
    Defaults->CopyDefault(*List.DefProp());
    Stack.Add(std::move(Defaults));
    std::vector<std::unique_ptr<TAttributeList>> Attributes;
    const auto AttributesOf = [&](const String& Class, const String& ID) {
        auto A = std::make_unique<TAttributeList>();
        A->Add(std::make_unique<TAttribute>(ClassSy, 0, L"class", Class, 1252));
        A->Add(std::make_unique<TAttribute>(IDSy, 0, L"id", ID, 1252));
        Attributes.push_back(std::move(A));
        return Attributes.back().get();
    };
    const auto Push = [&](TElemSymb Sym, const String& Tag, const TAttributeList* A, bool Combine) {
        auto Prop = std::make_unique<TProperties>(&Stack, false, 96);
        Prop->Inherit(Tag, *Stack.Last());
        TProperties& Element = *Prop;
        Stack.Add(std::move(Prop));
        if (Combine) Element.Combine(&List, Sym, Tag, String(), nullptr, A, Stack.Count() - 2);
    };
    static const struct {
        TElemSymb Sym;
        const wchar_t* Tag;
    } Kinds[] = {{DivSy, L"div"}, {ULSy, L"ul"}, {LISy, L"li"}, {ASy, L"a"}};
    for (int32_t Depth = 1; Depth < 20; ++Depth) {
        const auto& K = Kinds[Depth % 4];
        Push(K.Sym, K.Tag, AttributesOf(L"c" + IntToStr(Depth * 3) + L" l" + IntToStr(Depth * 3 + 1), L"i7"), true);
    }
    const TAttributeList* Last = AttributesOf(L"c30 l31", L"i38");
    constexpr int32_t Elements = 20000;
    const auto Loop = [&](bool Combine) {
        return BestOf([] {},
                      [&] {
                          for (int32_t I = 0; I < Elements; ++I) {
                              Push(ASy, L"a", Last, Combine);
                              Stack.Delete(Stack.Count() - 1);
                          }
                      });
    };
    return (Loop(true) - Loop(false)) / Elements * 1e9;
}

}  // namespace

int main() {
    const std::string Sheet = MakeSheet();
    const String Text(Sheet.begin(), Sheet.end());

    std::unique_ptr<TBenchStyleList> List;
    const double OursTime = BestOf(
        [&] {
            List = std::make_unique<TBenchStyleList>();
            Initialize(*List);
        },
        [&] { ReadSheet(*List, Text); });
    std::unique_ptr<litehtml::css> Selectors;
    const double SelectorsTime = BestOf([&] { Selectors = std::make_unique<litehtml::css>(); },
                                        [&] { Selectors->parse_stylesheet(Sheet.c_str(), "", nullptr, nullptr); });
    std::unique_ptr<TLitehtmlSheet> Peer;
    const double PeerTime = BestOf([&] { Peer = std::make_unique<TLitehtmlSheet>(); },
                                   [&] { ReadWithLitehtml(Sheet, *Peer); });
    // The last run of each is checked: every rule once with its colour.
    if (!Expected(ResultOf(*List), "DoStyle") || !Expected(ResultOf(*Peer), "litehtml")) return 1;
    if (Selectors->selectors().size() != Peer->Css.selectors().size()) return 1;

    const double KB = static_cast<double>(Sheet.size()) / 1024;
    std::printf("sheet: %.1f KB, %d rules, %d descendant; both readers give every rule its colour\n", KB, RuleCount,
                (RuleCount + 1) / 3);
    std::printf("%-44s %8s %8s %6s\n", "reader", "ms", "MB/s", "ratio");
    const auto Line = [&](const char* Name, double Time) {
        std::printf("%-44s %8.2f %8.1f %6.2f\n", Name, Time * 1e3, KB / 1024 / Time, Time / OursTime);
    };
    Line("DoStyle (rules and declarations)", OursTime);
    Line("litehtml parse_stylesheet (selectors)", SelectorsTime);
    Line("litehtml parse_stylesheet + style::add", PeerTime);
    std::printf("ratio: the reader's time over DoStyle's (above 1: DoStyle is faster)\n");
    std::printf("Combine at depth 20: %.0f ns per element\n", CombineNanoseconds(Text));
    return 0;
}
