/*
 * Formats the version text once, on the first call, into a static buffer, so the returned pointer
 * stays valid throughout the run.
 */
#include "Game/Main/Version.h"

#include <cstdio>

namespace game {

const char* getVersionString()
{
    static char buffer[32];
    // The static's initializer runs once, even when several threads call at the same time.
    static const bool formatted = [] {
        std::snprintf(buffer, sizeof buffer, "%i.%02i.%i.%i", kVersionMajor, kVersionMinor,
                      kVersionBuild, kVersionRevision);
        return true;
    }();
    (void)formatted;
    return buffer;
}

std::uint32_t getNetworkVersion() { return 0x16001900u; }

} // namespace game
