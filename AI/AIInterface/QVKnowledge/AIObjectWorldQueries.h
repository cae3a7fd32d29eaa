#pragma once
// What AI objects and their components ask of the game's objects beyond the
// world object interfaces: a soldier's pose, pose camera and kit type, a
// projectile's team and the objects' ids; what AI players ask of the kits
// the level gives each team. The game's answers are the default; a test may
// put its own in their place.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {
class IObject;
class IObjectTemplate;
class IPlayerControlObject;
} // namespace world

namespace ai {

class AIObjectWorldQueries {
public:
    virtual ~AIObjectWorldQueries() = default;
    // The soldier's pose 0 to 3 (standing, crouching, lying, swimming);
    // -1 for an object that is no soldier.
    virtual int soldierPose(world::IObject* object);
    // The soldier's camera position for a game pose 0 to 2.
    virtual math::Vec3 poseCameraPosition(world::IObject* object, int gamePose);
    // The kit type of the soldier's kit; 14 (no kit) otherwise.
    virtual int kitType(world::IObject* object);
    // The name of the object template of the soldier's kit; empty without.
    virtual std::string kitTemplateName(world::IObject* object);
    // The vehicle's controller index and flag; -1 and false for objects
    // that keep none.
    virtual int controllerIndex(world::IPlayerControlObject* control);
    virtual bool controllerFlag(world::IPlayerControlObject* control);
    virtual world::IObject* findObjectById(std::uint32_t id);
    virtual bool isProjectile(world::IObject* object);
    // The team of the projectile's firing player; 0 without one.
    virtual int projectileTeam(world::IObject* object);
    // The kit template the game logic names for team and kit; null without.
    virtual world::IObjectTemplate* kitTemplate(int team, int kit);
    // The item templates of the kit's unlock level number in branch kind
    // (the kit's items of that kind and number); empty for no kit.
    virtual std::vector<world::IObjectTemplate*> kitItems(world::IObjectTemplate* kit, int kind, int number);
    // The kit template's slot value (3 unless set); -1 for no kit.
    virtual int kitSlot(world::IObjectTemplate* kit);
};

// The queries in force (the game's unless replaced).
AIObjectWorldQueries& aiObjectWorldQueries();
// Null restores the game's.
void setAIObjectWorldQueries(AIObjectWorldQueries* queries);

} // namespace ai
