#pragma once
// A radio message record: what a player's radio message carries from the
// game server's queue to the receivers, and what a client posts on the
// network channel (id 13) when one arrives.

namespace game {

struct RadioMessage {
    // The sending player's index when that player is an AI player, else 255.
    int sender = 255;
    int messageId = 0;
    int playerIndex = 0;
    int team = 0;
    int value = 0;
    // The target channel, 0 to 19.
    int channel = 0;
    // 3 for a player's radio message.
    int kind = 0;
};

} // namespace game
