#pragma once
// The team-change component of an object (runtime extension 50446): the
// value that giving team-change points moves, its update, and the notice
// of a team change of the player-controlled object it belongs to. The
// template components implement it; an object without one cannot change
// team.

#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace world {

class IPlayer;

class ITeamChangeComponent : public core::IRefCounted {
public:
    virtual float getValue() = 0;
    // Sets the value as received from the server (a client's copy).
    virtual void setValue(float value) = 0;
    // Takes an amount of team-change points from the giver.
    virtual void applyAmount(float amount, IPlayer* giver) = 0;
    virtual void updateTeam() = 0;
    // The player-controlled object at or below the component's object went
    // from one team to another.
    virtual void onTeamChanged(int previousTeam, int newTeam) = 0;

protected:
    ~ITeamChangeComponent() override = default;
};

// The first team-change component on the object or up its parent chain.
inline ITeamChangeComponent* findTeamChange(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent()) {
        if (void* found = o->getExtension(kExtTeamChange, kExtTeamChange))
            return static_cast<ITeamChangeComponent*>(static_cast<core::IRefCounted*>(found));
    }
    return nullptr;
}

} // namespace world
