#pragma once
// A target object as the game logic keeps it: an object that weapons may
// lock on to, registered under its target id while it is active. Its kind
// says which weapons look for it; kind 4 stands for the current target of
// the shooter's firearm.

namespace world {
class IObject;
}

namespace game {

constexpr int kTargetKindFireArmTarget = 4;

class ITargetObject {
public:
    virtual int getTargetId() = 0;
    virtual int getTargetKind() = 0;
    virtual bool isTargetActive() = 0;
    // The world object that is the target (its position and root count).
    virtual world::IObject* getTargetWorldObject() = 0;

protected:
    ~ITargetObject() = default;
};

} // namespace game
