// Attribute lists for the document's tests, as the tokenizer makes them:
// each attribute with its text and the number its leading digits give.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "html/input/Attributes.h"

inline std::unique_ptr<TAttributeList> AttributeList(std::initializer_list<std::pair<TAttrSymb, const wchar_t*>> List) {
    auto L = std::make_unique<TAttributeList>();
    for (const auto& [Sym, Text] : List) {
        double Value = 0;
        for (const wchar_t* C = Text; *C >= L'0' && *C <= L'9'; ++C) Value = Value * 10 + (*C - L'0');
        L->Add(std::make_unique<TAttribute>(Sym, Value, L"a", Text, 1252));
    }
    return L;
}
