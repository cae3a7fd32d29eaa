#pragma once
// The kit-item interface (50355): a marker answered by the objects a kit
// holds as its own parts (kit parts and firearms), so the kit can tell them
// from other children of an unlock container. It is reached through the
// object's queryInterface and counted with the object.

namespace world {
class IObject;
}

namespace game {

constexpr int kIdKitItem = 50355;

class IKitItem {
public:
    // The object that answered the interface.
    virtual world::IObject* getKitItemObject() = 0;

protected:
    ~IKitItem() = default;
};

} // namespace game
