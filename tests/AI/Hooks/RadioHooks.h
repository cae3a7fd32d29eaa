#pragma once
// The team radio's hooks: what a bot's radio holds of the messages the
// players of its side sent.

namespace ai::test {

// 1 when the player's bot holds a message of the kind from the sender in
// its inbox (any sender for -1), 0 when not, -1 without a bot or without
// its radio.
int botHeardMessage(int playerId, int kind, int sender);

} // namespace ai::test
