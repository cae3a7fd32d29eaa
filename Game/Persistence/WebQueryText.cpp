/*
 * Percent-encodes text for query URLs under two rule sets that differ in plain bytes and hex case
 * but share one escape helper.
 */
#include "Game/Persistence/WebQueryText.h"

namespace game {

namespace {

void webQueryAppendEscaped(std::string& out, unsigned char c, const char* digits)
{
    // The high four bits come first: 0x2F gives digits 2 and 15, so "%2F" with the upper-case
    // digits. The unsigned parameter keeps both indexes within 0 to 15.
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 15];
}

} // namespace

std::string escapeQueryText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 0x30 && c <= 0x5A) || (c >= 'a' && c <= 'z'))
            out += static_cast<char>(c);
        else
            webQueryAppendEscaped(out, c, "0123456789abcdef");
    }
    return out;
}

std::string encodeQueryValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain)
            out += static_cast<char>(c);
        else
            webQueryAppendEscaped(out, c, "0123456789ABCDEF");
    }
    return out;
}

std::string encodeQueryParameters(const std::string& parameters)
{
    std::string out;
    std::size_t at = 0;
    // For "&a=b&c" (6 bytes) the pieces are an empty one, "a=b" and "c"; at is then 7 and the loop
    // ends.
    while (at <= parameters.size()) {
        std::size_t end = parameters.find('&', at);
        if (end == std::string::npos)
            end = parameters.size();
        const std::string piece = parameters.substr(at, end - at);
        if (!piece.empty()) {
            // Only the first "=" splits name from value, so "a=b=c" gives "&a=b%3Dc".
            const std::size_t equals = piece.find('=');
            out += '&';
            if (equals == std::string::npos) {
                out += encodeQueryValue(piece);
            } else {
                out += encodeQueryValue(piece.substr(0, equals));
                out += '=';
                out += encodeQueryValue(piece.substr(equals + 1));
            }
        }
        at = end + 1;
    }
    return out;
}

} // namespace game
