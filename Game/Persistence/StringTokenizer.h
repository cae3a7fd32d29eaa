#pragma once
// Splits a text into tokens at any of a set of delimiter bytes; runs of
// delimiters are skipped, so no token is empty.

#include <bitset>
#include <string>

namespace game {

class StringTokenizer {
public:
    StringTokenizer(std::string text, const std::string& delimiters);

    // Skips delimiters, then takes every byte up to the next delimiter or
    // the end. False with an empty token at the end of the text.
    bool next(std::string& token);

private:
    std::string m_text;
    std::bitset<256> m_delimiters;
    std::size_t m_position = 0;
};

} // namespace game
