#pragma once
// The AI's record of one game object as one side knows it: direct (the
// object's own side, or an object of no side) or perceived. Records are
// reached through handles of the object-information table.

#include "Core/Math/Vector.h"

namespace ai {

class ObjectInformation {
public:
    virtual ~ObjectInformation() = default;
    // 0 for a direct record; other kinds are perceived.
    virtual int getInformationKind() const = 0;
    // Takes the owner's Armament component as this record's, shared.
    virtual void shareArmament(ObjectInformation& owner) = 0;
    // Lets go of the Armament component without deleting it.
    virtual void dropArmament() = 0;
    // Where the side believes the object is: the game object's position
    // while the record is live, else the last snapshot.
    virtual math::Vec3 getPosition() const = 0;
    // The collision radius of the record's Physical component; 0 without one.
    virtual float getCollisionRadius() const = 0;
    // The side no longer sees the object: the record stops being live.
    virtual void endAllLive() = 0;
};

} // namespace ai
