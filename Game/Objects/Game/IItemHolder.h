#pragma once
// The item side of an object that carries items (interface 50333): an item
// that is attached hands itself over with its slot index, and is taken off
// again by its object id. Soldiers answer it; an object that does not is no
// holder and attach/detach only change the item's own holder index.

#include <cstdint>

namespace world {
class IObject;
}

namespace game {

constexpr int kIdItemHolder = 50333;

class IItemHolder {
public:
    virtual void addItem(world::IObject* item, int itemIndex) = 0;
    virtual void removeItem(std::uint32_t itemObjectId) = 0;

protected:
    ~IItemHolder() = default;
};

} // namespace game
