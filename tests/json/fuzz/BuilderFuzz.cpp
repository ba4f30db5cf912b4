/*
 * Turns fuzz input into a tree, writes it out and parses it again to see that nothing was lost.
 * The compact text of the first tree is the reference, and the numbers are collected from both
 * trees and compared as well. Input that the parser refuses is skipped.
 */
#include "BuilderFuzz.h"

#include <vector>

#include "json/Builder.h"
#include "tests/json/Written.h"

namespace {

// The numbers of a tree in document order, integers as doubles.
void CollectNumbers(const IJSONAncestor& Value, std::vector<double>& Numbers) {
    // Members and elements without a value are passed over, as are strings, booleans and nulls.
    if (const auto* Object = dynamic_cast<const TJSONObject*>(&Value)) {
        for (auto E = Object->GetEnumerator(); E.MoveNext();)
            if (const auto Member = E.GetCurrent()->JSONValue()) CollectNumbers(*Member, Numbers);
    } else if (const auto* Array = dynamic_cast<const TJSONArray*>(&Value)) {
        for (auto E = Array->GetEnumerator(); E.MoveNext();)
            if (const auto& Item = E.GetCurrent()) CollectNumbers(*Item, Numbers);
    } else if (const auto* Integer = dynamic_cast<const TJSONInteger*>(&Value)) {
        Numbers.push_back(static_cast<double>(Integer->Value()));
    } else if (const auto* Float = dynamic_cast<const TJSONFloat*>(&Value)) {
        Numbers.push_back(Float->Value());
    }
}

std::vector<double> Numbers(const IJSONAncestor& Value) {
    std::vector<double> Result;
    CollectNumbers(Value, Result);
    return Result;
}

}  // namespace

String FuzzBuilder(const uint8_t* Data, size_t Size) {
    const String Text = UTF8Decode(UTF8String(reinterpret_cast<const char*>(Data), Size));
    for (const bool CheckDates : {false, true}) {
        std::shared_ptr<IJSONAncestor> Tree;
        try {
            Tree = TJsParser::ParseJSON(Text, CheckDates);
        } catch (const TJSONSyntaxError&) {
            continue;
        } catch (const EConvertError&) {
            // Text refused under one date setting is still tried under the other.
            continue;
        }
        if (!Tree) continue;
        // A whole float comes back as an integer, which the indented text
        // indents and the float was not: the texts compare compact.
        const String First = Written(*Tree);
        for (const bool Ident : {false, true}) {
            // This parse stands outside the try block: an error here is not expected input but
            // escapes to the caller.
            const auto Again = TJsParser::ParseJSON(Written(*Tree, Ident), CheckDates);
            if (!Again) return L"written text gives no value";
            if (Written(*Again) != First) return L"written text does not come back: " + First;
            // The comparison is exact. A float of -0.0 writes 0 and returns as an integer, which
            // still compares equal as a double.
            if (Numbers(*Again) != Numbers(*Tree)) return L"written numbers read back as others: " + First;
        }
    }
    return String();
}
