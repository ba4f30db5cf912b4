// Reading HTML into a document tree against gumbo's and libxml2's HTML
// parsers, on the same UTF-8 documents in one run: a news page, a page of
// 1 MB, a table of 200 x 50 cells with spans, 10,000 misnested inline tags,
// a page of forms and a page of preformatted text and scripts. Ours
// decodes, tokenizes and parses into the document classes.
#include <gumbo.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "bench/html/BenchPage.h"
#include "html/layout/Document.h"
#include "tests/html/RecordingViewer.h"

namespace {

constexpr int Runs = 5;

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
    std::string Html = "<html><body>";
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
    std::string Html = "<html><head><script>var items = [];</script></head><body>";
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

double BestSeconds(const std::function<void()>& Run) {
    double Best = 1e30;
    for (int I = 0; I < Runs; ++I) {
        const auto Start = std::chrono::steady_clock::now();
        Run();
        Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Best;
}

// Ours: the bytes into a buffer, then tokenized and parsed into a page.
double ParseOurs(const std::string& Html) {
    TRecordingViewer Viewer;
    Viewer.FMarginWidth = 10;
    Viewer.FMarginHeight = 8;
    ThtDocument Document(&Viewer);
    return BestSeconds([&] {
        Document.Clear();
        Document.SetFonts(L"Serif", L"Monospace", 12, 0, 0xFF0000, 0x800080, 0xFF0000, 0xFFFFFF, false, true, 65001,
                          1, 8, 10);
        ParseInto(Document, Html);
        Require(Document.Count() > 0, "ours built no tree");
    });
}

double ParseGumbo(const std::string& Html) {
    return BestSeconds([&] {
        GumboOutput* Output = gumbo_parse_with_options(&kGumboDefaultOptions, Html.data(), Html.size());
        Require(Output && Output->root && Output->root->v.element.children.length > 0, "gumbo built no tree");
        gumbo_destroy_output(&kGumboDefaultOptions, Output);
    });
}

double ParseLibxml2(const std::string& Html) {
    return BestSeconds([&] {
        htmlDocPtr Doc = htmlReadMemory(Html.data(), static_cast<int>(Html.size()), "bench.html", "UTF-8",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
        Require(Doc && xmlDocGetRootElement(Doc), "libxml2 built no tree");
        xmlFreeDoc(Doc);
    });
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
    std::printf("MB/s (best of %d); ratio = peer's time / ours (above 1: ours is faster)\n", Runs);
    std::printf("%-30s %9s | %9s %7s | %9s %7s\n", "document", "ours", "gumbo", "ratio", "libxml2", "ratio");
    for (const auto& D : Documents) {
        const double MB = D.Html.size() / 1e6;
        const double Ours = ParseOurs(D.Html), Gumbo = ParseGumbo(D.Html), Xml = ParseLibxml2(D.Html);
        std::printf("%-30s %9.1f | %9.1f %7.2f | %9.1f %7.2f\n", D.Name, MB / Ours, MB / Gumbo, Gumbo / Ours,
                    MB / Xml, Xml / Ours);
    }
    xmlCleanupParser();
}
