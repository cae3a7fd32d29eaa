// Conditions of if and elseIf.

#include "IO/Console/ConsoleExpression.h"

#include <gtest/gtest.h>

namespace io {
namespace {

// Sends one table of conditions through evaluateConsoleExpression and then evaluateCondition, so
// both entry points must agree. A row holds the three texts of a condition, the expected truth
// value and the expected error text. When the error comes back empty, the value is checked on both
// paths; otherwise evaluateCondition has to return false and the value column is ignored.
TEST(ConsoleExpression, Table)
{
    struct Case {
        const char* left;
        const char* op;
        const char* right;
        bool value;
        const char* error;
    };
    // Ordering operators compare numbers, while equality compares text: "10" = "10.0" is false
    // although the numbers match. Text that is no number reads as 0, so "x" <= "-1" is false.
    // Values outside single precision become infinity or 0: 1e39 > 1e38 holds because the left
    // side is infinite, and 1e-400 > 0 fails.
    const Case cases[] = {
        {"0", "", "", false, ""},
        {"abc", "", "", false, ""},
        {"2", "", "", true, ""},
        {"not", "0", "", true, ""},
        {"!", "0", "", true, ""},
        {"not", "3", "", false, ""},
        {"1.5", ">", "1", true, ""},
        {"1.5", "greaterThan", "2", false, ""},
        {"2", ">=", "2", true, ""},
        {"2", "greaterOrEqualThan", "3", false, ""},
        {"1", "<", "1.5", true, ""},
        {"1", "lessThan", "1", false, ""},
        {"1", "<=", "1", true, ""},
        {"x", "lessOrEqualThan", "-1", false, ""},
        {"10", "=", "10.0", false, ""},
        {"10", "==", "10", true, ""},
        {"Abc", "equals", "abc", false, ""},
        {"a", "!=", "b", true, ""},
        {"a", "notEquals", "a", false, ""},
        {"1", "&", "2", true, ""},
        {"1", "&&", "0", false, ""},
        {"1", "and", "x", false, ""},
        {"0", "|", "1", true, ""},
        {"0", "||", "0", false, ""},
        {"0", "or", "7", true, ""},
        {"", "==", "", true, ""},
        {"", "=", "x", false, ""},
        {"", "equals", "", true, ""},
        {"", "!=", "", false, "Error: Syntax error in expression!"},
        {"1", ">", "", false, "Error: Syntax error in expression!"},
        {"1", "xor", "1", false, "Error: Unknown operand in expression \"xor\"!"},
        {"1", "AND", "1", false, "Error: Unknown operand in expression \"AND\"!"},
        // Operands are read as the C library's text-to-double conversion
        // reads them, then kept in single precision.
        {"1e39", ">", "1e38", true, ""},
        {"3.5e38", ">", "3e38", true, ""},
        {"1e400", ">=", "1e39", true, ""},
        {"-1e39", "<", "-3e38", true, ""},
        {"1e-400", ">", "0", false, ""},
        {"1e-400", "<", "1e-30", true, ""},
        {"0x10", ">", "15", true, ""},
        {"0X1p4", ">=", "16", true, ""},
        {"0x", "<", "1", true, ""},
        {"inf", ">", "3e38", true, ""},
        {"-Infinity", "<", "-3e38", true, ""},
        {"nan", "<", "1", false, ""},
        {"NAN", ">=", "1", false, ""},
        {" \t+2.5x", ">", "2", true, ""},
        {"+-2", "<", "0", false, ""},
        {".5", ">", "0.25", true, ""},
        {"2e", ">", "1.5", true, ""},
    };
    for (const Case& c : cases) {
        // Starts with leftover text, so a valid row passes only if the evaluation clears the error
        // itself.
        std::string error = "stale";
        const bool value = evaluateConsoleExpression(c.left, c.op, c.right, error);
        EXPECT_EQ(error, c.error) << c.left << " " << c.op << " " << c.right;
        if (error.empty()) {
            EXPECT_EQ(value, c.value) << c.left << " " << c.op << " " << c.right;
            // Starts as the opposite of the expected value, so a call that returns true without
            // writing its result fails here.
            bool result = !c.value;
            EXPECT_TRUE(evaluateCondition(c.left, c.op, c.right, result, error));
            EXPECT_EQ(result, c.value);
        } else {
            bool result = false;
            EXPECT_FALSE(evaluateCondition(c.left, c.op, c.right, result, error));
        }
    }
}

} // namespace
} // namespace io
