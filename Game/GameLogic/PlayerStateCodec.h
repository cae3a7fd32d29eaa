#pragma once
// The wire form of a player's replicated state: the 30-bit dirty mask and,
// in a fixed order, the groups of values whose bits are set. The writer
// refuses a value outside its field (stream error kind 4) and then leaves
// the stream as it found it; the reader stops at the end of the data and
// reports which groups arrived whole.

#include "Game/GameLogic/PlayerSnapshot.h"

#include <cstdint>

namespace net {
class BitStream;
}

namespace game {

// What the writer needs beyond the snapshot.
struct PlayerStateWriteContext {
    // The weapon in position i of the player's weapon-holding object is a
    // firearm that uses heat (overheated heat is then sent on its own scale).
    bool usesHeat[3] = {};
    // The player's live connected flag (not a snapshot value).
    bool connected = false;
};

// Per weapon position, what the receiving side's weapon-holding object has
// there: no firearm, a firearm without heat (heat reads as 0), or one with.
enum PlayerSlotHeat : int { PSHNoFirearm = -1, PSHNoHeat = 0, PSHUsesHeat = 1 };

struct PlayerStateReadResult {
    std::uint32_t mask = 0;     // the mask as read
    std::uint32_t complete = 0; // the mask bits whose groups were read whole
    bool maskRead = false;
    bool squadLeaderRead = false;
    bool commanderRead = false;   // bit 27's commander bit
    bool abilitiesRead = false;   // the ability flags and levels
    bool connectedRead = false;
    bool connected = false;
    std::uint32_t bits = 0;       // bits consumed
};

// Writes the update; false (stream position, length and error as before the
// call) when a value lies outside its field or the stream has no room.
bool writePlayerState(net::BitStream& stream, const PlayerSnapshot& snapshot, std::uint32_t mask,
                      const PlayerStateWriteContext& context);

// Reads an update over the snapshot (which holds the previous values). Only
// groups read whole change the snapshot; the error of a read past the data
// is cleared.
PlayerStateReadResult readPlayerState(net::BitStream& stream, PlayerSnapshot& snapshot, const int slotHeat[3]);

} // namespace game
