#pragma once
// A bot's radio ("IQVRadioComm"): the AI's radio kind becomes the game's
// target channel and the record goes to the game server's radio queue. No
// state; made at the first AI init and kept across levels.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVRadioComm.h"

namespace game {
struct RadioMessage;
}

namespace ai {

// The game's channel of an AI radio kind: 0 to 8 have their own, any other
// kind the game's default (19).
int gameRadioChannel(int aiKind);

// The record a bot's radio message makes: team, the three flags as the
// message id, the sender and the record kind, the player, the channel of
// the AI kind and the value.
game::RadioMessage makeAIRadioMessage(int team, int value, int aiKind, int flag1, int flag2, int flag3,
                                      int playerIndex);

class AIRadioComm final : public NamedInterface<IQVRadioComm, named::kRadioComm> {
public:
    void sendRadioMessage(int team, int value, int aiKind, int flag1, int flag2, int flag3,
                          int playerIndex) override;
};

} // namespace ai
