#pragma once
// Splits a text into the non-empty pieces between delimiter characters, such
// as the ";"-separated number lists of animation bundles or the launcher's
// map list lines.

#include <cstdint>
#include <string>

namespace core {

class StringTokenizer {
public:
    // Every character of delimiters is a delimiter. With requireDelimiter a
    // text that holds no delimiter at all yields nothing.
    StringTokenizer(const std::string& text, const std::string& delimiters, bool requireDelimiter);

    // Finds the next non-empty piece and keeps it in token(); false when no
    // piece is left.
    bool next();
    const std::string& token() const { return m_token; }

private:
    bool m_requireDelimiter;
    std::string m_token;
    std::string m_text;
    std::string m_delimiters;
    std::uint32_t m_position = 0;
};

} // namespace core
