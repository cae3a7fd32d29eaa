#pragma once
// Item: the object of an item template. It knows which player's soldier
// holds it (-1 when free), the second value and team its template gave it,
// and whether it is enabled (a disabled item carries the disabled object
// flag). Attaching hands it to the holder object's item-holder interface
// with the template's slot index; detaching takes it back by object id.

#include "Game/Objects/Base/Bundle.h"
#include "Scene/Object/ISoldier.h"

namespace world {
class IPlayer;
}

namespace game {

class ItemTemplate;

class Item : public world::Bundle, public world::IItem {
public:
    explicit Item(ItemTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void onInitialize() override;

    // Without a player the holder index becomes -1; without a holder object
    // (or one that holds no items) only the holder index changes.
    void attach(world::IPlayer* player, world::IObject* holder) override;
    void detach(world::IPlayer* player, world::IObject* holder) override;

    void setSecondItemValue(int value) { m_secondItemValue = value; }
    // The template's value after its team.
    int getItemValue();

    // world::IItem
    int getItemIndex() override;
    int getItemTeam() override { return m_team; }
    bool isKit() override { return false; }
    int getHolderIndex() override { return m_holderIndex; }
    void setHolderIndex(int index) override { m_holderIndex = index; }
    int getSecondItemValue() override { return m_secondItemValue; }
    bool isEnabled() override { return m_enabled; }
    bool enable() override;
    void disable() override;
    // Stores the team only while the template allows team changes.
    void setItemTeam(int team) override;

protected:
    ~Item() override = default;

private:
    ItemTemplate* m_itemTemplate;
    int m_holderIndex = -1;
    int m_secondItemValue;
    bool m_enabled = true;
    int m_team;
};

} // namespace game
