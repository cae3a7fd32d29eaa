#pragma once
// The checks of the ask-string dialog's OK: a value, its length and its
// characters. Characters are compared as code points; the illegal set is
// the default set, then the additional illegal characters appended, then
// every allowed character removed.

#include <string>

namespace launcher {

// " !#¤%&/\{}.,*'-" (¤ is U+00A4).
extern const std::u32string kDefaultIllegalCharacters;

std::u32string buildIllegalSet(const std::u32string& allowed, const std::u32string& additionalIllegal);

struct AskStringVerdict {
    bool accepted = false;
    // The message shown when refused ("Error" caption, stop icon).
    std::u32string message;
};

// maxLength -1: no limit.
AskStringVerdict checkAskString(const std::u32string& text, int maxLength, const std::u32string& allowed,
                                const std::u32string& additionalIllegal);

// "%d.%d.%d.%d" at the start of a text: four numbers each cut to 8 bits;
// false when four cannot be read.
bool readDottedAddress(const std::string& text, int parts[4]);

} // namespace launcher
