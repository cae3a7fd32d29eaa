#pragma once
// The bots' radio world as the library knows it: the game's timer, the
// radio message kinds the game's module courier binds (a kind's data is
// that of the game message bound to it: the first value the lifetime of a
// received message, the second the cooldown between two sends), and the
// vehicle state behind a bot's calls for help from the bots' world. A
// broadcast goes to the game's radio ("IQVRadioComm"); while the game
// offers none it is reported once and goes nowhere. Players, their bots
// and strategic objects answer "none" until the bot manager and the
// strategic objects hand in lookups.

#include "AI/Main/RadioWorld.h"

#include <functional>

namespace ai {

class LibraryRadioWorld final : public RadioWorld {
public:
    using BotLookup = std::function<Bot*(int playerIndex)>;

    double getGameTime() override;
    bool getKind(int kind, RadioKindData& data) override;
    void broadcast(int speaker, int constant, int messageInt, const RadioKindData& data, int subject, int side,
                   std::uint8_t flag) override;
    bool playerExists(int playerIndex) override;
    bool isAIPlayer(int playerIndex) override;
    Bot* getBotOfPlayer(int playerIndex) override;
    bool getPlayerView(int, math::Vec3&, math::Vec3&) override { return false; }
    void tellSeats(int, int) override {}
    bool getVehicleState(const Bot& bot, RadioVehicleState& state) override;
    bool getSpottedTarget(int, int, RadioSpottedTarget&) override { return false; }
    void getStrategicObjectPositions(std::vector<math::Vec3>& out) override { out.clear(); }
    void reportSpotted(int, int, int) override {}
    bool getCertaintyAt(IAIObject* object, int side, double time, float& certainty) override;

    // The bot manager's bot of a player index.
    void setBotLookup(BotLookup lookup) { m_bots = std::move(lookup); }

private:
    BotLookup m_bots;
    bool m_reportedNoRadio = false;
};

} // namespace ai
