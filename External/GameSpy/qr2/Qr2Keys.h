#pragma once
// The names of the query keys: one byte on the wire, a name in answers that
// list all keys. Ids 0 to 29 are the common keys; the game registers its
// own in 50 to 253.

namespace qr2 {

enum KeyType { kServerKeys = 0, kPlayerKeys = 1, kTeamKeys = 2 };
constexpr int kKeyTypeCount = 3;

// The common key ids the game answers.
enum CommonKey {
    kKeyHostname = 1,
    kKeyGamename = 2,
    kKeyGamever = 3,
    kKeyHostport = 4,
    kKeyMapname = 5,
    kKeyGametype = 6,
    kKeyGamevariant = 7,
    kKeyNumplayers = 8,
    kKeyNumteams = 9,
    kKeyMaxplayers = 10,
    kKeyGamemode = 11,
    kKeyTeamplay = 12,
    kKeyFraglimit = 13,
    kKeyTeamfraglimit = 14,
    kKeyTimeelapsed = 15,
    kKeyTimelimit = 16,
    kKeyRoundtime = 17,
    kKeyRoundelapsed = 18,
    kKeyPassword = 19,
    kKeyGroupid = 20,
    kKeyPlayer = 21,
    kKeyScore = 22,
    kKeySkill = 23,
    kKeyPing = 24,
    kKeyTeam = 25,
    kKeyDeaths = 26,
    kKeyPid = 27,
    kKeyTeamT = 28,
    kKeyScoreT = 29,
};

constexpr int kFirstCustomKey = 50;
constexpr int kLastKey = 253;

// Stores the name (the caller keeps it alive) under an id in 50 to 253;
// other ids are ignored.
void registerKey(int keyId, const char* name);
// The name of a key, "unknown" for an id without one.
const char* keyName(int keyId);

} // namespace qr2
