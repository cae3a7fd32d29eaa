#pragma once
// Kit: what a soldier wears. It holds the soldier's items while nobody
// carries them, hands them to the soldier's item slots when it is put on and
// takes them back when it is dropped, and lies in the world as a pick-up for
// a limited time after a death. Which items it hands out depends on the
// wearer's unlocks: unlock containers replace default items when their
// branch's mask has their level's bit; items not handed out wait in the
// hidden recycle bin. It also carries the wearer's ability charge.

#include "Game/Objects/Game/IKitItem.h"
#include "Game/Objects/Game/Item.h"

#include <set>
#include <string>
#include <vector>

namespace game {

class KitTemplate;

// The kit's own timer: its time to live is over.
constexpr int kKitTimeToLiveEvent = 29;
constexpr int kKitDestroyedEvent = 24;

class Kit : public Item {
public:
    explicit Kit(KitTemplate* objectTemplate);

    // Sorts the built children into items and unlock containers, makes the
    // recycle bin and hands out the items no player needs unlocked.
    void initialize() override;
    // The kit's networkable; a template without networkable information is
    // reported.
    void onInitialize() override;
    void disableCachedObject() override;
    // Events 24 and 29 make the game server destroy a kit that still holds
    // items; everything else goes to the bundle.
    void handleEvent(int event, int a, int b) override;

    // world::IItem
    bool isKit() override { return true; }
    bool getKitUnlocks(int& unlockIndex, int* masks) override;
    // Put on by a soldier: unlocks from the player, the items to the
    // soldier's slots, the kit below the soldier, inactive.
    void attach(world::IPlayer* player, world::IObject* holder) override;
    // Dropped: off the soldier, active again with its time to live.
    void detach(world::IPlayer* player, world::IObject* holder) override;
    // A kit lying in the world: refused while it has a parent or is active
    // already; on the server its time to live starts.
    bool enable() override;

    // Hands out the items the masks (and the player, when given) unlock;
    // the rest go to the recycle bin.
    void selectItems(world::IPlayer* player);
    // Whether the kit hands out the item of that template name.
    bool isItemAllowed(const std::string& name);
    // Whether the player has unlocked the item of that template name.
    bool isUnlocked(world::IPlayer* player, const std::string& name);
    // Copies four masks (ignored for null).
    void setUnlockMasks(const int* masks);
    const int* getUnlockMasks() const { return m_unlockMasks; }
    // ORs value << bit into the branch's mask when value is not 0; a branch
    // outside 0..3 or a bit outside 0..31 changes nothing.
    void setUnlockBit(int branch, int bit, int value);
    // Another child of the kit answers the item interface with that index.
    bool hasOtherItemWithIndex(world::IObject* item, int index);
    // -1: the worn geometry.
    void selectGeometry(int index);
    int getGeometryIndex() const { return m_geometryIndex; }
    int getWornGeometry() const { return m_wornGeometry; }

    float getAbilityValue() const { return m_abilityValue; }
    void setAbilityValue(float value) { m_abilityValue = value; }
    // Takes the amount when at least that much is there.
    bool consumeAbility(float amount);
    // One step of the template's restore rate, up to 1.
    void restoreAbility();

    world::IObject* getRecycleBin() const { return m_recycleBin; }
    struct ItemPair {
        world::IObject* item;
        world::IObject* container;
    };
    const std::vector<ItemPair>& getItemPairs() const { return m_itemPairs; }
    KitTemplate* getKitTemplate() const { return m_kitTemplate; }

protected:
    ~Kit() override = default;

private:
    struct ContainerRecord {
        world::IObject* container;
        std::vector<world::IObject*> replaced;
    };
    // Whether the container counts as unlocked for the masks and player.
    bool isContainerUnlocked(const ContainerRecord& record, world::IPlayer* player);
    // The player's unlock word of a branch for this kit, and its test of a
    // level's bit (false outside 0..3 and 0..31).
    int playerUnlockWord(world::IPlayer* player, int branch);
    bool playerUnlockTest(world::IPlayer* player, int branch, int level);
    void mergeAbilities(world::IPlayer* player);
    // The first pair whose item template has the name, or null.
    const ItemPair* findItemPair(const std::string& name) const;
    void setGeometry(int index);

    KitTemplate* m_kitTemplate;
    std::vector<ItemPair> m_itemPairs;
    std::vector<ContainerRecord> m_containers;
    world::IObject* m_recycleBin = nullptr;
    float m_abilityValue;
    int m_unlockMasks[4] = {-1, -1, -1, -1};
    int m_geometryIndex;
    int m_wornGeometry;
    int m_dropGeometry;
};

// The kit of an object, or null.
Kit* asKit(world::IObject* object);

} // namespace game
