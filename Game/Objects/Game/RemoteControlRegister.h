#pragma once
// The game rules' register of remote-controlled objects: a marker joins it
// when it enters the world (or comes back from the object cache) and leaves
// it when it goes; the flag tells the rules that the vehicle code registers
// it again. What the rules do for each remote-control type is theirs. The
// game logic registers one register while it exists; while none is
// registered the markers register nowhere.

namespace world {
class IObject;
}

namespace game {

class IRemoteControlRegister {
public:
    // The object under the id it keeps (its object id).
    virtual void registerRemoteControlledObject(world::IObject* object, int id, bool flag) = 0;
    virtual void unregisterRemoteControlledObject(world::IObject* object) = 0;

protected:
    ~IRemoteControlRegister() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setRemoteControlRegister(IRemoteControlRegister* registry);
IRemoteControlRegister* getRemoteControlRegister();

} // namespace game
