/*
 * Maps key ids to names through one table shared by the whole process, which starts with the
 * common names and takes the game's own through registerKey.
 */
#include "External/GameSpy/qr2/Qr2Keys.h"

namespace qr2 {

namespace {

// Ids 30 to 253 start as null, so keyName answers "unknown" for them until registerKey fills a
// slot.
const char* g_qr2KeyNames[kLastKey + 1] = {
    "",              "hostname",     "gamename",  "gamever",  "hostport", "mapname",   "gametype",
    "gamevariant",   "numplayers",   "numteams",  "maxplayers", "gamemode", "teamplay", "fraglimit",
    "teamfraglimit", "timeelapsed",  "timelimit", "roundtime", "roundelapsed", "password", "groupid",
    "player_",       "score_",       "skill_",    "ping_",    "team_",    "deaths_",   "pid_",
    "team_t",        "score_t",
};

} // namespace

void registerKey(int keyId, const char* name)
{
    if (keyId < kFirstCustomKey || keyId > kLastKey)
        return;
    g_qr2KeyNames[keyId] = name;
}

const char* keyName(int keyId)
{
    if (keyId < 0 || keyId > kLastKey || !g_qr2KeyNames[keyId])
        return "unknown";
    return g_qr2KeyNames[keyId];
}

} // namespace qr2
