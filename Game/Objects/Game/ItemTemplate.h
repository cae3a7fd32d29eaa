#pragma once
// ItemTemplate ("Item"): the template of objects a soldier carries. It gives
// each item its slot index in the holder, a second value copied into the
// item, the team the item starts in, and whether the item may change team
// later. The item-template interface (IItemTemplate, 50330) reaches the slot
// index and the second value; the item container template answers it too.

#include "Game/Objects/Base/BundleTemplate.h"

namespace game {

constexpr int kClassIdItemTemplate = 38034;
constexpr int kIdItemTemplate = 50330;

class IItemTemplate {
public:
    virtual void setItemIndex(int index) = 0;
    virtual int getItemIndex() = 0;
    virtual void setSecondItemValue(int value) = 0;
    virtual int getSecondItemValue() = 0;

protected:
    ~IItemTemplate() = default;
};

// The queryInterface answers shared by the item and item-container
// templates: 50330 gives the item-template interface, every other id goes to
// the bundle template.
void* queryItemTemplateInterface(world::BundleTemplate* self, IItemTemplate* item, int interfaceId);

class ItemTemplate : public world::BundleTemplate, public IItemTemplate {
public:
    ItemTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

    void setItemIndex(int index) override { m_itemIndex = index; }
    int getItemIndex() override { return m_itemIndex; }
    void setSecondItemValue(int value) override { m_secondItemValue = value; }
    int getSecondItemValue() override { return m_secondItemValue; }

    // A value this template carries for its item's interface; nothing here
    // interprets it.
    void setItemValue(int value) { m_itemValue = value; }
    int getItemValue() const { return m_itemValue; }
    void setTeam(int team) { m_team = team; }
    int getTeam() const { return m_team; }
    // While false an item of this template keeps its team.
    void setTeamChangeAllowed(bool allowed) { m_teamChangeAllowed = allowed; }
    bool getTeamChangeAllowed() const { return m_teamChangeAllowed; }

protected:
    ~ItemTemplate() override = default;

private:
    int m_itemIndex = -1;
    int m_secondItemValue = -1;
    int m_team = -1;
    int m_itemValue = 0;
    bool m_teamChangeAllowed = false;
};

// The active template when it is an item template (or derives from one).
ItemTemplate* activeItemTemplate();

} // namespace game
