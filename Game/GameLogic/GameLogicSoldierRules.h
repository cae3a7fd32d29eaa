#pragma once
// The game rules soldiers ask on the server: the server's game logic keeps
// the list of player-controllable objects soldiers join and leave, takes the
// damage they report (drowning, barbed wire) through its damage rules, drops
// a man-down soldier's kit once its ragdoll has settled, answers the level's
// cold-breath setting and the man-down time, finds object spawners by id
// and titan parts for the vehicles' abandoned check; radio messages of hit
// materials and radio requests go out through the game server. The server
// game logic registers one while it exists.

#include "Game/Objects/Game/SoldierRules.h"

namespace game {

class GameLogic;

class GameLogicSoldierRules final : public ISoldierRules {
public:
    // The channel of a hit material's radio message.
    static constexpr int kRadioChannel = 13;

    explicit GameLogicSoldierRules(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    void addPlayerControlObject(world::IObject* object) override;
    void removePlayerControlObject(world::IObject* object) override;
    void applyDamage(world::IObject* object, float amount, world::IObject* attacker,
                     const math::Vec3& position) override;
    void postRadioMessage(int team, const std::string& message, world::IObject* soldier) override;
    void onManDown(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) override;
    bool usesColdBreath() override;
    float manDownTime() override;
    void radioRequest(world::IPlayer* player, int request) override;
    world::IObject* findObjectSpawner(int id) override;
    bool isTitanPart(world::IObject* object) override;

private:
    GameLogic& m_logic;
};

} // namespace game
