#pragma once
// The base of the tests' stand-in controllable objects: a counting world
// object that answers the controllable-object interface with an occupant,
// a team, an owner and a list of position objects the test sets, and
// neutral values for the rest. A stand-in derives from it and overrides
// only what its tests watch.

#include "Scene/Object/IPlayerControlObject.h"

#include "WorldTestObjects.h"

#include <vector>

namespace worldtest {

class NeutralControlObject : public CountingObject, public world::IPlayerControlObject {
public:
    using CountingObject::CountingObject;
    int addRef() override { return CountingObject::addRef(); }
    int getRefCount() override { return CountingObject::getRefCount(); }
    int release() override { return CountingObject::release(); }
    void* queryInterface(int id) override
    {
        if (id == world::kIdPlayerControlObject)
            return static_cast<world::IPlayerControlObject*>(this);
        return CountingObject::queryInterface(id);
    }
    world::IPlayer* getOccupingPlayer() override { return occupant; }
    bool isOccupied(bool) override { return occupant != nullptr; }
    int getTeam() override { return team; }
    void setTeam(int value) override { team = value; }
    world::IObject* getWeapon(int) override { return nullptr; }
    int getIdNumber() override { return 0; }
    math::Vec3 getFollowViewOffset() override { return {}; }
    float getFollowViewScale() override { return 1.0f; }
    int getInsideViewLod() override { return -1; }
    int getInsideViewSubGeometry() override { return -1; }
    const std::vector<world::IObject*>& getPositionObjects() override { return positions; }
    int getOwnerId() override { return owner; }

    world::IPlayer* occupant = nullptr;
    int team = 0;
    int owner = -1;
    std::vector<world::IObject*> positions;

protected:
    ~NeutralControlObject() override = default;
};

} // namespace worldtest
