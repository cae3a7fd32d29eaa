#pragma once
// The game rules the runtimes of the ability, team change, radio and
// script-event components ask on the server: the teams of objects and of
// attackers, handing a player-controlled object over to a team with the
// clients told, and radio messages to teams and to an object's driver
// through the game server. The server game logic registers one while it
// exists.

#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"

namespace game {

class GameLogic;

class GameLogicTemplateComponentRules final : public IGameLogicComponentRules {
public:
    // The channels of team messages and of messages to a driver.
    static constexpr int kTeamRadioChannel = 13;
    static constexpr int kDriverRadioChannel = 10;
    // The class of remote-controlled object templates: such a child speaks
    // for the team of the tree it stands in.
    static constexpr int kRemoteControlledClassId = 40002;

    explicit GameLogicTemplateComponentRules(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    int objectTeam(world::IObject* object) override;
    int attackerTeam(world::IObject* attacker) override;
    bool changeObjectTeam(world::IObject* object, world::IObject* attacker, int team) override;
    void postRadioMessage(int team, const std::string& message, world::IObject* object) override;
    bool driverTakesMessages(world::IObject* object) override;
    void sendDriverRadioMessage(world::IObject* object, const std::string& message, bool automatic) override;

private:
    GameLogic& m_logic;
};

} // namespace game
