// Reading HTML into a document tree against gumbo's and libxml2's HTML
// parsers, on the same UTF-8 documents in one run: a news page, a page of
// 1 MB, a table of 200 x 50 cells with spans, 10,000 misnested inline tags,
// a page of forms and a page of preformatted text and scripts. Ours
// decodes, tokenizes and parses into the document classes.
#include <gumbo.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "bench/html/BenchPage.h"
#include "bench/html/ProcessorTime.h"
#include "frame/SysUtils.h"
#include "html/layout/Document.h"
#include "html/layout/Tables.h"
#include "tests/html/RecordingViewer.h"

namespace {

constexpr int Rounds = 7;

const char* const Words[] = {"market", "report", "city", "council", "weather", "Zürich", "über", "the",
                             "of",     "and",    "a",    "news",    "today",   "said",   "—",    "€20"};

std::string Sentence(std::mt19937& Random, int Length) {
    std::string S;
    for (int I = 0; I < Length; ++I) {
        if (I) S += ' ';
        S += Words[Random() % std::size(Words)];
    }
    return S + ".";
}

// Headlines, teasers with links and images, a side bar of lists: Bytes of it.
std::string NewsPage(size_t Bytes) {
    std::mt19937 Random(2026);
    std::string Html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>News</title>"
        "<style>body{font-family:Arial} .teaser{margin:4px} h2 a{color:#036}</style></head><body>"
        "<div id=\"top\"><h1>Daily news</h1><ul class=\"nav\"><li><a href=\"/\">Home</a></li>"
        "<li><a href=\"/world\">World</a></li><li><a href=\"/sport\">Sport</a></li></ul></div>\n";
    for (int Item = 0; Html.size() < Bytes; ++Item) {
        Html += "<div class=\"teaser\"><h2><a href=\"/item/" + std::to_string(Item) + ".html\">" +
                Sentence(Random, 6) + "</a></h2>";
        Html += "<p><img src=\"/img/" + std::to_string(Item) + ".png\" width=80 height=60 alt=\"\">" +
                Sentence(Random, 30) + " <b>" + Sentence(Random, 3) + "</b> " + Sentence(Random, 20) + "</p>";
        if (Item % 5 == 0) Html += "<ul><li>" + Sentence(Random, 5) + "<li>" + Sentence(Random, 7) + "</ul>";
        Html += "</div>\n";
    }
    return Html + "</body></html>";
}

// A table of Rows x Columns cells, every seventh spanning two rows or columns.
std::string SpanTable(int Rows, int Columns) {
    std::string Html = "<html><body><table border=1><caption>Results</caption>"
                       "<colgroup><col span=10 width=20><col align=right></colgroup>";
    for (int R = 0; R < Rows; ++R) {
        Html += "<tr>";
        for (int C = 0; C < Columns; ++C) {
            const int N = R * Columns + C;
            Html += N % 7 == 0 ? (N % 2 ? "<td rowspan=2>" : "<td colspan=2>") : "<td>";
            Html += std::to_string(N) + "</td>";
        }
        Html += "</tr>\n";
    }
    return Html + "</table></body></html>";
}

// Count inline tags closed out of order: <b>x<i>y</b>z</i> again and again.
std::string Misnested(int Count) {
    std::string Html = "<html><body><p>";
    static const char* const Tags[] = {"b", "i", "u", "em", "span", "font", "a"};
    for (int I = 0; I < Count; I += 2) {
        const std::string A = Tags[I % std::size(Tags)], B = Tags[(I + 3) % std::size(Tags)];
        Html += "<" + A + ">x<" + B + ">y</" + A + ">z</" + B + "> ";
    }
    return Html + "</p></body></html>";
}

// Order forms of Bytes: text inputs, check boxes, radio buttons, lists with
// their options, text areas and buttons.
std::string FormPage(size_t Bytes) {
    std::mt19937 Random(7);
    std::string Html = "<html><head><meta charset=\"utf-8\"></head><body>";
    for (int F = 0; Html.size() < Bytes; ++F) {
        const std::string N = std::to_string(F);
        Html += "<form action=\"/order/" + N + "\" method=post><fieldset><legend>" + Sentence(Random, 3) +
                "</legend><p>Name <input type=text name=name" + N + " value=\"" + Sentence(Random, 2) +
                "\" size=30> <input type=checkbox name=gift" + N + " checked> gift";
        for (int R = 0; R < 3; ++R)
            Html += " <input type=radio name=ship" + N + " value=" + std::to_string(R) + (R ? ">" : " checked>");
        Html += "</p><select name=size" + N + ">";
        for (int O = 0; O < 8; ++O)
            Html += "<option value=" + std::to_string(O) + (O == 3 ? " selected>" : ">") + Sentence(Random, 2);
        Html += "</select><textarea name=note" + N + " rows=3 cols=40>" + Sentence(Random, 12) +
                "</textarea><input type=hidden name=id value=" + N +
                "><input type=submit value=Order></fieldset></form>\n";
    }
    return Html + "</body></html>";
}

// Bytes of program listings in PRE with markup inside, between scripts.
std::string PreAndScriptPage(size_t Bytes) {
    std::mt19937 Random(11);
    std::string Html = "<html><head><meta charset=\"utf-8\"><script>var items = [];</script></head><body>";
    for (int B = 0; Html.size() < Bytes; ++B) {
        Html += "<script type=\"text/javascript\">for (var i = 0; i < 10; i++) { if (i < 5 && items.length > i) "
                "items.push('<b>' + i + '</b>'); }</script>\n<pre>";
        for (int L = 0; L < 12; ++L)
            Html += (L % 4 == 0 ? "<b>" + Sentence(Random, 4) + "</b>" : "    " + Sentence(Random, 8)) + "\n";
        Html += "</pre>\n";
    }
    return Html + "</body></html>";
}

// Every side must have built a tree, or its time means nothing.
void Require(bool Built, const char* What) {
    if (Built) return;
    std::fprintf(stderr, "%s\n", What);
    std::exit(1);
}

// ---- The visible text of each tree ----------------------------------------------------
// What a reader sees of a page, in UTF-8, without its white space (the
// trees put different white space between blocks): our sections' text
// without the placeholders of objects, controls and breaks; the peers' text
// nodes outside the head, scripts, styles and the content of form controls,
// which ours keeps in the controls.

void AddVisible(std::string& Out, const std::string& Text) {
    for (char C : Text)
        if (C != ' ' && C != '\t' && C != '\n' && C != '\r' && C != '\f') Out += C;
}

void AddOurCell(std::string& Out, const TCellBasic& Cell);

void AddOurNode(std::string& Out, const TSectionBase& Node) {
    if (const auto* Section = dynamic_cast<const TSection*>(&Node)) {
        String Text;
        for (Char C : Section->Text())
            if (C >= 32) Text += C;
        AddVisible(Out, UTF8Encode(Text));
    }
    if (const auto* Fieldset = dynamic_cast<const TFieldsetBlock*>(&Node)) AddOurCell(Out, *Fieldset->FLegend);
    if (const auto* Block = dynamic_cast<const TBlock*>(&Node)) AddOurCell(Out, *Block->MyCell);
    if (const auto* Table = dynamic_cast<const THtmlTable*>(&Node))
        for (int32_t R = 0; R < Table->Rows.Count(); ++R)
            for (int32_t C = 0; C < Table->Rows[R]->Count(); ++C)
                if (const auto* Cell = dynamic_cast<const TCellObj*>((*Table->Rows[R])[C])) AddOurCell(Out, *Cell->Cell());
}

void AddOurCell(std::string& Out, const TCellBasic& Cell) {
    for (int32_t I = 0; I < Cell.Count(); ++I) AddOurNode(Out, *Cell[I]);
}

// Elements whose text the page does not show as text.
bool HiddenElement(const char* Name) {
    for (const char* Hidden : {"head", "script", "style", "textarea", "select", "option"})
        if (std::strcmp(Name, Hidden) == 0) return true;
    return false;
}

void AddGumboText(std::string& Out, const GumboNode& Node) {
    if (Node.type == GUMBO_NODE_TEXT || Node.type == GUMBO_NODE_CDATA) {
        AddVisible(Out, Node.v.text.text);
    } else if (Node.type == GUMBO_NODE_ELEMENT || Node.type == GUMBO_NODE_DOCUMENT) {
        if (Node.type == GUMBO_NODE_ELEMENT && HiddenElement(gumbo_normalized_tagname(Node.v.element.tag))) return;
        const GumboVector& Children = Node.type == GUMBO_NODE_ELEMENT ? Node.v.element.children : Node.v.document.children;
        for (unsigned I = 0; I < Children.length; ++I) AddGumboText(Out, *static_cast<const GumboNode*>(Children.data[I]));
    }
}

void AddLibxml2Text(std::string& Out, const xmlNode* Node) {
    for (; Node; Node = Node->next) {
        if (Node->type == XML_TEXT_NODE || Node->type == XML_CDATA_SECTION_NODE) {
            if (Node->content) AddVisible(Out, reinterpret_cast<const char*>(Node->content));
        } else if (Node->type == XML_ELEMENT_NODE && !HiddenElement(reinterpret_cast<const char*>(Node->name))) {
            AddLibxml2Text(Out, Node->children);
        }
    }
}

// Why Ours and a peer's text differ, or empty when they agree: the first
// place where they part, with a little of each side.
std::string Disagreement(const std::string& Ours, const std::string& Peer) {
    if (Ours == Peer) return {};
    size_t At = 0;
    while (At < Ours.size() && At < Peer.size() && Ours[At] == Peer[At]) ++At;
    const size_t From = At < 20 ? 0 : At - 20;
    return "texts of " + std::to_string(Ours.size()) + " and " + std::to_string(Peer.size()) +
           " bytes part at byte " + std::to_string(At) + ": ours \"" + Ours.substr(From, 50) + "\", peer's \"" +
           Peer.substr(From, 50) + "\"";
}

// ---- The rounds -------------------------------------------------------------------------

// One document read by the three sides in turn, Rounds times: the best
// time of each and the visible text of its last tree.
struct TSides {
    double Ours = 1e30, Gumbo = 1e30, Xml = 1e30;
    std::string OurText, GumboText, XmlText;
};

TSides ParseInTurns(const std::string& Html) {
    TSides S;
    TRecordingViewer Viewer;
    Viewer.FMarginWidth = 10;
    Viewer.FMarginHeight = 8;
    ThtDocument Document(&Viewer);
    for (int Round = 0; Round < Rounds; ++Round) {
        S.Ours = std::min(S.Ours, ProcessorSeconds([&] {
            Document.Clear();
            Document.SetFonts(L"Serif", L"Monospace", 12, 0, 0xFF0000, 0x800080, 0xFF0000, 0xFFFFFF, false, true,
                              65001, 1, 8, 10);
            ParseInto(Document, Html);
            Require(Document.Count() > 0, "ours built no tree");
        }));
        const bool Last = Round == Rounds - 1;
        S.Gumbo = std::min(S.Gumbo, ProcessorSeconds([&] {
            GumboOutput* Output = gumbo_parse_with_options(&kGumboDefaultOptions, Html.data(), Html.size());
            Require(Output && Output->root && Output->root->v.element.children.length > 0, "gumbo built no tree");
            if (Last) AddGumboText(S.GumboText, *Output->document);
            gumbo_destroy_output(&kGumboDefaultOptions, Output);
        }));
        S.Xml = std::min(S.Xml, ProcessorSeconds([&] {
            htmlDocPtr Doc = htmlReadMemory(Html.data(), static_cast<int>(Html.size()), "bench.html", "UTF-8",
                                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
            Require(Doc && xmlDocGetRootElement(Doc), "libxml2 built no tree");
            if (Last) AddLibxml2Text(S.XmlText, xmlDocGetRootElement(Doc));
            xmlFreeDoc(Doc);
        }));
    }
    AddOurCell(S.OurText, Document);
    return S;
}

}  // namespace

int main() {
    const struct {
        const char* Name;
        std::string Html;
    } Documents[] = {
        {"news page, 50 KB", NewsPage(50 * 1000)},
        {"page, 1 MB", NewsPage(1000 * 1000)},
        {"table 200 x 50 with spans", SpanTable(200, 50)},
        {"10,000 misnested inline tags", Misnested(10000)},
        {"forms, 200 KB", FormPage(200 * 1000)},
        {"PRE and scripts, 200 KB", PreAndScriptPage(200 * 1000)},
    };
    std::printf("MB/s of processor time (best of %d rounds in turns); ratio = peer's time / ours (above 1: ours is faster),\n"
                "given where both trees show the same text\n",
                Rounds);
    std::printf("%-30s %9s | %9s %7s | %9s %7s\n", "document", "ours", "gumbo", "ratio", "libxml2", "ratio");
    for (const auto& D : Documents) {
        const double MB = D.Html.size() / 1e6;
        const TSides S = ParseInTurns(D.Html);
        const std::string GumboWhy = Disagreement(S.OurText, S.GumboText), XmlWhy = Disagreement(S.OurText, S.XmlText);
        const auto Ratio = [](const std::string& Why, double Ratio) {
            return Why.empty() ? std::to_string(Ratio).substr(0, 4) : std::string("-");
        };
        std::printf("%-30s %9.1f | %9.1f %7s | %9.1f %7s\n", D.Name, MB / S.Ours, MB / S.Gumbo,
                    Ratio(GumboWhy, S.Gumbo / S.Ours).c_str(), MB / S.Xml, Ratio(XmlWhy, S.Xml / S.Ours).c_str());
        if (!GumboWhy.empty()) std::printf("    no ratio against gumbo: %s\n", GumboWhy.c_str());
        if (!XmlWhy.empty()) std::printf("    no ratio against libxml2: %s\n", XmlWhy.c_str());
    }
    xmlCleanupParser();
}
