/*
 * Carries an item's holder, team and enabled state, and moves it in and out of the object that
 * holds it. The constructor copies the second value and the team from the template, while slot
 * index and item value are read from the template at each call. Attach and detach record the
 * player's index and then pass the item to the holder's container interface.
 */
#include "Game/Objects/Game/Item.h"
#include "Game/Objects/Game/IItemContainer.h"
#include "Game/Objects/Game/ItemTemplate.h"

#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

constexpr int kNetworkableItem = 39005;

IItemContainer* itemHolderOf(world::IObject* holder)
{
    return holder ? asItemContainer(holder) : nullptr;
}

} // namespace

Item::Item(ItemTemplate* objectTemplate)
    : Bundle(objectTemplate), m_itemTemplate(objectTemplate),
      m_secondItemValue(objectTemplate->getSecondItemValue()), m_team(objectTemplate->getTeam())
{
}

void* Item::queryInterface(int interfaceId)
{
    // IItem is a second base at its own address, so the cast must come before the pointer becomes
    // void.
    if (interfaceId == world::kIdItem)
        return static_cast<world::IItem*>(this);
    return Bundle::queryInterface(interfaceId);
}

void Item::onInitialize()
{
    if (!m_itemTemplate->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kNetworkableItem);
}

void Item::attach(world::IPlayer* player, world::IObject* holder)
{
    m_holderIndex = player ? player->getIndex() : -1;
    if (IItemContainer* h = itemHolderOf(holder))
        h->addItem(this, m_itemTemplate->getItemIndex());
}

void Item::detach(world::IPlayer*, world::IObject* holder)
{
    m_holderIndex = -1;
    if (IItemContainer* h = itemHolderOf(holder))
        h->removeItemObject(this);
}

int Item::getItemValue()
{
    return m_itemTemplate->getItemValue();
}

int Item::getItemIndex()
{
    return m_itemTemplate->getItemIndex();
}

bool Item::enable()
{
    // The return value tells a real change from a repeated call.
    if (m_enabled)
        return false;
    m_enabled = true;
    updateFlags(0, world::OFIsDisabled);
    return true;
}

void Item::disable()
{
    if (!m_enabled)
        return;
    m_enabled = false;
    updateFlags(world::OFIsDisabled, 0);
}

void Item::setItemTeam(int team)
{
    if (m_itemTemplate->getTeamChangeAllowed())
        m_team = team;
}

} // namespace game
