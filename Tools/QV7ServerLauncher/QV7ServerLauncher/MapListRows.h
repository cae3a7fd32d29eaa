#pragma once
// The map-list page's record of an entry: the row name "map [mode]" that
// writing the list and counting the player limit split again, the three
// game modes the page knows, and the player limit a rotation allows.

#include <string>
#include <vector>

namespace launcher {

// "gpm_cq", "gpm_ti" and "gpm_coop" (any letter case) as themselves in
// lower case; any other text as "gpm_cq".
std::string normaliseGameMode(const std::string& mode);

// "%s [%s]" of the two texts.
std::string mapListRowText(const std::string& first, const std::string& mode);

// Splits a row name at '[', ']' and blanks: the first piece is the map, the
// second the mode. False when the name holds no delimiter or fewer than two
// pieces (map and mode are then what was found).
bool splitMapListRowName(const std::string& name, std::string& map, std::string& mode);

// 64, lowered to 16 by any "gpm_coop" and to 48 by any "gpm_ti" (exact
// texts; the lowest bound wins).
int maxPlayersForModes(const std::vector<std::string>& modes);

// The most entries a rotation built on the page holds.
constexpr int kMaxMapListEntries = 50;

} // namespace launcher
