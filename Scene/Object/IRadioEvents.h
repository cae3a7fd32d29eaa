#pragma once
// What an object tells its radio component (object extension 50357, viewed
// with the same id) when its armor changes state (destroyed, or an armor
// event with its argument) and what a weapon tells it when it is used. The
// game-logic components implement it.

#include "Scene/Object/ObjectFlags.h"

namespace world {

class IRadioEvents {
public:
    // The object's armor has been destroyed.
    virtual void onDestroyed() = 0;
    // The object's armor came back from a wreck; the event's first argument.
    virtual void onEvent(int argument) = 0;
    // The message receivers hear on the server; -1 for none.
    virtual int getMessageId() { return -1; }

    // What a weapon tells it: a shot launched, a reload done, a dry fire and
    // a trigger pull (pressed: the first step of the press), an empty click,
    // a change between its normal and alternative fire input.
    virtual void onWeaponShot() {}
    virtual void onWeaponReloadDone() {}
    virtual void onWeaponDryFire(bool pressed) { (void)pressed; }
    virtual void onWeaponTrigger(bool pressed) { (void)pressed; }
    virtual void onWeaponEmptyClick() {}
    virtual void onWeaponInputChanged() {}

protected:
    ~IRadioEvents() = default;
};

} // namespace world
