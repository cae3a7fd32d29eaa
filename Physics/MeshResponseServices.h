#pragma once
// What the mesh object responses ask of the game side: the team of a
// player-controlled object, whether a helicopter engine drives an object,
// and the effects and collision sounds of material pairs. The game registers its answer; while nothing is
// registered no team passes through anything, nothing counts as a
// helicopter and no effect or sound exists.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace physics {

class IMeshResponseServices {
public:
    // The team (1 or 2) of a player-controlled object; 0 when it has none.
    virtual int getPlayerControlTeam(world::IObject* playerControlObject) = 0;
    // A helicopter engine below the object's root drives it.
    virtual bool isDrivenByHelicopter(world::IObject* object) = 0;
    // The pair's effect template for key 0 exists.
    virtual bool hasEffectTemplate(int material, int otherMaterial) = 0;
    // The pair's collision sound for key 0 (with fallback), or null.
    virtual void* getCollisionSound(int material, int otherMaterial) = 0;
    // Triggers the sound at the position.
    virtual void playCollisionSound(void* sound, const math::Vec3& position) = 0;

protected:
    ~IMeshResponseServices() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setMeshResponseServices(IMeshResponseServices* services);
IMeshResponseServices* getMeshResponseServices();

} // namespace physics
