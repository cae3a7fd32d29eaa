#pragma once
// The game server's answers to what scoping, the initial state and the
// control-object update ask of the game: the players of the roster (as the
// connections know them), the kit a soldier wears, the commander's view of a
// team, and whether a team is fully revealed by its satellite scan. The game
// server registers one for as long as it exists.
//
// What no part of the game keeps yet is answered as "none": the position
// and radius of a reconnaissance source (the radius has no value of its
// own), commander assets by template kind, the projectiles' larger radius,
// the vehicle a soldier sits enclosed in, the owner of a networkable and
// the soldier a player-controlled object reports.

#include "Game/Common/GhostingServices.h"

namespace game {

class ServerGhostingServices final : public IGhostingServices {
public:
    void getPlayers(std::vector<IPlayer*>& players) override;
    // While the commander assets exist (the server game logic keeps them).
    bool hasReconnaissance() override;
    // The team's satellite scan runs.
    bool isTeamRevealed(int team) override;
    bool getReconnaissanceSource(int team, math::Vec3& position) override;
    float getReconnaissanceRadius() override;
    // The transformation of the squad manager's overhead camera of the team.
    bool getCommanderView(int team, math::Mat4& transform) override;
    void getCommanderAssets(int team, std::vector<world::IObject*>& assets) override;
    bool usesLargerRadius(world::IObject* projectile) override;
    world::IObject* getEnclosingObject(world::IObject* soldier) override;
    // The soldier's child that is a kit.
    world::IObject* getKit(world::IObject* soldier) override;
    int getOwnerPlayerIndex(world::IObject* owner) override;
    world::IObject* getReportedSoldier(world::IObject* playerControlObject) override;
};

} // namespace game
