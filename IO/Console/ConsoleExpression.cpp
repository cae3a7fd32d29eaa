#include "IO/Console/ConsoleExpression.h"

#include "IO/Console/ConsoleTypes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace io {

namespace {

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether a number that does not fit a double is too large (rather than too
// small): the power of its first significant digit plus its exponent.
bool overflows(const char* first, const char* last, bool hex)
{
    const int digitPower = hex ? 4 : 1;
    const char exponentMark = hex ? 'p' : 'e';
    long long power = 0;
    bool significant = false;
    bool fraction = false;
    const char* p = first;
    for (; p < last; ++p) {
        const char c = *p;
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (!(hex ? isHexDigit(c) : (c >= '0' && c <= '9')))
            break;
        if (!significant && c != '0')
            significant = true;
        if (!fraction && significant)
            power += digitPower;
        else if (fraction && !significant)
            power -= digitPower;
    }
    if (p < last && (*p == exponentMark || *p == exponentMark - 'a' + 'A')) {
        ++p;
        bool negative = false;
        if (p < last && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        long long exponent = 0;
        for (; p < last && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000LL);
        power += negative ? -exponent : exponent;
    }
    return power > 0;
}

// The number at the start of the text as the C library's text-to-double
// conversion reads it in the "C" locale: white space, a sign, decimal or
// hexadecimal ("0x") digits with a point and an exponent, or inf, infinity
// and nan in any case. A text that does not begin with a number reads as 0;
// a value out of range as infinity or 0.
double leadingDouble(const std::string& text)
{
    const char* p = text.data();
    const char* last = p + text.size();
    while (p < last && isCSpace(*p))
        ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == last || *p == '+' || *p == '-')
        return 0.0;
    std::chars_format format = std::chars_format::general;
    if (last - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        (isHexDigit(p[2]) || (p[2] == '.' && last - p >= 4 && isHexDigit(p[3])))) {
        p += 2;
        format = std::chars_format::hex;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(p, last, value, format);
    if (ec == std::errc::result_out_of_range)
        value = overflows(p, last, format == std::chars_format::hex) ? HUGE_VAL : 0.0;
    else if (ec != std::errc())
        value = 0.0;
    return negative ? -value : value;
}

// A double stored in single precision; beyond the float range (after
// rounding) it becomes infinity.
float toFloat(double value)
{
    if (std::isnan(value))
        return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(value) >= 0x1.ffffffp127)
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float floatValue(const std::string& text) { return toFloat(leadingDouble(text)); }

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
