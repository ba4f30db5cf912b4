#include "ParserFuzz.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "html/layout/MeasuringCanvas.h"
#include "html/parser/ReadHTML.h"
#include "tests/html/Documents.h"
#include "tests/html/ParsedTree.h"
#include "tests/html/RecordingViewer.h"

#ifdef _WIN32
#include "frame/Graphics.h"
#endif

namespace {

// Fixed font metrics; notes the depth of the property stack whenever a node
// takes its properties.
class TDepthRecordingFonts : public IPropertyFonts {
public:
    TDepthRecordingFonts() : FSaved(SetPropertyFonts(this)) {}
    ~TDepthRecordingFonts() override { SetPropertyFonts(FSaved); }

    int32_t EmSize(const TProperties& Prop) override {
        if (Prop.PropStack) MaxDepth = std::max(MaxDepth, Prop.PropStack->Count());
        return 16;
    }
    int32_t ExSize(const TProperties&) override { return 8; }
    void AssignLinkFontInfos(TProperties&, TStyleList*, int32_t) override {}

    int32_t MaxDepth = 0;

private:
    IPropertyFonts* FSaved;
};

struct TFuzzDocument {
    TFuzzDocument() {
        Document.TheOwner = &Viewer;
        // Panels are taken and declined by turns; scripts are collected.
        Viewer.OnObjectTag = [this](ThvPanel*, const TStringList&, const TStringList&, bool& WantPanel) {
            WantPanel = (++ObjectTags % 2) == 0;
        };
        Document.ScriptEvent = [this](TObject*, const String&, const String&, const String&, const String& Script) {
            ScriptLength += Script.size();
        };
        Document.SetFonts(L"Serif", L"Mono", 12, 0, 0xFF0000, 0x800080, 0x0000FF, 0xFFFFFF, false, true, 1252, 1, 8,
                          10);
    }
    TRecordingViewer Viewer;
    ThtDocument Document;
    int32_t ObjectTags = 0;
    size_t ScriptLength = 0;
};

String CheckQuirksTest(const std::string& Bytes) {
    std::unique_ptr<TBuffer> Source = BufferOf(Bytes);
    const int32_t Position = Source->Position();
    THtmlParser Parser(Source.get());
    try {
        Parser.ShouldUseQuirksMode();
    } catch (const EParseError&) {
        // a comment open at the end of the input
    }
    return Source->Position() == Position ? String() : L"the quirks test moved the read position";
}

String CheckParsed(const THtmlParser& Parser, const ThtDocument& Document, const TDepthRecordingFonts& Fonts) {
    if (Parser.PropStack() || Document.FPropStack.Count() != 0) return L"the property stack outlived the parse";
    // The defaults' entry and the body's block come first.
    if (Fonts.MaxDepth > THtmlPropStack::MaxDepth + 1) return L"an element opened past the stack's depth";
    if (BlockDepth(Document) > THtmlPropStack::MaxDepth + 1) return L"blocks nested past the stack's depth";
    return String();
}

// Plain text is one block of preformatted sections.
String CheckLines(const ThtDocument& Document) {
    const auto* Body = Document.Count() == 1 ? dynamic_cast<const TBodyBlock*>(Document[0]) : nullptr;
    const auto* Block = Body && Body->MyCell->Count() == 1 ? dynamic_cast<const TBlock*>((*Body->MyCell)[0]) : nullptr;
    if (!Block || Block->MyCell->Count() == 0) return L"plain text is not one block";
    for (int32_t I = 0; I < Block->MyCell->Count(); ++I)
        if (!dynamic_cast<const TPreFormated*>((*Block->MyCell)[I])) return L"plain text holds more than lines";
    return String();
}

// The cursor positions of the sections follow each other in document order,
// from NextCurs on; a block holds exactly the positions of its content, and
// a block not displayed takes none (hidden text keeps its positions). A
// fieldset's legend takes its positions just before the fieldset's own.
String CheckPositions(const TCellBasic& Cell, int32_t& NextCurs) {
    for (int32_t I = 0; I < Cell.Count(); ++I) {
        const TSectionBase& S = *Cell[I];
        if (S.Display() == pdNone && dynamic_cast<const TBlock*>(&S)) continue;
        if (const auto* Fieldset = dynamic_cast<const TFieldsetBlock*>(&S))
            if (String Failed = CheckPositions(*Fieldset->Legend(), NextCurs); !Failed.empty()) return Failed;
        if (S.StartCurs != NextCurs) return L"a section's positions do not follow the last one's";
        if (S.Len < 0) return L"a section of negative length";
        if (const auto* Block = dynamic_cast<const TBlock*>(&S)) {
            if (String Failed = CheckPositions(*Block->MyCell, NextCurs); !Failed.empty()) return Failed;
            if (NextCurs != S.StartCurs + S.Len) return L"a block's positions are not those of its content";
        }
        NextCurs = S.StartCurs + S.Len;
    }
    return String();
}

// The characters at Pos..Pos+N-1, all of one section; empty when a
// position has none or the run crosses into another section.
String TextOfOneSection(const ThtDocument& Document, int32_t Pos, int32_t N) {
    String Text;
    TSectionBase* First = nullptr;
    for (int32_t P = Pos; P < Pos + N; ++P) {
        Char Ch = 0;
        TSectionBase* Obj = nullptr;
        if (!Document.GetChAtPos(P, Ch, Obj) || (First && Obj != First)) return String();
        First = Obj;
        Text += Ch;
    }
    return Text;
}

// The questions of position asked after a layout (and a draw) answer in
// range: the positions under a grid of points and the points of positions,
// source indices and back, searches for text taken from the page, and the
// copied selection. The points and positions are a sample: one twice as
// dense each way reached no more of the code, and took a third of the
// target's time.
String CheckQueries(ThtDocument& Document, ThtMeasuringCanvas* Canvas, int32_t Width, int32_t Height) {
    constexpr int32_t Steps = 4;  // the grid's steps across and down
    const int32_t Len = Document.Len;
    for (int32_t Row = 0; Row <= Steps; ++Row)
        for (int32_t Column = 0; Column <= Steps; ++Column) {
            const int32_t X = Column * (Width + 20) / Steps - 10, Y = Row * Height / Steps;
            int32_t XR = 0, YR = 0, CaretHt = 0;
            bool Intext = false;
            const int32_t Pos = Document.FindCursor(Canvas, X, Y, XR, YR, CaretHt, Intext);
            if (Pos < -1 || Pos > Len) return L"a point's position lies outside the document";
        }
    const int32_t Stride = std::max(1, Len / 8);
    for (int32_t Pos = 0; Pos < Len; Pos += Stride) {
        int32_t X = 0, Y = 0;
        Document.CursorToXY(Canvas, Pos, X, Y);
        const int32_t Source = Document.FindSourcePos(Pos);
        if (Source < -1) return L"a position's source index is below -1";
        if (Source < 0) continue;
        const int32_t Next = Document.FindDocPos(Source, false), Prev = Document.FindDocPos(Source, true);
        if (Next < -1 || Next > Len || Prev < -1 || Prev > Len) return L"a source index maps outside the document";
    }
    for (int32_t Pos = 0; Pos < Len; Pos += Stride) {
        const int32_t N = 1 + Pos % 3;
        const String ToFind = TextOfOneSection(Document, Pos, N);
        if (ToFind.empty()) continue;
        // Matches come in order, each where its text stands, the first no
        // later than the one known.
        int32_t Last = -1;
        for (int32_t From = 0, Steps = 0; Steps < 4; ++Steps) {
            const int32_t Found = Document.FindString(From, ToFind, true);
            if (Found == -1) break;
            if (Found < From || Found <= Last) return L"a forward search went back";
            if (TextOfOneSection(Document, Found, N) != ToFind) return L"a forward search found other text";
            if (Last == -1 && Found > Pos) return L"a forward search passed a match";
            Last = Found;
            From = Found + 1;
        }
        const int32_t Back = Document.FindStringR(Pos + N, ToFind, true);
        if (Back != -1 && (Back + N > Pos + N || TextOfOneSection(Document, Back, N) != ToFind))
            return L"a backward search found a match ending at or after its start, or other text";
        Document.SelB = Pos;
        Document.SelE = std::min(Len, Pos + 1 + Stride * 7);
        const int32_t Length = Document.GetSelLength();
        if (Length < 0) return L"a selection of negative length";
        std::vector<Char> Buffer(static_cast<size_t>(Length) + 1, L'?');
        const int32_t Copied = Document.GetSelTextBuf(Buffer.data(), Length + 1);
        if (Copied < 0 || Copied > Length + 1) return L"a copied selection overran its buffer";
    }
    Document.SelB = Document.SelE = 0;
    return String();
}

// Lays the page out at a wide and at a one-pixel width, measured on the
// build's own canvas; on Windows each layout is also drawn into a bitmap.
// Plain text is laid out once, wide, and asked nothing: its lines do not
// wrap, and its sections answer the questions as a PRE element's do,
// which the pages ask.
String CheckLayout(ThtDocument& Document, bool PlainText) {
    const std::unique_ptr<ThtMeasuringCanvas> Canvas = CreateMeasuringCanvas();
#ifdef _WIN32
    TBitmap Bitmap(800, 600);
#endif
    constexpr int32_t Widths[] = {800, 1};
    for (const int32_t Width : std::span(Widths).first(PlainText ? 1 : 2)) {
        const String At = L" at " + IntToStr(Width) + L" pixels";
        int32_t ScrollWidth = 0, Curs = 0;
        const int32_t Height = Document.DoLogic(Canvas.get(), 0, Width, 600, 0, ScrollWidth, Curs);
        int32_t NextCurs = 0;
        if (String Failed = CheckPositions(Document, NextCurs); !Failed.empty()) return Failed + At;
        if (Curs != NextCurs) return L"the layout's cursor does not end after the last section" + At;
#ifdef _WIN32
        Document.Draw(Bitmap.Canvas(), {0, 0, 800, 600}, Width, 0, 0, 0, 0);
#endif
        if (PlainText) continue;
        if (String Failed = CheckQueries(Document, Canvas.get(), Width, Height); !Failed.empty()) return Failed + At;
    }
    return String();
}

String CheckParse(const std::string& Bytes, bool PlainText) {
    TDepthRecordingFonts Fonts;
    TFuzzDocument Page;
    std::unique_ptr<TBuffer> Source = BufferOf(Bytes);
    THtmlParser Parser(Source.get());
    try {
        if (PlainText)
            Parser.ParseText(&Page.Document);
        else
            Parser.ParseHtml(
                &Page.Document,
                [](TObject*, const String&, TStrings*, std::unique_ptr<TBuffer>& Included) {
                    Included = BufferOf("<ul><li>in<p>cluded</ul>");
                },
                nullptr, nullptr, nullptr, nullptr);
    } catch (const std::exception&) {
        return L"an exception left the parse";
    }
    if (String Failed = CheckParsed(Parser, Page.Document, Fonts); !Failed.empty()) return Failed;
    if (PlainText)
        if (String Failed = CheckLines(Page.Document); !Failed.empty()) return Failed;
    return CheckLayout(Page.Document, PlainText);
}

}  // namespace

// Plain text is read from inputs without markup only: the plain-text reader
// takes a '<' as any other character, so that markup reaches nothing more of
// it, and a second parse and layout of every page took a third of the run.
String FuzzParser(const uint8_t* Data, size_t Size) {
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    if (String Failed = CheckQuirksTest(Bytes); !Failed.empty()) return Failed;
    if (String Failed = CheckParse(Bytes, false); !Failed.empty()) return Failed;
    const bool Markup = Bytes.find('<') != std::string::npos;
    return Markup ? String() : CheckParse(Bytes, true);
}
