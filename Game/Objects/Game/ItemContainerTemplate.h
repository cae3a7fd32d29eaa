#pragma once
// ItemContainerTemplate ("ItemContainer"): the unlock record a kit consults:
// the unlock level and branch, the names of the items it replaces, whether
// it replaces a firearm (and which) or the dogtag, and whether a replacement
// is handed over without being equipped. Its objects are plain bundles; it
// answers the item-template interface like the item template.

#include "Game/Objects/Game/ItemTemplate.h"

#include <string>
#include <vector>

namespace game {

constexpr int kClassIdItemContainerTemplate = 38041;

class ItemContainerTemplate : public world::BundleTemplate, public IItemTemplate {
public:
    ItemContainerTemplate();

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;

    void setItemIndex(int index) override { m_itemIndex = index; }
    int getItemIndex() override { return m_itemIndex; }
    void setSecondItemValue(int value) override { m_secondItemValue = value; }
    int getSecondItemValue() override { return m_secondItemValue; }

    // Appends; a name given twice is kept twice.
    void addReplaceItem(const std::string& name) { m_replaceItems.push_back(name); }
    const std::vector<std::string>& getReplaceItems() const { return m_replaceItems; }

    int m_unlockLevel = 0;
    int m_unlockBranch = 0;
    bool m_isFirearmReplacement = false;
    std::string m_firearmReplacement;
    bool m_replaceWithoutEquip = false;
    bool m_isRetailReplacement = false;
    bool m_isDogtagReplacement = false;
    // A value nothing interprets.
    int m_containerValue = 0;

protected:
    ~ItemContainerTemplate() override = default;

private:
    int m_itemIndex = -1;
    int m_secondItemValue = -1;
    std::vector<std::string> m_replaceItems;
};

// The active template when it is an item container template.
ItemContainerTemplate* activeItemContainerTemplate();

} // namespace game
