/*
 * Evaluates an expression against a JSON node: the constructor starts with an empty cast, builds
 * the interpreter and keeps the node it reads as the value.
 */
#include "Facade.h"
#include "Interpreter.h"

TJsExpression::TJsExpression(std::shared_ptr<IJSONAncestor> Base, const String& Expr, bool BlockException)
    : TCast(std::shared_ptr<IJSONAncestor>()),
      FInterpreter(std::make_unique<TJSONInterpreter>(Expr, std::move(Base), BlockException)) {
    FJSON = FInterpreter->ReadExpression();
}

TJsExpression::~TJsExpression() = default;

std::shared_ptr<IJsExpression> TJsObject::GetExpr(const String& Code) {
    return std::make_shared<TJsExpression>(FJSONObj, Code, false);
}

bool TJsObject::Check(const String& Expr) {
    try {
        // Other exceptions than those caught below pass on to the caller.
        return TJsExpression(FJSONObj, Expr, true).DataType() != dtNil;
    } catch (const EAbort&) {
        return false;  // the expression cannot be evaluated
    } catch (const EListError&) {
        return false;  // a negative index
    } catch (const EConvertError&) {
        return false;  // an index beyond the 32-bit range
    }
}
