// Evaluates a short expression against a value tree: a path of member names
// and array indexes (a.b[2].c, a[i] with i a path to an integer), or an array
// or object literal whose elements may be paths.
#pragma once

#include "Lexer.h"
#include "Values.h"
#include "frame/Pool.h"

// The interpreter's type error: what was expected and what was found.
inline const String ExpectedButFoundFormat = L"\"%s\" expected but \"%s\" found";

class TJSONInterpreter : public TObject {
public:
    // BlockException turns every error of the expression into the silent
    // EAbort.
    TJSONInterpreter(const String& Expression, std::shared_ptr<IJSONAncestor> JSON, bool BlockException);

    // Evaluates the expression once; nil when nothing is found. Text after
    // the first complete expression is not read.
    std::shared_ptr<IJSONAncestor> ReadExpression();

private:
    std::shared_ptr<IJSONAncestor> ReadPath(const std::shared_ptr<IJSONAncestor>& Node);
    std::shared_ptr<IJSONAncestor> ReadIndex(const IJSONArray& Array);
    std::shared_ptr<IJSONAncestor> ReadArray();
    std::shared_ptr<IJSONAncestor> ReadObject();
    std::shared_ptr<IJSONAncestor> ReadValue();
    template <class... Args>
    [[noreturn]] void RaiseError(const String& Msg, const Args&... Values) const;
    // The display name of the next lexeme's kind ("Nil" at the end).
    String FoundKind();

    TLexGenerator LGen;
    TNodePool FPool;  // for the literals' values
    std::shared_ptr<IJSONAncestor> FJSON;
    bool FExceptionBlock;
    int32_t FDepth = 0;
};
