#pragma once
// A player name as a client gives it, made into text the server can show:
// the name reaches the log, the operator's terminal and administration
// answers, so control characters never pass.

#include <string>

namespace game {

// The default name of a player whose client gave none.
inline constexpr const char* kDefaultPlayerName = "Player";

// The name with every control character (the bytes below 0x20, 0x7F and
// the UTF-8 forms of U+0080 to U+009F) replaced by "_"; an empty name
// becomes the default name.
std::string playerNameText(const std::string& name);

} // namespace game
