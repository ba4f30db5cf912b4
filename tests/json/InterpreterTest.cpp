/*
 * Evaluates path and literal expressions against small JSON trees, comparing the node returned, or
 * the error raised, with what a table row expects. Each row goes through one helper that parses
 * the tree and runs the expression on it. Failing rows run twice, since the helper's last argument
 * decides which exception type carries the failure.
 */
#include "json/Interpreter.h"

#include <gtest/gtest.h>

#include "json/Builder.h"
#include "tests/json/Written.h"

namespace {

std::shared_ptr<IJSONAncestor> Evaluated(const String& Tree, const String& Expression, bool Block = false) {
    // Tree and interpreter are temporaries, gone on return, so the result must stay valid through
    // its own shared pointer.
    return TJSONInterpreter(Expression, TJsParser::ParseJSON(Tree, false), Block).ReadExpression();
}

TEST(JSONInterpreter, Results) {
    // Names match whatever their case, so a.B[0] finds b. An index may itself be a path read from
    // the root: in a[i], i is 0, which picks 1.
    const struct {
        const wchar_t* Tree;
        const wchar_t* Expression;
        // A JSON null is still a node: over {"a":null}, a gives the text null, while a.b gives
        // nullptr.
        const wchar_t* Result;  // nullptr: no node
    } Cases[] = {
        {L"{\"a\":{\"b\":[10,20]}}", L"a.b[1]", L"20"},
        {L"{\"a\":{\"b\":[10,20]}}", L"a.b[2]", nullptr},
        {L"{\"a\":{\"b\":[10,20]}}", L"a.B[0]", L"10"},
        {L"{\"a\":{\"b\":[10,20]}}", L"a.c", nullptr},
        {L"{\"a\":{\"b\":[10,20]}}", L"a.b", L"[10,20]"},
        {L"{\"a\":{\"b\":[10,20]}}", L"'a'.\"b\"[0] ignored", L"10"},
        {L"{\"a\":[1],\"i\":0}", L"a[i]", L"1"},
        {L"{\"a\":true}", L"[a, 5]", L"[true,5]"},
        {L"{\"a\":1}", L"{k: a}", L"{\"k\":1}"},
        {L"{\"a\":1}", L"{k: 'x', n: null, f: 1.5, t: TRUE, l: [false]}",
         L"{\"k\":\"x\",\"n\":null,\"f\":1.5,\"t\":true,\"l\":[false]}"},
        {L"{\"a\":[{\"b\":1}]}", L"a[0].zz", L"{\"b\":1}"},
        {L"{\"a\":[{\"b\":1}]}", L"a[0].b", L"1"},
        {L"{\"a\":[{\"b\":1}]}", L"a.0", nullptr},
        {L"{\"a\":null}", L"a", L"null"},
        {L"{\"a\":null}", L"a.b", nullptr},
        {L"{\"a\":1}", L"", nullptr},
    };
    for (const auto& C : Cases) {
        const auto Result = Evaluated(C.Tree, C.Expression);
        if (C.Result)
            EXPECT_TRUE(Result && Written(*Result) == C.Result) << C.Expression;
        else
            EXPECT_EQ(Result, nullptr) << C.Expression;
    }

    // A path yields the node of the tree itself.
    const auto Tree = TJsParser::ParseJSON(L"{\"a\":{\"b\":[10,20]}}", false);
    // Comparing shared pointers compares addresses, so an equal copy of the node would fail here.
    EXPECT_EQ(TJSONInterpreter(L"a", Tree, false).ReadExpression(),
              std::dynamic_pointer_cast<IJSONObject>(Tree)->Get(L"a")->GetJSONValue());
}

TEST(JSONInterpreter, Errors) {
    const struct {
        const wchar_t* Tree;
        const wchar_t* Expression;
        // Col is where the scan stands after the lexeme found: 1.5 in a[1.5] starts at 2 and is
        // reported at 5. A refused character is not passed, so a.# reports 2.
        const wchar_t* Message;
    } Cases[] = {
        {L"{\"a\":{\"b\":[10,20]}}", L"a.b.c", L"\"Integer\" expected but \"\" found. (Line: 1 Col: 5)"},
        {L"{\"a\":{\"b\":[10,20]}}", L"a.b.'c'", L"\"Integer\" expected but \"String\" found. (Line: 1 Col: 7)"},
        {L"{\"a\":[1],\"i\":0}", L"a[x]", L"\"Integer\" expected but \"\" found. (Line: 1 Col: 3)"},
        {L"{\"a\":[1],\"s\":\"0\"}", L"a[s]", L"\"Integer\" expected but \"]\" found. (Line: 1 Col: 4)"},
        {L"{\"a\":[1]}", L"a[", L"\"Integer\" expected but \"Nil\" found. (Line: 1 Col: 2)"},
        {L"{\"a\":[1]}", L"a[1.5]", L"\"Integer\" expected but \"Float\" found. (Line: 1 Col: 5)"},
        {L"{\"a\":[1]}", L"a[0", L"Expected ]. (Line: 1 Col: 3)"},
        {L"{\"a\":{}}", L"a[0]", L"Expected Array. (Line: 1 Col: 2)"},
        {L"{\"a\":true}", L"[x]", L"Unexpected end of input. (Line: 1 Col: 2)"},
        {L"{\"a\":true}", L"{k 1}", L"Expected :. (Line: 1 Col: 4)"},
        {L"[1]", L"a", L"\"Integer\" expected but \"\" found. (Line: 1 Col: 1)"},
        {L"{\"a\":true}", L"{k: 1", L"Unexpected end of input. (Line: 1 Col: 5)"},
        {L"{\"a\":true}", L"a.#", L"Unexpected token ILLEGAL. (Line: 1 Col: 2)"},
    };
    for (const auto& C : Cases) {
        try {
            Evaluated(C.Tree, C.Expression);
            ADD_FAILURE() << "no error: " << C.Expression;
        } catch (const TJSONSyntaxError& E) {
            EXPECT_EQ(E.Message, C.Message) << C.Expression;
        }
        // With Block set, the same failure must arrive as EAbort instead of a syntax error.
        EXPECT_THROW(Evaluated(C.Tree, C.Expression, true), EAbort) << C.Expression;
    }
    // A negative index raises EListError even with Block set, whereas an index past the end, as in
    // a.b[2] above, just yields no node.
    EXPECT_THROW(Evaluated(L"{\"a\":[1]}", L"a[-1]", true), EListError);
    EXPECT_THROW(Evaluated(L"{}", String(JSONMaxDepth + 1, L'['), true), EAbort);
}

}  // namespace
