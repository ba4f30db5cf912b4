#include "BuilderFuzz.h"

#include "json/Builder.h"
#include "tests/json/Written.h"

String FuzzBuilder(const uint8_t* Data, size_t Size) {
    const String Text = UTF8Decode(UTF8String(reinterpret_cast<const char*>(Data), Size));
    for (const bool CheckDates : {false, true}) {
        std::shared_ptr<IJSONAncestor> Tree;
        try {
            Tree = TJsParser::ParseJSON(Text, CheckDates);
        } catch (const TJSONSyntaxError&) {
            continue;
        } catch (const EConvertError&) {
            continue;
        }
        if (!Tree) continue;
        // A whole float comes back as an integer, which the indented text
        // indents and the float was not: the texts compare compact.
        const String First = Written(*Tree);
        for (const bool Ident : {false, true}) {
            const auto Again = TJsParser::ParseJSON(Written(*Tree, Ident), CheckDates);
            if (!Again) return L"written text gives no value";
            if (Written(*Again) != First) return L"written text does not come back: " + First;
        }
    }
    return String();
}
