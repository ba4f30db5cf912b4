/*
 * Runs one input through the HTML parser twice, each time with a fresh buffer and parser, and
 * returns the first broken rule as text, or an empty string. The first pass builds a document
 * through the parser's property stack, then checks the stack and the ids. The second scans the xml
 * prologue, answers includes and looks only at the symbols. Both call NextParserChar before the
 * first NextSymbol, and in both a parse error ends the reading without being a failure.
 */
#include "TokenizerFuzz.h"

#include <memory>
#include <set>
#include <string>

#include "html/parser/ReadHTML.h"
#include "tests/html/Documents.h"

namespace {

// A TEXTAREA's control that checks the order of its calls: lines that are
// not empty, then one reset.
class TCheckingTextArea : public TTextAreaFormControlObj {
public:
    TCheckingTextArea() : TTextAreaFormControlObj(nullptr, 0, nullptr, nullptr) {}
    void AddStr(const String& S) override {
        // Reset is shared with ResetToValue, so a line that comes after the reset is noticed here.
        // Failed holds the latest complaint and stays empty while the order is right.
        if (S.empty() || Reset) Failed = L"a TEXTAREA line empty or after the reset";
    }
    void ResetToValue() override {
        if (Reset) Failed = L"a TEXTAREA reset twice";
        Reset = true;
    }
    bool Reset = false;
    String Failed;
};

String CheckSymbols(THtmlParser& P, const TBuffer& Document) {
    // Every byte gives at most one character, and at most every other
    // symbol is an empty text.
    const int64_t Limit = 2 * (int64_t{Document.Size()} + 2) + 64;
    // For 10 bytes the limit is 2 * 12 + 64 = 88: 89 symbols may be read, and the loop gives up
    // before a 90th.
    for (int64_t Count = 0;; ++Count) {
        if (Count > Limit) return L"more symbols than characters";
        P.NextSymbol();
        if (P.Sy == EofSy) return String();
        if (P.Sy == TextAreaSy) {
            TCheckingTextArea Control;
            P.CollectTextAreaText(Control);
            if (!Control.Reset) return L"a TEXTAREA without its reset";
            if (!Control.Failed.empty()) return Control.Failed;
        }
        if (P.Sy != StringSy) continue;
        // Token positions count from 1. An index equal to the size, just past the last byte, is
        // allowed, and text from an include is measured against the outer document too.
        for (int32_t K = 1; K <= P.LCToken->Count(); ++K)
            if (P.LCToken->I[K] < 0 || P.LCToken->I[K] > Document.Size()) return L"a source index outside the document";
    }
}

// The parser's use of the document: every start tag pushes its element's
// properties (an element with an id also becomes a node), every end tag
// closes its element wherever it stands, text becomes sections.
void BuildInto(THtmlParser& P, ThtDocument& Document) {
    THtmlPropStack& Stack = *P.FPropStack;
    for (;;) {
        P.NextSymbol();
        if (P.Sy == EofSy) return;
        if (P.Sy == TextAreaSy) {
            TCheckingTextArea Control;
            P.CollectTextAreaText(Control);
        } else if (P.Sy == StringSy) {
            // The node is released from its smart pointer because Document.Add takes the raw one.
            auto* Text = CreateNode<TSection>(&Document, nullptr, Stack.Last(), nullptr, false).release();
            Text->AddTokenObj(*P.LCToken);
            Document.Add(Text, P.TagIndex);
        } else if (StartSymbolOf(P.Sy) != P.Sy) {
            if (StartSymbolOf(P.Sy) != CommandSy) Stack.PopAProp(StartSymbolOf(P.Sy));
        } else if (EndSymbolOf(P.Sy) != CommandSy && Stack.PushNewProp(P.Sy, nullptr, &P.Attributes, String())) {
            if (Stack.Last()->HasBorderStyle()) Document.ProcessInlines(Stack.SIndex, Stack.Last(), true);
            if (!P.Attributes.TheID().empty())
                Document.Add(CreateNode<TLineBreak>(&Document, &P.Attributes, Stack.Last()).release(), P.TagIndex);
        }
    }
}

String CheckDocument(const uint8_t* Data, size_t Size) {
    std::unique_ptr<TBuffer> Source = BufferOf(std::string(reinterpret_cast<const char*>(Data), Size));
    ThtDocument Document;
    Document.SetFonts(L"Arial", L"Courier New", 12, 0, 0xFF0000, 0x800080, 0xFF, 0xFFFFFF, true, true, 1252, 1, 8, 10);
    THtmlParser P(Source.get());
    THtmlPropStack& Stack = *P.FPropStack;
    Stack.Document = &Document;
    auto Defaults = std::make_unique<TProperties>(&Stack, false, Document.PixelsPerInch());
    Defaults->CopyDefault(*Document.Styles->DefProp());
    // The defaults lie at the bottom, so Stack.Last() has properties even for text before the
    // first tag.
    Stack.Add(std::move(Defaults));
    try {
        P.NextParserChar();
        BuildInto(P, Document);
    } catch (const EParseError&) {
    }
    // The extra one is the defaults entry. The checks from here on also run on what was built
    // before a parse error.
    if (Stack.Count() > THtmlPropStack::MaxDepth + 1) return L"more open elements than the stack holds";
    // Closing each open element by its own kind empties the stack down to
    // the defaults.
    while (Stack.Count() > 1) {
        const int32_t Open = Stack.Count();
        Stack.PopAProp(Stack.Last()->PropSym);
        if (Stack.Count() != Open - 1) return L"an open element that its end tag does not close";
    }
    // With only the defaults left, neither way of popping may remove them.
    Stack.PopAProp(OtherChar);
    Stack.PopProp();
    if (Stack.Count() != 1) return L"the defaults left the stack";
    std::set<const TObject*> Nodes;
    for (int32_t I = 0; I < Document.Count(); ++I) Nodes.insert(Document[I]);
    const TIDObjectList& IDs = *Document.IDNameList();
    for (int32_t I = 0; I < IDs.Count(); ++I)
        if (!dynamic_cast<const TChPosObj*>(IDs.Objects(I)) && !Nodes.count(IDs.Objects(I)))
            return L"an id that names no node of the document";
    return String();
}

}  // namespace

String FuzzTokenizer(const uint8_t* Data, size_t Size) {
    if (String Failed = CheckDocument(Data, Size); !Failed.empty()) return Failed;
    std::unique_ptr<TBuffer> Document = BufferOf(std::string(reinterpret_cast<const char*>(Data), Size));
    THtmlParser P(Document.get());
    P.IncludeEvent = [](TObject*, const String&, TStrings*, std::unique_ptr<TBuffer>& Included) {
        Included = BufferOf("<b a='&amp;'>in</b>");
    };
    try {
        P.ScanXmlPrologue();
        P.NextParserChar();
        return CheckSymbols(P, *Document);
    } catch (const EParseError&) {
        return String();  // an open comment at the end
    }
}
