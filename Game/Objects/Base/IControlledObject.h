#pragma once
// A part that steers after another object, its controller: the force
// object of a guided vehicle follows the target its launching weapon hands
// it. Such a part answers its template's class id (kIdControlledObject
// below names the force object's) with this interface.

namespace world {
class IObject;
}

namespace game {

// The class id of the force object template, which its objects answer with
// this interface.
constexpr int kIdControlledObject = 38025;

class IControlledObject {
public:
    // The object to follow; null clears.
    virtual void setController(world::IObject* object) = 0;

protected:
    ~IControlledObject() = default;
};

} // namespace game
