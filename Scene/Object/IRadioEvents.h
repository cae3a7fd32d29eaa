#pragma once
// What an object tells its radio component (object extension 50357, viewed
// with the same id) when its armor changes state: destroyed, or an armor
// event with its argument. The game-logic components implement it.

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

protected:
    ~IRadioEvents() = default;
};

} // namespace world
