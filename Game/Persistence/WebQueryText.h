#pragma once
// Texts put into the URLs of the statistics web back-end's queries.

#include <string>

namespace game {

// The player search's nick: bytes "0" to "Z" (0x30 to 0x5A) and "a" to "z"
// pass unchanged, every other byte becomes "%" and two lower-case hex
// digits.
std::string escapeQueryText(const std::string& text);

// Any other parameter value (tokens, account tokens, a caller's text):
// letters, digits and "-", ".", "_", "~" pass, every other byte becomes "%"
// and two upper-case hex digits, so no value can add or change a parameter.
std::string encodeQueryValue(const std::string& text);

// A caller's parameter text ("&a=b&c", pieces split at "&"): every name
// and value percent-encoded as above, each piece led by "&", empty pieces
// dropped.
std::string encodeQueryParameters(const std::string& parameters);

} // namespace game
