#pragma once
// The soldier as the game rules reach it (interface 50391): what it may do
// at the moment (pick up, drop, enter objects, fire), whether the item in
// its hands holds back the use input and seat changes, its kit holder, and
// the weapons that deploy objects it can take back. The soldiers implement
// it; an object that does not answer it is no soldier.
//
// Also the item side of a weapon, kit or plain item (interface 50332): its
// place among a holder's items, team, holder, second value and enabled
// state. Items that keep no such state answer the neutral values.

#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace world {

class IObjectTemplate;
class IPlayer;

constexpr int kIdItem = 50332;

class ISoldier {
public:
    virtual bool mayPickUp() = 0;
    virtual bool mayDrop() = 0;
    virtual bool mayEnterObjects() = 0;
    // False while the soldier's body does not accept firing.
    virtual bool acceptsFiring() = 0;
    // The item in the active slot forbids the use input and seat changes.
    virtual bool isActiveItemBlocking() = 0;
    // The kit holder takes the kit for the player, or drops it.
    virtual void takeKit(IObject* kit, IPlayer* player) = 0;
    virtual void dropKit(IObject* kit, IPlayer* player) = 0;
    // A carried weapon that deploys objects of the template and accepts one
    // more round; null when none.
    virtual IObject* findRetrievingWeapon(IObjectTemplate* deployed) = 0;
    // Gives that weapon its round back.
    virtual void addRound(IObject* weapon) = 0;

protected:
    ~ISoldier() = default;
};

class IItem {
public:
    // Orders the items of a position.
    virtual int getItemIndex() = 0;
    // The team the item belongs to (0: anybody's).
    virtual int getItemTeam() = 0;
    // A kit (template kind kit) rather than a weapon or plain item.
    virtual bool isKit() = 0;
    // The index of the player whose soldier holds the item, -1 when free.
    virtual int getHolderIndex() { return -1; }
    virtual void setHolderIndex(int) {}
    // The second item value its template gives it.
    virtual int getSecondItemValue() { return -1; }
    // Enabled items are out of the disabled state (OFIsDisabled clear);
    // enable answers false when the item was enabled already.
    virtual bool isEnabled() { return true; }
    virtual bool enable() { return false; }
    virtual void disable() {}
    // Takes a new team only while its template allows team changes.
    virtual void setItemTeam(int) {}
    // The item-state flag a soldier received for the item in its hands:
    // the first for false, the second for true (an item without such a
    // state ignores both).
    virtual void lowerItem() {}
    virtual void raiseItem() {}

    // The holder side, as soldiers and kits drive it; an item without such
    // behaviour keeps these neutral answers.
    // Hands the item to the player and to the holder object's item slots,
    // and takes it back from them.
    virtual void attach(IPlayer*, IObject*) {}
    virtual void detach(IPlayer*, IObject*) {}
    // The holder enables its newly active item.
    virtual void activate() {}
    // Whether the item agrees to become the active one.
    virtual bool agreesToSelect() { return true; }
    // The holder stops using it (it is no longer the active item).
    virtual void stopUsing() {}
    // It goes back into a kit that is dropped.
    virtual void onDrop() {}
    // The holder has taken it out of its slots.
    virtual void onRemovedFromHolder() {}
    // The item in the hands goes back to its rest look.
    virtual void resetVisualState() {}
    // A kit's unlock index and its four unlock masks, which a client needs
    // to build the same kit; false (nothing written) for other items.
    virtual bool getKitUnlocks(int& unlockIndex, int* masks)
    {
        (void)unlockIndex;
        (void)masks;
        return false;
    }

protected:
    ~IItem() = default;
};

// The interfaces of an object, or null.
inline ISoldier* asSoldier(IObject* object)
{
    return object ? static_cast<ISoldier*>(object->queryInterface(kIdSoldier)) : nullptr;
}
inline IItem* asItem(IObject* object)
{
    return object ? static_cast<IItem*>(object->queryInterface(kIdItem)) : nullptr;
}

// The kit a soldier wears: its child that is a kit; null for anything else.
inline IObject* wornKitOf(IObject* soldier)
{
    if (!asSoldier(soldier))
        return nullptr;
    for (IObject* child = soldier->getFirstChild(); child; child = child->getNextSibling()) {
        IItem* item = asItem(child);
        if (item && item->isKit())
            return child;
    }
    return nullptr;
}

} // namespace world
