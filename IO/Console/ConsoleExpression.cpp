#include "IO/Console/ConsoleExpression.h"

#include "IO/Console/ConsoleTypes.h"

namespace io {

namespace {

// A text that does not begin with a number reads as 0 both ways.
float floatValue(const std::string& text)
{
    float v = 0.0f;
    readConsoleFloat(text, v);
    return v;
}

bool truthValue(const std::string& text)
{
    int v = 0;
    readConsoleInt(text, v);
    return v != 0;
}

const char* const kSyntaxError = "Error: Syntax error in expression!";

} // namespace

bool evaluateConsoleExpression(const std::string& left, const std::string& op, const std::string& right,
                               std::string& error)
{
    error.clear();
    const bool equality = op == "=" || op == "==" || op == "equals";
    if (left.empty()) {
        if (equality)
            return right.empty();
        error = kSyntaxError;
        return false;
    }
    if (op.empty())
        return truthValue(left);
    if ((left == "!" || left == "not") && right.empty())
        return !truthValue(op);
    if (right.empty()) {
        error = kSyntaxError;
        return false;
    }
    if (equality)
        return left == right;
    if (op == "!=" || op == "notEquals")
        return left != right;
    if (op == ">" || op == "greaterThan")
        return floatValue(left) > floatValue(right);
    if (op == ">=" || op == "greaterOrEqualThan")
        return floatValue(left) >= floatValue(right);
    if (op == "<" || op == "lessThan")
        return floatValue(left) < floatValue(right);
    if (op == "<=" || op == "lessOrEqualThan")
        return floatValue(left) <= floatValue(right);
    if (op == "&" || op == "&&" || op == "and")
        return truthValue(left) && truthValue(right);
    if (op == "|" || op == "||" || op == "or")
        return truthValue(left) || truthValue(right);
    error = "Error: Unknown operand in expression \"" + op + "\"!";
    return false;
}

bool evaluateCondition(const std::string& left, const std::string& op, const std::string& right, bool& result,
                       std::string& error)
{
    result = evaluateConsoleExpression(left, op, right, error);
    return error.empty();
}

} // namespace io
