/*
 * Evaluates an expression by recursive descent, returning nodes of the tree or newly built arrays
 * and objects. The first lexeme picks the form: ReadPath and ReadIndex call each other along a
 * path, while ReadArray and ReadObject get their elements from ReadValue, which leads back to them
 * or to a path from the root. They share the cursor in LGen: Check only looks and KillLexem
 * consumes, so each method leaves a lexeme it cannot use to its caller.
 */
#include "Interpreter.h"

#include "Builder.h"

TJSONInterpreter::TJSONInterpreter(const String& Expression, std::shared_ptr<IJSONAncestor> JSON, bool BlockException)
    : LGen(nullptr, BlockException), FJSON(std::move(JSON)), FExceptionBlock(BlockException) {
    // Load keeps a pointer into Expression unless it holds characters beyond U+FFFF, so the
    // caller's string must outlive the evaluation.
    LGen.Load(Expression);
}

template <class... Args>
void TJSONInterpreter::RaiseError(const String& Msg, const Args&... Values) const {
    if (FExceptionBlock) throw EAbort(L"Operation aborted");
    throw TJSONSyntaxError::CreateFmt(Msg, LGen.CurrPos(), Values...);
}

String TJSONInterpreter::FoundKind() {
    return LexemTypeNames[LGen.Check({ltSValue, ltIValue, ltDValue, ltNull, ltCLeft, ltCRight, ltBLeft, ltBRight,
                                      ltBSlash, ltColon, ltDot, ltVirgule, ltName, ltTrue, ltFalse})];
}

std::shared_ptr<IJSONAncestor> TJSONInterpreter::ReadExpression() {
    switch (LGen.Check({ltCLeft, ltBLeft})) {
    case ltCLeft:
        return ReadArray();
    case ltBLeft:
        return ReadObject();
    default:
        return ReadPath(FJSON);
    }
}

std::shared_ptr<IJSONAncestor> TJSONInterpreter::ReadPath(const std::shared_ptr<IJSONAncestor>& Node) {
    String Name;
    if (!LGen.CheckName(Name)) return nullptr;
    // A name applied to an array is an error, while one applied to any other node that is no
    // object just yields nil.
    if (dynamic_cast<const IJSONArray*>(Node.get()))
        RaiseError(ExpectedButFoundFormat, L"Integer", LexemTypeNames[LGen.Lexem()->LType]);
    const auto* Object = dynamic_cast<const IJSONObject*>(Node.get());
    if (!Object) return nullptr;
    const auto Pair = Object->Get(Name);
    if (!Pair) return nullptr;  // the name stays
    LGen.KillLexem();
    const auto Value = Pair->GetJSONValue();
    if (!Value) return nullptr;
    switch (LGen.CheckKill({ltCLeft, ltDot})) {
    case ltCLeft: {
        const auto* Array = dynamic_cast<const IJSONArray*>(Value.get());
        if (!Array) RaiseError(L"Expected %s", L"Array");
        return ReadIndex(*Array);
    }
    case ltDot:
        return ReadPath(Value);
    default:
        return Value;
    }
}

std::shared_ptr<IJSONAncestor> TJSONInterpreter::ReadIndex(const IJSONArray& Array) {
    int32_t Index = 0;
    switch (LGen.Check({ltIValue, ltName})) {
    case ltIValue:
        Index = StrToInt(LGen.Lexem()->Str);
        LGen.KillLexem();
        break;
    case ltName: {
        // The index path starts at the root, not at the array: with i holding 1 there, a[i] passes
        // 1 to Array.Get.
        const auto* Integer = dynamic_cast<const TJSONInteger*>(ReadPath(FJSON).get());
        if (!Integer) RaiseError(ExpectedButFoundFormat, L"Integer", FoundKind());
        Index = static_cast<int32_t>(Integer->Value());
        break;
    }
    default:
        RaiseError(ExpectedButFoundFormat, L"Integer", FoundKind());
    }
    std::shared_ptr<IJSONAncestor> Result = Array.Get(Index);
    if (!LGen.CheckKill(ltCRight)) RaiseError(L"Expected %s", LexemTypeNames[ltCRight]);
    if (LGen.CheckKill(ltDot))
        if (auto Member = ReadPath(Result)) Result = Member;
    return Result;
}

std::shared_ptr<IJSONAncestor> TJSONInterpreter::ReadArray() {
    const TNesting Nesting(FDepth, [this] { RaiseError(TooDeepText); });
    LGen.KillLexem();
    const auto Array = std::make_shared<TJSONArray>();
    do {
        // Nil items are skipped, so [] gives an empty array and [1,,2] two elements.
        if (auto Item = ReadValue()) Array->Add(Item);
    } while (LGen.CheckKill(ltVirgule));
    // A name ReadPath did not find is still the next lexeme, so [x] without a member x ends here
    // too.
    if (!LGen.CheckKill(ltCRight)) RaiseError(L"Unexpected end of input");
    return Array;
}

std::shared_ptr<IJSONAncestor> TJSONInterpreter::ReadObject() {
    // FDepth is shared with ReadArray, so mixed nesting counts toward one limit.
    const TNesting Nesting(FDepth, [this] { RaiseError(TooDeepText); });
    LGen.KillLexem();
    const auto Object = std::make_shared<TJSONObject>();
    do {
        String Name;
        if (LGen.CheckName(Name)) {
            LGen.KillLexem();
            if (!LGen.CheckKill(ltColon)) RaiseError(L"Expected %s", L":");
            Object->AddPair(Name, ReadValue());
        }
    } while (LGen.CheckKill(ltVirgule));
    if (!LGen.CheckKill(ltBRight)) RaiseError(L"Unexpected end of input");
    return Object;
}

std::shared_ptr<IJSONAncestor> TJSONInterpreter::ReadValue() {
    std::shared_ptr<IJSONAncestor> Val;
    const TLexemType Kind =
        LGen.Check({ltSValue, ltIValue, ltDValue, ltNull, ltCLeft, ltBLeft, ltName, ltTrue, ltFalse});
    switch (Kind) {
    case ltNil:
        return nullptr;
    case ltCLeft:
        return ReadArray();
    case ltBLeft:
        return ReadObject();
    case ltName:
        return ReadPath(FJSON);
    default:
        Val = LexemeValue(*LGen.ScannedLexem(), LGen.LexemText(), FPool);
        break;
    }
    // Only literals get here, once their text has been read; the other cases consumed their own
    // lexemes, and another kill would drop the one after.
    LGen.KillLexem();
    return Val;
}
