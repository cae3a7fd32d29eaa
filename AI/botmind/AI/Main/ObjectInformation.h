#pragma once
// The AI's record of one game object as one side knows it: direct (the
// object's own side, or an object of no side) or perceived. Records are
// reached through handles of the object-information table.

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
};

} // namespace ai
