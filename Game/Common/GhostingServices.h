#pragma once
// What scoping and the control-object update ask of the players, the game
// logic, soldiers, projectiles and player-controlled objects. The game
// registers its implementation; while none is registered there are no other
// players, no reconnaissance, no commander view or assets, no projectile
// asks for the larger radius and no soldier is enclosed or holds a kit.

#include <vector>

namespace math {
struct Mat4;
struct Vec3;
}
namespace world {
class IObject;
}

namespace game {

class IPlayer;

class IGhostingServices {
public:
    // Every player of the player manager, in its order.
    virtual void getPlayers(std::vector<IPlayer*>& players) = 0;
    // The game logic has a reconnaissance manager.
    virtual bool hasReconnaissance() = 0;
    // The reconnaissance manager reports the team as fully revealed.
    virtual bool isTeamRevealed(int team) = 0;
    // The position of an active reconnaissance source of the team.
    virtual bool getReconnaissanceSource(int team, math::Vec3& position) = 0;
    // The radius of enemy scoping around such a source.
    virtual float getReconnaissanceRadius() = 0;
    // The transformation of the squad manager's commander view of a team.
    virtual bool getCommanderView(int team, math::Mat4& transform) = 0;
    // The objects of the game logic's list whose root team is the team and
    // whose template kind is 1 to 4.
    virtual void getCommanderAssets(int team, std::vector<world::IObject*>& assets) = 0;
    // A projectile that asks to be scoped up to the larger radius.
    virtual bool usesLargerRadius(world::IObject* projectile) = 0;
    // The vehicle a soldier sits enclosed in, or null.
    virtual world::IObject* getEnclosingObject(world::IObject* soldier) = 0;
    // The kit a soldier holds, or null.
    virtual world::IObject* getKit(world::IObject* soldier) = 0;
    // The index of the player an object's networkable belongs to, or -1.
    virtual int getOwnerPlayerIndex(world::IObject* owner) = 0;
    // The soldier a player-controlled object reports for the control
    // update, or null.
    virtual world::IObject* getReportedSoldier(world::IObject* playerControlObject) = 0;

protected:
    ~IGhostingServices() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setGhostingServices(IGhostingServices* services);
IGhostingServices* getGhostingServices();

} // namespace game
