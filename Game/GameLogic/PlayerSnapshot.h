#pragma once
// One captured state of a player as its clients see it: the values the
// player's networkable compares between two captures and writes behind its
// 30-bit dirty mask, and the bit of the mask each group of values rides on.

#include <cstdint>

namespace game {

// The figures of one weapon position of the object a player controls.
struct PlayerWeaponSlot {
    std::uint8_t active = 0;
    std::int32_t rounds = 0; // magazine 0, -1..62
    std::int32_t fireValue = 0; // 0..3
    std::uint8_t hasSpareMagazine = 0;
    float heat = 0.0f;
    std::int32_t fireModeBits = 0; // 0..15

    bool operator==(const PlayerWeaponSlot&) const = default;
};

struct PlayerSnapshot {
    float receiveTime = 0.0f; // receiving side only
    std::uint8_t alive = 0;
    std::int32_t deaths = 0, kills = 0, teamKills = 0; // 0..2047
    std::int32_t rplScore = 0, score = 0;              // -2047..2047
    std::int32_t dogTags = 0;                          // 0..2047
    std::int32_t team = -1;
    std::int32_t cameraMode = 0;
    std::int32_t sgr = 0;
    std::int32_t squadId = 0;
    std::int32_t rank = -1;
    std::uint8_t squadLeader = 0, commander = 0;
    std::uint8_t abilityFlags[6] = {};
    float abilityLevels[4] = {};
    std::uint8_t fholder = 0;
    std::uint8_t reservedFlag = 0;
    std::int32_t weaponChangeCounter = 0;
    PlayerWeaponSlot slots[3];
    std::uint8_t sprinting = 0, wasSprinting = 0;
    std::uint32_t spawnTick = 0;
    std::uint8_t manDown = 0;
    std::uint16_t ping = 0;
    std::uint8_t countValue = 0;
    std::uint8_t kitIndex = 0;
    std::uint8_t unlocks[4] = {};
    std::uint8_t fieldUnlocks[4] = {};
    std::uint8_t cameraExtra = 0;
    std::uint8_t freeCameraActive = 0;
    std::uint8_t commanderScreen = 0;
    std::uint8_t statusBits = 0;
    std::int32_t killerIndex = -1;
};

// Dirty mask bits of the player state (bits 2, 30 and 31 are never used).
enum PlayerStateBit : std::uint32_t {
    PSBAlive = 1u << 0,
    PSBSgr = 1u << 1,
    PSBScore = 1u << 3,
    PSBReserved = 1u << 4,
    PSBSpawn = 1u << 5,
    PSBWeaponSlot0 = 1u << 6,
    PSBWeaponSlot1 = 1u << 7,
    PSBPing = 1u << 8,
    PSBTeam = 1u << 9,
    PSBCameraMode = 1u << 10,
    PSBCountValue = 1u << 11,
    PSBKitIndex = 1u << 12,
    PSBSquadId = 1u << 13,
    PSBRank = 1u << 14,
    PSBFreeCamera = 1u << 15,
    PSBAllWeaponSlots = 1u << 16,
    PSBWeaponSlot2 = 1u << 17,
    PSBSprinting = 1u << 18,
    PSBEventA = 1u << 19,
    PSBEventB = 1u << 20,
    PSBEventC = 1u << 21,
    PSBFholder = 1u << 22,
    PSBCommanderScreen = 1u << 23,
    PSBStatusBits = 1u << 24,
    PSBKillerIndex = 1u << 25,
    PSBWeaponCounter = 1u << 26,
    PSBCommandGroup = 1u << 27,
    PSBUnlocks = 1u << 28,
    PSBFieldUnlocks = 1u << 29,
};

constexpr std::uint32_t kPlayerStateMaskBits = 30;
constexpr std::uint32_t kPlayerStateAllBits = (1u << kPlayerStateMaskBits) - 1u;
constexpr std::uint32_t kPlayerWeaponSlotBits[3] = {PSBWeaponSlot0, PSBWeaponSlot1, PSBWeaponSlot2};

// The mask bits whose groups differ between two captures (the comparison of
// a capture; weapon slots compare their active flags only, and the camera
// mode only counts when the player has a camera).
std::uint32_t comparePlayerSnapshots(const PlayerSnapshot& previous, const PlayerSnapshot& current, bool hasCamera);

} // namespace game
