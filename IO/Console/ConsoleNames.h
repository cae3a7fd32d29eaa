#pragma once
// Name comparisons of the console: letters A-Z match a-z, every other byte
// only itself. Inline, for the interpreter's hot path.

#include <string_view>

namespace io {

// Character classes: bit 1 white space, bit 2 blank or tab, bit 4 digit,
// bit 8 the end of an unquoted word (blank, tab or quote).
struct ConsoleCharClasses {
    unsigned char bits[256] = {};
    constexpr ConsoleCharClasses()
    {
        for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
            bits[static_cast<unsigned char>(c)] |= 1;
        bits[static_cast<unsigned char>(' ')] |= 2;
        bits[static_cast<unsigned char>('\t')] |= 2;
        for (char c : {' ', '\t', '"'})
            bits[static_cast<unsigned char>(c)] |= 8;
        for (char c = '0'; c <= '9'; ++c)
            bits[static_cast<unsigned char>(c)] |= 4;
    }
};
inline constexpr ConsoleCharClasses kConsoleCharClasses;

inline bool isConsoleSpace(char c) { return kConsoleCharClasses.bits[static_cast<unsigned char>(c)] & 1; }
inline bool isConsoleBlank(char c) { return kConsoleCharClasses.bits[static_cast<unsigned char>(c)] & 2; }
inline bool isConsoleWordStop(char c) { return kConsoleCharClasses.bits[static_cast<unsigned char>(c)] & 8; }
inline bool isConsoleDigit(char c) { return kConsoleCharClasses.bits[static_cast<unsigned char>(c)] & 4; }

inline unsigned char foldConsoleChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return static_cast<unsigned char>(u + (static_cast<unsigned char>(u - 'A') < 26 ? 32 : 0));
}

inline bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldConsoleChar(a[i]) != foldConsoleChar(b[i]))
            return false;
    return true;
}

inline bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

inline int compareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = foldConsoleChar(a[i]), y = foldConsoleChar(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace io
