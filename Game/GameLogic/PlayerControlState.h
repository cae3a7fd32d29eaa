#pragma once
// The control state: the small block of a player's own HUD values (pulses,
// status bits, the direction and range markers, the figures of the weapons
// of the controlled object, spawn tick, health, a few flags) that only the
// player's own client receives, inside the update of the object it controls.

#include <cstdint>

namespace net {
class BitStream;
}

namespace game {

// The figures of one weapon position of the control object.
struct PlayerControlFigures {
    bool present = false;
    int zoomLevel = 0;    // 2 bits
    int fireModeBits = 0; // 2 bits
    int fireValue = 0;    // 2 bits
    int rounds = 0;       // -1..magazineSize
    int magazineSize = 0;
    int magazines = 0;    // -1..maxMagazines
    int maxMagazines = 0;
    float heat = 0.0f;
    bool usesHeat = false;
};

struct PlayerControlState {
    bool respawnPulse = false;
    bool eventB = false, eventA1 = false, eventA2 = false, eventC = false;
    std::uint8_t statusBits = 0;
    bool hasDirection = false;
    float directionAngle = 0.0f; // radians
    bool hasRange = false;
    float range = 0.0f;
    PlayerControlFigures figures[3];
    bool hasZoomCharge = false; // the weapon in position 0 has a zoom component
    float zoomCharge = 0.0f;
    std::uint32_t spawnTick = 0;
    bool manDown = false;
    // Health as 0..255 of the soldier's maximum; absent without an armored
    // soldier as default vehicle.
    bool hasHealth = false;
    float health = 0.0f;
    float maxHealth = 0.0f;
    int healthByte = 0; // what was read
    bool insideCP = false, sprinting = false, wasSprinting = false, commander = false;
};

// The health figure the block carries: ceil(max(health, 0)) / max x 255,
// truncated and kept in 0..255 (0 for a maximum that is not positive).
int playerControlHealthByte(float health, float maxHealth);

// Writes the block; false with the stream's error set when it has no room.
bool writePlayerControlState(net::BitStream& stream, const PlayerControlState& state);

// Reads the block into state. The field widths come from the figures'
// magazine size, maximum magazines and heat use, which the caller fills from
// its own firearms first. Stops at the end of the data, clears the error and
// answers false; what was read before stays in state.
bool readPlayerControlState(net::BitStream& stream, PlayerControlState& state);

} // namespace game
