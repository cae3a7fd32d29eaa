#pragma once
// The numbered item slots of a soldier (interface 50333): putting items into
// slots, taking them out, and which slot is selected. The soldier's
// inventory implements it; an item hands itself over when attached and is
// taken off when detached, and the player steps through the slots with it
// for the next-item and previous-item inputs. Taking and dropping kits is the
// soldier's kit holder (world::ISoldier).

#include "Core/IRefCounted.h"

namespace world {
class IObject;
}

namespace game {

constexpr int kIdItemContainer = 50333;
// Slots the player cycles through: 0..7.
constexpr int kItemContainerCycleSlots = 8;

class IItemContainer : public core::IRefCounted {
public:
    // Puts an item into a slot (-1: the item's own index); true when it did.
    virtual bool addItem(world::IObject* item, int index) = 0;
    // The item of a slot; null for an index of 0 or less, beyond the slots
    // or an empty slot.
    virtual world::IObject* getItem(int index) = 0;
    // Finds the item's slot and empties it.
    virtual void removeItemObject(world::IObject* item) = 0;
    // Takes the item out of a slot and answers it (null when out of range or
    // empty).
    virtual world::IObject* removeItem(int index) = 0;

    // Whether the selection may be stepped through the slots.
    virtual bool allowsItemCycling() = 0;
    // The selected slot, -1 when none.
    virtual int getSelectedItemSlot() = 0;
    // Selects a slot; false when the slot is empty or its item refuses.
    virtual bool selectItemSlot(int slot) = 0;

protected:
    ~IItemContainer() override = default;
};

// The container interface of an object, or null.
inline IItemContainer* asItemContainer(core::IRefCounted* object)
{
    return object ? static_cast<IItemContainer*>(object->queryInterface(kIdItemContainer)) : nullptr;
}

} // namespace game
