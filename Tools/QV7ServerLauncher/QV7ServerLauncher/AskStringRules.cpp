/*
 * Holds the checks behind the ask-string dialog's OK and the reader for dotted addresses.
 * checkAskString tests for empty text, then length, then characters, and returns at the first
 * failure, so one message is reported. buildIllegalSet supplies the characters it searches for.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/AskStringRules.h"

#include <cstdio>

namespace launcher {

const std::u32string kDefaultIllegalCharacters = U" !#\u00A4%&/\\{}.,*'-";

std::u32string buildIllegalSet(const std::u32string& allowed, const std::u32string& additionalIllegal)
{
    // Allowed characters win over both sources: with "." allowed, the default "." is dropped and
    // "1.2" passes.
    std::u32string set = kDefaultIllegalCharacters + additionalIllegal;
    std::u32string out;
    for (char32_t c : set) {
        if (allowed.find(c) == std::u32string::npos)
            out += c;
    }
    return out;
}

AskStringVerdict checkAskString(const std::u32string& text, int maxLength, const std::u32string& allowed,
                                const std::u32string& additionalIllegal)
{
    AskStringVerdict verdict;
    if (text.empty()) {
        verdict.message = U"You must enter a value!";
        return verdict;
    }
    // Any negative limit other than -1 counts as 0 and refuses all non-empty text.
    if (maxLength != -1 && text.size() > static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength)) {
        const std::string number = std::to_string(maxLength);
        verdict.message = U"The string is to long! (maximum number of characters: " +
                          std::u32string(number.begin(), number.end()) + U")";
        return verdict;
    }
    const std::u32string illegal = buildIllegalSet(allowed, additionalIllegal);
    const std::size_t at = text.find_first_of(illegal);
    if (at != std::u32string::npos) {
        verdict.message = U"The string contains illegal characters: " + std::u32string(1, text[at]);
        return verdict;
    }
    verdict.accepted = true;
    return verdict;
}

bool readDottedAddress(const std::string& text, int parts[4])
{
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
        return false;
    // Only the low 8 bits stay, so 300 becomes 44; on false, parts is left untouched.
    parts[0] = a & 0xff;
    parts[1] = b & 0xff;
    parts[2] = c & 0xff;
    parts[3] = d & 0xff;
    return true;
}

} // namespace launcher
