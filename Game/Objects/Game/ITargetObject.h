#pragma once
// A target object as the game logic and the network side keep it: an
// object that weapons may lock on to, registered under its target id while
// it is active. Its kind says which weapons look for it; kind 4 stands for
// the current target of the shooter's firearm. The object answers
// kIdTargetObject through its queryInterface; its 8-bit target value is the
// index of the last player seen in its vehicle.

#include <cstdint>

namespace world {
class IObject;
}

namespace game {

constexpr int kTargetKindFireArmTarget = 4;
constexpr int kIdTargetObject = 38078;

class ITargetObject {
public:
    virtual int getTargetId() = 0;
    virtual int getTargetKind() = 0;
    virtual bool isTargetActive() = 0;
    // The world object that is the target (its position and root count).
    virtual world::IObject* getTargetWorldObject() = 0;
    // Switches the target on or off; stayOff keeps the automatic rules
    // from switching it on again.
    virtual void setIsActive(bool, bool) {}
    virtual std::uint8_t getTargetValue() { return 0; }
    virtual void setTargetValue(std::uint8_t) {}

protected:
    ~ITargetObject() = default;
};

} // namespace game
