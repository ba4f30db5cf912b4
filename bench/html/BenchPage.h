// The page the page benchmarks lay out and paint: headings, paragraphs with
// bold, italic and linked words, floats beside them and DIVs nested three
// deep with margins, borders and paddings, all sized by the page's own
// style sheet, in UTF-8; and its parse into a document, as a viewer loads it.
#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "html/input/HtmlBuffer.h"
#include "html/layout/Document.h"
#include "html/parser/ReadHTML.h"

inline std::string BenchPage(size_t Bytes) {
    static const char* const Words[] = {"the",   "layout", "of",       "a",          "paragraph",    "breaks", "its",
                                        "lines", "beside", "floats",   "well-known", "1-2",          "and/or", "é",
                                        "width", "x",      "keyboard", "indicator",  "shows",        "Caps",   "Lock",
                                        "2026",  "e.g.",   "text,",    "naïve",      "international"};
    std::mt19937 Random(73);
    const auto Sentence = [&](int Count) {
        std::string S;
        for (int I = 0; I < Count; ++I) {
            if (I) S += ' ';
            const std::string W = Words[Random() % std::size(Words)];
            switch (Random() % 12) {
            case 0:
                S += "<b>" + W + "</b>";
                break;
            case 1:
                S += "<i>" + W + "</i>";
                break;
            case 2:
                S += "<a href=\"/w/" + std::to_string(I) + "\">" + W + "</a>";
                break;
            default:
                S += W;
            }
        }
        return S + ".";
    };
    const auto Paragraph = [&] { return "<p>" + Sentence(20 + static_cast<int>(Random() % 120)) + "</p>\n"; };
    std::string Html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Layout</title><style>\n"
        "body { margin: 8px; font-family: Arial; font-size: 16px }\n"
        "h2 { font-family: 'Times New Roman'; font-size: 24px; font-weight: bold; margin: 18px 0 8px 0; clear: both }\n"
        "p { margin: 8px 0 }\n"
        "div.box { margin: 10px 0; padding: 6px; border: 2px solid #888888 }\n"
        "div.inner { margin: 4px 12px; padding: 4px; border: 1px solid #cccccc }\n"
        "div.left { float: left; width: 120px; height: 60px; margin: 0 8px 4px 0; background: #dddddd }\n"
        "div.right { float: right; width: 100px; height: 80px; margin: 0 0 4px 8px; background: #eeeeee }\n"
        "</style></head><body>\n";
    for (int Section = 0; Html.size() < Bytes; ++Section) {
        Html += "<h2>" + std::to_string(Section) + " " + Sentence(4) + "</h2>\n";
        Html += Section % 2 ? "<div class=\"left\"></div>" : "<div class=\"right\"></div>";
        Html += Paragraph() + Paragraph();
        Html += "<div class=\"box\">" + Paragraph() + "<div class=\"inner\">" + Paragraph() + "<div class=\"inner\">" +
                Paragraph() + "</div></div></div>\n";
        Html += Paragraph();
    }
    return Html + "</body></html>";
}

// Html read into Document as a viewer loads it: decoded, tokenized, parsed.
inline void ParseInto(ThtDocument& Document, const std::string& Html) {
    TMemoryStream Stream;
    Stream.Write(Html.data(), static_cast<int32_t>(Html.size()));
    Stream.Seek(0, soBeginning);
    TBuffer Buffer(&Stream, L"page.html");
    THtmlParser Parser(&Buffer);
    Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Html parsed into Document, Arial 16 pixels by default, margins of 8.
inline void ParseBenchPage(ThtDocument& Document, const std::string& Html) {
    Document.SetFonts(L"Arial", L"Courier New", 12, 0, 0xFF0000, 0x800080, 0xFF0000, 0xFFFFFF, false, true, 65001, 1, 8,
                      8);
    ParseInto(Document, Html);
}
