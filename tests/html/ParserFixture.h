// The parser's tests' fixture: a document owned by a recording viewer,
// parsed from ASCII text and dumped.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "html/parser/ReadHTML.h"
#include "tests/html/Documents.h"
#include "tests/html/FixedFonts.h"
#include "tests/html/ParsedTree.h"
#include "tests/html/RecordingViewer.h"

// An ASCII document as its bytes, so that source indices are byte offsets.
inline std::unique_ptr<TBuffer> AsciiBuffer(const String& Html) {
    std::string Bytes;
    for (Char C : Html) Bytes += static_cast<char>(C);
    return BufferOf(Bytes);
}

// The font runs of a section: each as its first character, its size in
// pixels, "b" and "i" for bold and italic, and the link it belongs to.
inline String Runs(const TSection& Section) {
    String Out;
    for (int32_t I = 0; I < Section.Fonts.Count(); ++I) {
        const TFontObj& Run = *Section.Fonts.GetFont(I);
        Out += (I ? L" " : L"") + IntToStr(Run.Pos) + L":" + IntToStr(-Run.TheFont.Height());
        if (Run.TheFont.Style().Contains(fsBold)) Out += L"b";
        if (Run.TheFont.Style().Contains(fsItalic)) Out += L"i";
        if (!Run.URL().empty()) Out += L"@" + Run.URL();
    }
    return Out;
}

// The last section of the body holds the text of the inline cases.
inline const TSection& LastSection(const TCellBasic& Cell) {
    for (int32_t I = Cell.Count() - 1; I >= 0; --I)
        if (const auto* Section = dynamic_cast<const TSection*>(Cell[I])) return *Section;
    throw Exception(L"no section");
}

// A page and the dump of the tree it parses into.
struct TTreeCase {
    const wchar_t* Html;
    const wchar_t* Tree;
};

constexpr TColor PageColor = 0x111111, PageBackground = 0xFFFFFF;

class HtmlParser : public testing::Test {
protected:
    HtmlParser() {
        Viewer.FMarginWidth = 10;
        Viewer.FMarginHeight = 8;
        Document.TheOwner = &Viewer;
        NewPage();
    }

    // The document emptied and given its defaults, as the viewer does
    // before each load.
    void NewPage() {
        Document.Clear();
        Document.SetFonts(L"Serif", L"Mono", 12, PageColor, 0xFF0000, 0x800080, 0x0000FF, PageBackground, false, true,
                          1252, 1, 8, 10);
    }
    // Parses Html into a new page and dumps it.
    String Parse(const String& Html) {
        NewPage();
        Buffer = AsciiBuffer(Html);
        THtmlParser Parser(Buffer.get());
        Parser.ParseHtml(&Document, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(Parser.PropStack(), nullptr);
        EXPECT_EQ(Document.FPropStack.Count(), 0);
        return DumpTree(Document);
    }
    // The cell of the page's body.
    TBodyBlock& Body() { return dynamic_cast<TBodyBlock&>(*Document[0]); }

    TFixedPropertyFonts Fonts{16, 8};
    TRecordingViewer Viewer;
    ThtDocument Document;
    std::unique_ptr<TBuffer> Buffer;
};
