#pragma once
// Conditions of the console keywords if and elseIf: one comparison or test of
// at most three words (left operand, operator, right operand), taken after
// variables and constants were replaced by their values.

#include <string>

namespace io {

// The value of the condition. error is always set: empty on success, the
// message otherwise (the value is then meaningless).
bool evaluateConsoleExpression(const std::string& left, const std::string& op, const std::string& right,
                               std::string& error);

// The interpreter's form: stores the value in result and returns true when
// the error text is empty.
bool evaluateCondition(const std::string& left, const std::string& op, const std::string& right, bool& result,
                       std::string& error);

} // namespace io
