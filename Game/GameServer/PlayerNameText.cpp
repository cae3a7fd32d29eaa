/*
 * Copies a name byte by byte, putting "_" in place of control characters.
 */
#include "Game/GameServer/PlayerNameText.h"

namespace game {

std::string playerNameText(const std::string& name)
{
    std::string text;
    text.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            text += '_';
        } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // A control character of the second range, as UTF-8 writes it.
            text += '_';
            // Skips the second byte, so C2 85 gives one "_".
            ++i;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text.empty() ? kDefaultPlayerName : text;
}

} // namespace game
