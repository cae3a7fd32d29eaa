#pragma once
// A trigger object of the level as the trigger manager drives it: the
// object reacts to shots and explosions near it and periodically tests the
// objects inside its radius. Trigger objects register with the trigger
// manager when they are made and leave it when they go.

namespace math {
struct Vec3;
}
namespace world {
class IObject;
}

namespace game {

// Bits of a trigger's event mask.
enum TriggerEventKind : int {
    TEKPeriodicA = 1,
    TEKWeaponFired = 2,
    TEKPeriodicB = 4,
    TEKExplosion = 8,
};

class ITriggerObject {
public:
    virtual int getEvents() = 0;
    virtual bool isInRange(const math::Vec3& position) = 0;
    virtual void onEvent(int kind, world::IObject* source) = 0;
    // The periodic test of the objects inside the trigger.
    virtual void test() = 0;
    // Queries and keeps the objects within the trigger's radius; true when
    // there is at least one.
    virtual bool hasObjectsNear() = 0;
    // Collects the level objects linked to the trigger by its id.
    virtual void prepare() = 0;
    // On the server: prepare found at least one linked object.
    virtual bool isReady() = 0;

protected:
    ~ITriggerObject() = default;
};

} // namespace game
