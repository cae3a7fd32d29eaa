/*
 * Decides which items a soldier gets from a kit and hands them over. Initialize sorts the kit's
 * children into plain items and unlock containers with their items. SelectItems then hangs the
 * chosen items under the kit and puts the rest in a recycle bin, judging by four unlock masks, the
 * player's unlock words and a few special rules. Attach fills unset masks from the player, selects
 * again, passes the items to the soldier and hangs the kit under it. Detach frees the kit and
 * enabling starts its time to live, after which the server destroys it.
 */
#include "Game/Objects/Game/Kit.h"

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Game/ItemContainerTemplate.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Scene/Object/AbilityRecord.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <iterator>

namespace game {

using world::IObject;

namespace {

constexpr int kKitNetworkable = 39006;
const char* const kRecycleBinName = "recycle bin";

// A content check of the kit: reported at level 8, the operation goes on.
core::DebugMessage kitReport(const char* expression)
{
    return core::DebugMessage(core::DLLog, "Game/Objects/Game/kit", 0, expression);
}

std::string kitTemplateName(IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getName() : std::string();
}

// Null for anything that is not an item container; the rest of the code uses this to tell
// containers from items.
ItemContainerTemplate* kitContainerTemplate(IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? static_cast<ItemContainerTemplate*>(t->castToClass(kClassIdItemContainerTemplate)) : nullptr;
}

// Without registered rules the kit acts as on a server.
bool kitOnServer()
{
    ISoldierRules* rules = getSoldierRules();
    return !rules || rules->isServer();
}

// Object flag 1 on, collision off over the whole tree.
void kitPrepareChild(IObject* child)
{
    // Only the child itself gets the disabled flag; its descendants just lose their collision.
    child->updateFlags(world::OFIsDisabled, world::OFHasCollision);
    child->updateDescendantFlags(0, world::OFHasCollision);
}

// A negative mask has no bits at all, which makes the unset value -1 read as locked. With mask 5,
// bits 0 and 2 are set and bit 1 is not.
bool kitMaskHasBit(int mask, int bit)
{
    return mask >= 0 && bit >= 0 && bit <= 31 && ((static_cast<unsigned>(mask) >> bit) & 1u);
}

void kitLeaveParent(IObject* object)
{
    if (IObject* parent = object->getParent())
        parent->removeChild(object);
}

} // namespace

// A restore rate of exactly -1 marks a kit without ability, whose value stays at -1; other kits
// start full at 1.
Kit::Kit(KitTemplate* objectTemplate)
    : Item(objectTemplate), m_kitTemplate(objectTemplate),
      m_abilityValue(objectTemplate->getAbilityRestoreRate() == -1.0f ? -1.0f : 1.0f),
      m_geometryIndex(objectTemplate->m_geometryKit), m_wornGeometry(objectTemplate->m_geometryKit),
      m_dropGeometry(objectTemplate->m_dropGeometry)
{
}

Kit* asKit(IObject* object)
{
    if (!kitTemplateOf(object))
        return nullptr;
    auto* item = static_cast<world::IItem*>(object->queryInterface(world::kIdItem));
    // The dynamic cast keeps out an item that answers the interface but is not a Kit.
    return item ? dynamic_cast<Kit*>(item) : nullptr;
}

void Kit::initialize()
{
    Item::initialize();
    m_itemPairs.clear();
    m_containers.clear();
    setGeometry(m_wornGeometry);

    std::vector<ItemPair> records;
    std::vector<IObject*> children;
    // The children are listed first, so the walk does not depend on sibling links while they are
    // being processed.
    for (IObject* c = getFirstChild(); c; c = c->getNextSibling())
        children.push_back(c);
    for (IObject* child : children) {
        kitPrepareChild(child);
        if (!kitContainerTemplate(child)) {
            records.push_back({child, nullptr});
            continue;
        }
        m_containers.push_back({child, {}});
        for (IObject* item = child->getFirstChild(); item; item = item->getNextSibling()) {
            // The first child that is no kit item ends the walk, so a kit item placed after it is
            // not recorded.
            if (!item->queryInterface(kIdKitItem))
                break;
            kitPrepareChild(item);
            // The item remembers its container but stays under it until selectItems moves it.
            records.push_back({item, child});
        }
    }
    // Grouped by template id, child order kept within a group.
    std::stable_sort(records.begin(), records.end(), [](const ItemPair& a, const ItemPair& b) {
        return a.item->getTemplate()->getTemplateId() < b.item->getTemplate()->getTemplateId();
    });
    m_itemPairs = std::move(records);

    for (ContainerRecord& record : m_containers) {
        ItemContainerTemplate* ct = kitContainerTemplate(record.container);
        // Names are compared without regard to case, and every item with a matching name is taken,
        // including those from other containers. This needs the complete m_itemPairs, so it cannot
        // move into the loop above.
        for (const std::string& name : ct->getReplaceItems())
            for (const ItemPair& pair : m_itemPairs)
                if (core::compareNoCase(kitTemplateName(pair.item), name) == 0)
                    record.replaced.push_back(pair.item);
    }

    if (world::IObjectTemplateManager* templates = world::g_objectTemplateManager) {
        // The bin's template is shared by name: the first kit to need it creates it and later ones
        // find it.
        world::IObjectTemplate* bin = templates->findTemplate(kRecycleBinName, kClassIdItemContainerTemplate);
        if (!bin)
            bin = templates->createTemplate(kClassIdItemContainerTemplate, kRecycleBinName);
        if (bin && (m_recycleBin = bin->createObject()) != nullptr) {
            // Added only after m_containers was filled, so the bin is never treated as an unlock
            // container. Its container class also keeps it out of the items handed to a soldier.
            addChild(m_recycleBin);
            m_recycleBin->initialize();
            m_recycleBin->updateFlags(world::OFIsDisabled, 0);
        }
    }
    // A first choice without a player, so the rules that need one do not apply.
    selectItems(nullptr);
}

void Kit::onInitialize()
{
    // Item::onInitialize is not called, as it would create the plain item networkable instead of
    // the kit's own.
    if (m_kitTemplate->getNetworkableInfo().empty()) {
        kitReport("!temp->getNetworkableInfo().empty()").stream()
            << "Kit must have networkable components. templ:" << m_kitTemplate->getName();
        return;
    }
    world::ObjectUtils::createNetworkable(this, kKitNetworkable);
}

// The word holds one bit per unlock level for the player's current team, this kit and the branch.
// No player or a branch out of range gives 0, meaning nothing unlocked.
int Kit::playerUnlockWord(world::IPlayer* player, int branch)
{
    if (!player || branch < 0 || branch >= kKitUnlockBranches)
        return 0;
    return player->getKitSlotValue(player->getTeam(), m_kitTemplate->getUnlockIndex(), branch);
}

bool Kit::playerUnlockTest(world::IPlayer* player, int branch, int level)
{
    if (!player || branch < 0 || branch >= kKitUnlockBranches || level < 0 || level > 31)
        return false;
    // The unsigned cast keeps the shift well defined for level 31. A word of 5 unlocks levels 0
    // and 2, but not 1.
    return (static_cast<unsigned>(playerUnlockWord(player, branch)) >> level) & 1u;
}

// Tests the kit's mask first, then three exceptions that can open the container anyway. The
// record's container must have a container template, which selectItems checks beforehand.
bool Kit::isContainerUnlocked(const ContainerRecord& record, world::IPlayer* player)
{
    ItemContainerTemplate* ct = kitContainerTemplate(record.container);
    const int branch = ct->m_unlockBranch;
    const int level = ct->m_unlockLevel;
    // A branch outside the four has no mask: locked.
    const int mask = branch >= 0 && branch < kKitUnlockBranches ? m_unlockMasks[branch] : -1;
    bool unlocked = kitMaskHasBit(mask, level);
    // A firearm replacement also opens when the named firearm and the first replaced item are both
    // unlocked. An item outside any container counts as unlocked, even without a player.
    if (!unlocked && mask >= 0 && ct->m_isFirearmReplacement) {
        const std::vector<std::string>& replaced = ct->getReplaceItems();
        unlocked = !replaced.empty() && isUnlocked(player, ct->m_firearmReplacement) &&
                   isUnlocked(player, replaced.front());
    }
    // Asks the player's own word, since the kit's mask may have been set from elsewhere and differ
    // from it.
    if (ct->m_replaceWithoutEquip && player && playerUnlockTest(player, branch, level))
        unlocked = true;
    // Fifty dogtags are enough, whatever the masks say.
    if (ct->m_isDogtagReplacement && player && player->getTotalDogtagCount() >= 50)
        unlocked = true;
    return unlocked;
}

// Rebuilds the choice from nothing, so it can run again whenever masks or player change. The
// player's ability record is cleared here and filled again at the end.
void Kit::selectItems(world::IPlayer* player)
{
    // All items must leave their parents first: the name test below looks at the kit's children,
    // and an item that still has a parent is reported and skipped.
    for (const ItemPair& pair : m_itemPairs)
        kitLeaveParent(pair.item);
    if (player)
        player->resetAbilityRecord();

    std::set<IObject*> unlockedContainers;
    std::set<IObject*> replacedItems;
    for (const ContainerRecord& record : m_containers) {
        ItemContainerTemplate* ct = kitContainerTemplate(record.container);
        if (!ct) {
            kitReport("unlockContainer->getTemplate()->getClassID() == CID_ItemContainerTemplate").stream()
                << "Unlock template " << kitTemplateName(record.container) << " not of type itemcontainer!";
            continue;
        }
        if (ct->m_unlockBranch < 0 || ct->m_unlockBranch >= kKitUnlockBranches)
            kitReport("templ->getUnlockBranch() < maxUnlockBranches").stream()
                << "Unlock branch of " << ct->getName() << " exeeds the max nr of branches (" << kKitUnlockBranches
                << ")";
        if (!isContainerUnlocked(record, player))
            continue;
        // Only an unlocked container takes out the items it replaces; a locked one leaves them in
        // the kit.
        unlockedContainers.insert(record.container);
        replacedItems.insert(record.replaced.begin(), record.replaced.end());
    }

    for (const ItemPair& pair : m_itemPairs) {
        const std::string name = kitTemplateName(pair.item);
        bool keep = !replacedItems.count(pair.item) && (!pair.container || unlockedContainers.count(pair.container));
        // One item per template name: the first in m_itemPairs order wins and later ones go to the
        // bin.
        for (IObject* c = getFirstChild(); keep && c; c = c->getNextSibling())
            if (kitTemplateName(c) == name)
                keep = false;
        if (pair.item->getParent()) {
            kitReport("!kitItem->getParent()").stream() << "kitPart is already a child to something!";
            continue;
        }
        if (keep)
            addChild(pair.item);
        else if (m_recycleBin)
            m_recycleBin->addChild(pair.item);
    }
    // Must follow the choice, because it reads the abilities of the items now under the kit.
    if (player)
        mergeAbilities(player);
}

// Merges the abilities of the chosen items, then those of the containers themselves. A container
// counts only if the player's word has its bit, so one opened by dogtags alone adds its items'
// abilities but not its own.
void Kit::mergeAbilities(world::IPlayer* player)
{
    auto abilityOf = [](IObject* object) {
        return static_cast<world::IAbilityComponent*>(object->getExtension(world::kExtAbility, world::kExtAbility));
    };
    for (IObject* c = getFirstChild(); c; c = c->getNextSibling()) {
        if (kitContainerTemplate(c))
            continue;
        if (world::IAbilityComponent* ability = abilityOf(c))
            player->mergeAbilityRecord(ability->getAbilityRecord());
    }
    for (const ContainerRecord& record : m_containers) {
        ItemContainerTemplate* ct = kitContainerTemplate(record.container);
        if (!ct || !playerUnlockTest(player, ct->m_unlockBranch, ct->m_unlockLevel))
            continue;
        if (world::IAbilityComponent* ability = abilityOf(record.container))
            player->mergeAbilityRecord(ability->getAbilityRecord());
    }
}

// The first pair with exactly this name, case included. The pointer goes into m_itemPairs and is
// valid only until initialize rebuilds that list.
const Kit::ItemPair* Kit::findItemPair(const std::string& name) const
{
    for (const ItemPair& pair : m_itemPairs)
        if (kitTemplateName(pair.item) == name)
            return &pair;
    return nullptr;
}

// Judges by the kit's masks, whereas isUnlocked judges by the player's words. Unknown names are
// refused and items outside a container are allowed; the special rules of isContainerUnlocked are
// not consulted.
bool Kit::isItemAllowed(const std::string& name)
{
    const ItemPair* pair = findItemPair(name);
    if (!pair)
        return false;
    if (!pair->container)
        return true;
    ItemContainerTemplate* ct = kitContainerTemplate(pair->container);
    const int branch = ct->m_unlockBranch;
    return branch >= 0 && branch < kKitUnlockBranches && kitMaskHasBit(m_unlockMasks[branch], ct->m_unlockLevel);
}

bool Kit::isUnlocked(world::IPlayer* player, const std::string& name)
{
    const ItemPair* pair = findItemPair(name);
    if (!pair)
        return false;
    if (!pair->container)
        return true;
    ItemContainerTemplate* ct = kitContainerTemplate(pair->container);
    return playerUnlockTest(player, ct->m_unlockBranch, ct->m_unlockLevel);
}

// Reads kKitUnlockBranches values; null changes nothing. The items are not chosen again here, and
// masks set before attach keep it from reading the player's words.
void Kit::setUnlockMasks(const int* masks)
{
    if (masks)
        std::copy(masks, masks + kKitUnlockBranches, m_unlockMasks);
}

// Only adds bits, never clears them: value 1 at bit 3 turns a mask of 4 into 12. A value of 0 or a
// position out of range is ignored.
void Kit::setUnlockBit(int branch, int bit, int value)
{
    if (value == 0 || branch < 0 || branch >= kKitUnlockBranches || bit < 0 || bit > 31)
        return;
    m_unlockMasks[branch] =
        static_cast<int>(static_cast<unsigned>(m_unlockMasks[branch]) | (static_cast<unsigned>(value) << bit));
}

// Looks at direct children only, so items in the recycle bin or already handed to a soldier do not
// count.
bool Kit::hasOtherItemWithIndex(IObject* item, int index)
{
    for (IObject* c = getFirstChild(); c; c = c->getNextSibling()) {
        if (c == item)
            continue;
        if (world::IItem* i = world::asItem(c))
            if (i->getItemIndex() == index)
                return true;
    }
    return false;
}

void Kit::setGeometry(int index)
{
    // The server draws nothing: the part index is all there is to keep.
    m_geometryIndex = index;
}

void Kit::selectGeometry(int index)
{
    setGeometry(index == -1 ? m_wornGeometry : index);
}

bool Kit::consumeAbility(float amount)
{
    // Too large an amount is refused whole and nothing is taken off: from 1.0, taking 0.25 leaves
    // 0.75. A value of -1 refuses every amount from 0 up, and the negated test refuses NaN.
    if (!(m_abilityValue >= amount))
        return false;
    m_abilityValue -= amount;
    return true;
}

void Kit::restoreAbility()
{
    m_abilityValue = m_kitTemplate->restoredAbility(m_abilityValue);
}

void Kit::attach(world::IPlayer* player, IObject* holder)
{
    if (IObject* parent = getParent())
        kitReport("getParent() == 0").stream()
            << "Kit already has a owner: " << getName() << " owner:" << parent->getName();
    if (ISoldierRules* rules = getSoldierRules())
        rules->detachFromTitans(this);
    // Only a soldier can wear a kit; for another holder nothing beyond leaving the titans happens.
    if (world::templateClassOf(holder) != kClassIdSoldierTemplate)
        return;
    // All four masks at -1 means nobody has set them, so the player's words are taken and the
    // items chosen again. Otherwise the earlier masks and choice stand.
    const bool masksUnset = std::all_of(std::begin(m_unlockMasks), std::end(m_unlockMasks),
                                        [](int m) { return m == -1; });
    if (masksUnset && player) {
        for (int i = 0; i < kKitUnlockBranches; ++i)
            m_unlockMasks[i] = playerUnlockWord(player, i);
        selectItems(player);
    }
    std::vector<IObject*> handed;
    // Collected before handing over, because removeChild changes the sibling chain this loop
    // walks. Containers and the bin stay with the kit.
    for (IObject* c = getFirstChild(); c; c = c->getNextSibling())
        if (!kitContainerTemplate(c) && world::asItem(c))
            handed.push_back(c);
    for (IObject* c : handed) {
        // Each item leaves the kit before its own attach puts it into the holder.
        removeChild(c);
        world::asItem(c)->attach(player, holder);
    }
    if (player)
        player->setKitFlag(false);

    // The team's look: the soldier's team prefix with the kit's own name.
    const std::string soldierName = kitTemplateName(holder);
    const std::string kitName = m_kitTemplate->getName();
    const std::size_t s = soldierName.find('_');
    const std::size_t k = kitName.find('_');
    // A soldier "aa_heavy" with a kit "bb_Medic" looks for "aa_Medic" and wears its geometry.
    // Without an underscore in both names, or without such a kit template, the present look stays.
    if (s != std::string::npos && k != std::string::npos && world::g_objectTemplateManager) {
        world::IObjectTemplate* t =
            world::g_objectTemplateManager->findTemplate(soldierName.substr(0, s + 1) + kitName.substr(k + 1));
        if (auto* teamKit = t ? static_cast<KitTemplate*>(t->castToClass(kClassIdKit)) : nullptr)
            m_geometryIndex = m_wornGeometry = teamKit->m_geometryKit;
    }
    setHolderIndex(player ? player->getIndex() : -1);
    setGeometry(m_geometryIndex >= 0 ? m_geometryIndex : m_kitTemplate->m_geometryKit);

    // A kit that already has a parent is left where it is, so the steps below are skipped.
    if (IObject* parent = getParent()) {
        if (parent == holder)
            kitReport("getParent() != soldier").stream() << " already connected";
        else
            kitReport("!getParent()").stream() << " parentForKit:" << parent->getName();
        return;
    }
    holder->addChild(this);
    // Identity places the kit exactly at the soldier's own origin.
    setTransformation(math::Mat4::identity());
    Item::disable();
    // Drops the running time to live, which would otherwise destroy the kit while it is worn.
    if (kitOnServer() && world::g_objectManager)
        world::g_objectManager->removeTimedCallbacks(this);
}

void Kit::detach(world::IPlayer*, IObject*)
{
    updateFlags(0, world::OFIsDisabled);
    // Has to come before enable, which refuses a kit that still has a parent and would then start
    // no time to live.
    kitLeaveParent(this);
    if (getParent())
        kitReport("!getParent()").stream() << "Kit still has a parent after leaving the soldier: " << getName();
    m_geometryIndex = m_wornGeometry = m_kitTemplate->m_geometryKit;
    enable();
    setHolderIndex(-1);
}

bool Kit::enable()
{
    if (getParent()) {
        // A worn kit never starts its time to live.
        kitReport("!getParent()").stream() << "Not allowed to enable kits if connected to soldiers";
        return false;
    }
    // An enabled kit stops here, so the timer is not added a second time.
    if (isEnabled())
        return false;
    Item::enable();
    setGeometry(m_wornGeometry);
    if (kitOnServer() && world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, kKitTimeToLiveEvent, m_kitTemplate->m_timeToLiveAfterDeath);
    return true;
}

void Kit::handleEvent(int event, int a, int b)
{
    // Both events destroy the kit, but only on the server, only while it still has children and
    // only once. In other cases the event goes on to Item.
    if ((event == kKitDestroyedEvent || event == kKitTimeToLiveEvent) && getFirstChild() && kitOnServer() &&
        !isObjectDestroyed()) {
        if (ISoldierRules* rules = getSoldierRules())
            rules->destroyObject(this);
        else
            destroy(true);
        return;
    }
    Item::handleEvent(event, a, b);
}

// Returns the kit to its unworn state for reuse. Masks back at -1 make the next attach read the
// new player's words, and the items are chosen again without a player.
void Kit::disableCachedObject()
{
    std::fill(std::begin(m_unlockMasks), std::end(m_unlockMasks), -1);
    m_abilityValue = m_kitTemplate->getAbilityRestoreRate() == -1.0f ? -1.0f : 1.0f;
    m_geometryIndex = m_kitTemplate->m_geometryKit;
    selectItems(nullptr);
    Item::disableCachedObject();
}

// The caller must provide room for kKitUnlockBranches masks; unset ones come out as -1.
bool Kit::getKitUnlocks(int& unlockIndex, int* masks)
{
    unlockIndex = m_kitTemplate->getUnlockIndex();
    std::copy(std::begin(m_unlockMasks), std::end(m_unlockMasks), masks);
    return true;
}

} // namespace game
