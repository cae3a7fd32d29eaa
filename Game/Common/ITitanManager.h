#pragma once
// The titans as the commander's titan orders reach them: each team's titan
// and its physics sync, which takes a move target and fills the 36-byte
// sync record the clients receive. The game rules publish their manager in
// g_titanManager; while none is published a titan order does nothing.

#include <cstdint>

namespace world {
class IObject;
}

namespace game {

class ITitanPhysicsSync {
public:
    // A move target (x, z) to be reached from the given game step.
    virtual void setMoveTarget(unsigned step, float x, float z) = 0;
    // False without a physics sync; otherwise fills the sync record, field
    // by field little-endian.
    virtual bool fillState(std::uint8_t (&record)[36]) = 0;

protected:
    ~ITitanPhysicsSync() = default;
};

class ITitanManager {
public:
    // The titan of team 1 or 2, or null.
    virtual ITitanPhysicsSync* getTitan(int team) = 0;
    // The object is a titan's root object; a part of a titan.
    virtual bool isTitan(world::IObject*) { return false; }
    virtual bool isTitanPart(world::IObject*) { return false; }
    // The titan's own object of team 1 or 2, or null; whether its armored
    // core is still intact; whether an object is inside that titan.
    virtual world::IObject* getTitanObject(int /*team*/) { return nullptr; }
    virtual bool isArmoredCoreIntact(int /*team*/) { return false; }
    virtual bool isInsideTitan(world::IObject* /*object*/, int /*team*/) { return false; }

protected:
    ~ITitanManager() = default;
};

extern ITitanManager* g_titanManager;

} // namespace game
