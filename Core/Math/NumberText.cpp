#include "Core/Math/NumberText.h"

#include <charconv>
#include <cmath>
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
    if (!ok || !std::isfinite(f)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    value = f;
    return true;
}

bool readSeparator(std::istream& in)
{
    skipSpace(in);
    if (in.peek() == std::char_traits<char>::eof()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    in.get();
    return true;
}

} // namespace math::text
