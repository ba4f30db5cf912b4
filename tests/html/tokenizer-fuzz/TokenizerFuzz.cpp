#include "TokenizerFuzz.h"

#include <memory>
#include <string>

#include "html/input/ReadHTML.h"
#include "tests/html/Documents.h"

namespace {

// A TEXTAREA's control that checks the order of its calls: lines that are
// not empty, then one reset.
class TCheckingTextArea : public TTextAreaFormControlObj {
public:
    TCheckingTextArea() : TTextAreaFormControlObj(nullptr, 0, nullptr, nullptr) {}
    void AddStr(const String& S) override {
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
        for (int32_t K = 1; K <= P.LCToken->Count(); ++K)
            if (P.LCToken->I[K] < 0 || P.LCToken->I[K] > Document.Size()) return L"a source index outside the document";
    }
}

}  // namespace

String FuzzTokenizer(const uint8_t* Data, size_t Size) {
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
