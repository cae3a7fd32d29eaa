/*
 * Writes and reads decimal numbers independently of the stream's locale. The readers skip blanks,
 * take the sign themselves, scan the longest numeric prefix and convert it to double, then narrow
 * to float and reject what is not finite. The stream and in-memory versions follow the same
 * grammar and must be kept alike. A caller alternates readFloat() and readSeparator() to walk a
 * list of values.
 */
#include "Core/Math/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace math::text {

namespace {

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

void skipSpace(std::istream& in)
{
    int c = in.peek();
    while (c != std::char_traits<char>::eof() && isSpace(c)) {
        in.get();
        c = in.peek();
    }
}

} // namespace

void writeFloat(std::ostream& out, float value)
{
    // The scratch stream carries the classic locale, so out's own locale is neither used nor
    // changed. A width set on out pads the finished text as a whole.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.flags(out.flags());
    text.precision(out.precision());
    text << value;
    out << text.str();
}

bool readFloat(std::istream& in, float& value)
{
    skipSpace(in);
    std::string token;
    int c = in.peek();
    auto take = [&]() {
        token.push_back(static_cast<char>(in.get()));
        c = in.peek();
    };
    // The sign is kept out of token because from_chars does not accept a leading '+'.
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.get();
        c = in.peek();
    }
    bool digits = false;
    while (isDigit(c)) {
        take();
        digits = true;
    }
    if (c == '.') {
        take();
        while (isDigit(c)) {
            take();
            digits = true;
        }
    }
    // An 'e' is taken even when no exponent digits follow: "1e" is consumed whole and from_chars
    // converts just the "1".
    if (digits && (c == 'e' || c == 'E')) {
        take();
        if (c == '+' || c == '-')
            take();
        while (isDigit(c))
            take();
    }
    // Reaching the end right after a number is no failure.
    if (c == std::char_traits<char>::eof())
        in.clear(in.rdstate() & ~std::ios::failbit);

    double v = 0.0;
    bool ok = digits;
    if (ok) {
        const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
        ok = ec == std::errc() && ptr != token.data();
    }
    const float f = static_cast<float>(negative ? -v : v);
    // 1e39 fits a double but not a float, so the range check is made after narrowing.
    if (!ok || !std::isfinite(f)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    value = f;
    return true;
}

bool readSeparator(std::istream& in)
{
    // Blanks before the separator are skipped, so a blank cannot itself be the separator.
    skipSpace(in);
    if (in.peek() == std::char_traits<char>::eof()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    in.get();
    return true;
}

bool readFloat(std::string_view text, std::size_t& i, float& value)
{
    // Digits with an optional point and no exponent, at most 15 of them: the
    // value is an exact integer divided by an exact power of ten, so one
    // division gives the correctly rounded double, as from_chars would. The
    // integer is gathered while the number is scanned.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kExactDigits = 15;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::uint64_t mantissa = 0;
    int count = 0;
    int fraction = 0;
    auto take = [&](char c) {
        // Digits past the fifteenth are only counted, which keeps mantissa from overflowing; the
        // count then sends the number to from_chars.
        if (++count <= kExactDigits)
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    };
    while (i < text.size() && isDigit(text[i]))
        take(text[i++]);
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            take(text[i++]);
            ++fraction;
        }
    }
    const bool digits = count > 0;
    bool exponent = false;
    if (digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        exponent = true;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    // i may already have moved past blanks, a sign or a point when this fails.
    if (!digits)
        return false;
    double v = 0.0;
    // "12.50" gathers mantissa 1250 with fraction 2, and 1250 / 100 gives 12.5. Leading zeros
    // count as digits too, so fraction never exceeds 15 and stays inside kPowers.
    if (!exponent && count <= kExactDigits) {
        v = fraction > 0 ? static_cast<double>(mantissa) / kPowers[fraction] : static_cast<double>(mantissa);
    } else {
        const auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + i, v);
        if (ec != std::errc() || ptr == text.data() + start)
            return false;
    }
    const float f = static_cast<float>(negative ? -v : v);
    if (!std::isfinite(f))
        return false;
    value = f;
    return true;
}

bool readSeparator(std::string_view text, std::size_t& i)
{
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i >= text.size())
        return false;
    ++i;
    return true;
}

} // namespace math::text
