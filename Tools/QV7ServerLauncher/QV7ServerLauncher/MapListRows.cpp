/*
 * Builds and splits the "map [mode]" row names and derives the player limit from the modes in a
 * rotation.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/MapListRows.h"

#include "Core/StringTokenizer.h"
#include "Core/StringUtils.h"

namespace launcher {

std::string normaliseGameMode(const std::string& mode)
{
    for (const char* known : {"gpm_cq", "gpm_ti", "gpm_coop"}) {
        if (core::equalsNoCase(mode, known))
            return known;
    }
    return "gpm_cq";
}

std::string mapListRowText(const std::string& first, const std::string& mode)
{
    return first + " [" + mode + "]";
}

bool splitMapListRowName(const std::string& name, std::string& map, std::string& mode)
{
    map.clear();
    mode.clear();
    // "strike [gpm_cq]" gives "strike" and "gpm_cq"; a map name containing a blank would be cut at
    // it.
    core::StringTokenizer tokens(name, "[] ", true);
    if (!tokens.next())
        return false;
    map = tokens.token();
    if (!tokens.next())
        return false;
    mode = tokens.token();
    return true;
}

int maxPlayersForModes(const std::vector<std::string>& modes)
{
    int limit = 64;
    for (const std::string& mode : modes) {
        // Co-op sets 16 outright, while gpm_ti only lowers a limit above 48, so the order of modes
        // does not matter.
        if (mode == "gpm_coop")
            limit = 16;
        else if (mode == "gpm_ti" && limit > 48)
            limit = 48;
    }
    return limit;
}

} // namespace launcher
