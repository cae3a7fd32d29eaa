#pragma once
// What the armor asks of the game on the server: its periodic damage goes
// back through the server game logic's damage entry, removals through the
// game server, a revival to the ready clients; the titan manager answers the
// titan test and the terrain the water surface; its explosions go to the
// game logic's explosion entry; a destroyed beacon goes to the squad
// manager; the physics nodes and the world's lines answer for rest and
// pushes. The server game logic registers one while it exists.

#include "Game/Objects/GameLogicComp/ArmorRules.h"

namespace game {

class GameLogic;

class GameLogicArmorRules final : public IArmorRules {
public:
    // Share of a soldier's maximum hit points that earns an assist while no
    // round-results service keeps one: the share the kill credit asks of its
    // top damage dealer.
    static constexpr float kDefaultAssistPercentage = 50.0f;

    explicit GameLogicArmorRules(GameLogic& logic) : m_logic(logic) {}

    bool isServer() override;
    int gameStatus() override;
    void sendDamage(const ArmorDamage& damage) override;
    void requestExplosion(const ArmorExplosion& explosion) override;
    void removeObject(world::IObject* object) override;
    bool isTitanPart(world::IObject* object) override;
    float assistPercentage() override;
    float waterHeight(const math::Vec3& point) override;
    int networkIdOf(world::IObject* object) override;
    void sendRevived(int networkId) override;
    void throwUpwards(world::IObject* object, float speed) override;
    void beaconDestroyed(world::IObject* object) override;
    bool restsOnSomething(world::IObject* object) override;
    bool isAtRest(world::IObject* object) override;
    void wakeRoot(world::IObject* object) override;

private:
    GameLogic& m_logic;
};

} // namespace game
