// The soldier's inventory and seats: the numbered item slots, the firearms
// by firing input and the active one of each list, putting a kit on and
// dropping it, handing items over, the visibility of the item in the hands,
// a player taking control and leaving it, and sitting in vehicle positions.

#include "Game/Objects/Game/Soldier.h"

#include "Game/Common/AIEvents.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Core/DebugMessage.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Game/Objects/Game/SupplyTargets.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

using world::IObject;

namespace {

// dropKit compares this with the template class of the object under the dropped kit; a match makes
// it return false.
constexpr int kInventoryLadderClass = 40000;
// Measured straight down from the soldier's position. When the ray meets nothing within this
// length, dropKit leaves the kit's position alone.
constexpr float kInventoryDropRayLength = 1000.0f;
// The firing inputs of the three weapon lists.
constexpr int kInventoryListInputs[3] = {8, 31, 47};
// Item indices from this one up are not held back by a disabled weapon.
constexpr int kInventoryFreeIndex = 9;

// The expression is the condition that should have held, so callers test its opposite and stream
// the details into the returned message.
core::DebugMessage inventoryReport(const char* expression)
{
    return core::DebugMessage(core::DLLog, "Game/Objects/Game/Soldier", 0, expression);
}

std::string inventoryTemplateName(IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getName() : std::string("<none>");
}

// Without registered rules the soldier acts as on a server.
bool inventoryOnServer()
{
    ISoldierRules* rules = getSoldierRules();
    return !rules || rules->isServer();
}

// Removes each occurrence and keeps the order of the rest; a list without the object stays as it
// was.
void inventoryEraseFrom(std::vector<IObject*>& list, IObject* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

// --- item slots -------------------------------------------------------------

bool Soldier::addItem(IObject* object, int index)
{
    world::IItem* item = world::asItem(object);
    if (!item)
        return false;
    // An index of -1 asks for the slot the item names itself. Slot 0 is not used: with ten entries
    // in m_items, 1 to 9 are accepted and 0 or 10 is refused.
    if (index == -1)
        index = item->getItemIndex();
    const int slots = static_cast<int>(m_items.size());
    if (index < 1 || index >= slots)
        return false;
    IFireArm* fireArm = asFireArm(object);
    // An occupied slot is not overwritten. A firearm may move to its alternative slot if that one
    // is in range and free: with slot 3 taken and alternative 6 empty it lands in 6. Other items
    // are refused.
    if (m_items[static_cast<std::size_t>(index)]) {
        const int alternative = fireArm ? fireArm->getAltItemIndex() : -1;
        if (alternative < 1 || alternative >= slots || m_items[static_cast<std::size_t>(alternative)])
            return false;
        index = alternative;
    }
    // The firearm has to know its final slot, because selectWeapon later asks it for the index to
    // select. After a move to the alternative slot, the old index would bring up the other item.
    if (fireArm)
        fireArm->setItemIndex(index);
    m_items[static_cast<std::size_t>(index)] = object;
    if (fireArm)
        addWeapon(object);
    object->updateFlags(0, world::OFHasCollision);
    object->updateDescendantFlags(0, world::OFHasCollision);
    return true;
}

// Out-of-range indices give null, including the -1 that stands for no active item, so callers pass
// m_activeItemIndex without a test of their own.
IObject* Soldier::getItem(int index)
{
    if (index <= 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

// Looks the object up by pointer and empties the first slot holding it; an object in no slot is
// ignored.
void Soldier::removeItemObject(IObject* item)
{
    if (!item)
        return;
    for (std::size_t i = 1; i < m_items.size(); ++i) {
        if (m_items[i] == item) {
            removeItem(static_cast<int>(i));
            return;
        }
    }
}

// Takes the item out of its slot, out of the hands and, for a firearm, out of the weapon lists.
// The object is not deleted here; it is returned to the caller. An empty slot gives null.
IObject* Soldier::removeItem(int index)
{
    IObject* object = getItem(index);
    if (!object)
        return nullptr;
    // A carried item can be without a parent: selectItemIndex attaches it when it comes into the
    // hands, and detachItem takes it off again while it keeps its slot.
    if (object->getParent() == this)
        removeChild(object);
    // The slot and the active index are cleared before the item is told, so a lookup made during
    // onRemovedFromHolder no longer finds it here.
    m_items[static_cast<std::size_t>(index)] = nullptr;
    if (index == m_activeItemIndex)
        m_activeItemIndex = -1;
    if (world::IItem* item = world::asItem(object))
        item->onRemovedFromHolder();
    if (asFireArm(object)) {
        inventoryEraseFrom(m_weapons, object);
        for (std::vector<IObject*>& list : m_weaponsVec)
            inventoryEraseFrom(list, object);
        // The active entries of all three lists are cleared, whichever firearm goes. A list has an
        // active weapon again only after selectWeapon sets one.
        std::fill(std::begin(m_activeWeapons), std::end(m_activeWeapons), nullptr);
        if (m_previousWeapon == object)
            m_previousWeapon = nullptr;
        if (m_primaryWeapon == object)
            m_primaryWeapon = nullptr;
    }
    return object;
}

// --- weapons ----------------------------------------------------------------

void Soldier::addWeapon(IObject* object)
{
    IFireArm* fireArm = asFireArm(object);
    if (!fireArm)
        return;
    // m_weapons takes each firearm, also one whose input matches none of the three lists. Input 31
    // puts it in list 1 as well; input 5 would leave it in m_weapons alone.
    m_weapons.push_back(object);
    const int input = fireArm->getPrimaryFireInput();
    for (int list = 0; list < 3; ++list) {
        if (input != kInventoryListInputs[list])
            continue;
        m_weaponsVec[list].push_back(object);
        // The kit's own fire weapon is the primary one of a soldier nobody
        // controls; the kit choice of an occupant lies with the game rules.
        if (list == 0 && m_kitBeingPutOn && !getOccupingPlayer())
            m_primaryWeapon = object;
    }
}

// The result refers to the live list, so adding or removing firearms while looping over it can
// invalidate the loop. A list number outside 0 to 2 gives a shared list instead.
const std::vector<IObject*>& Soldier::getWeapons(int list)
{
    if (list < 0 || list >= 3)
        return noControlObjects();
    return m_weaponsVec[list];
}

bool Soldier::selectItemIndex(int index)
{
    if (isDead())
        return false;
    // Asking for -1 or for the item already active counts as success and changes nothing.
    if (index == -1 || index == m_activeItemIndex)
        return true;
    IObject* object = getItem(index);
    // An empty slot or an unwilling item is refused before the old item is put away, so a refusal
    // leaves the hands as they were.
    world::IItem* item = world::asItem(object);
    if (!item || !item->agreesToSelect())
        return false;
    if (m_activeItemIndex != -1)
        detachItem(m_activeItemIndex);
    m_activeItemIndex = index;
    // Only an item without a parent is attached, enabled and activated; one that already hangs
    // somewhere just becomes the active index.
    if (!object->getParent()) {
        object->updateFlags(0, world::OFIsDisabled);
        addChild(object);
        item->activate();
    }
    return true;
}

// Takes the item out of the hands but leaves its slot and m_activeItemIndex untouched. Callers
// have to update the index: selectItemIndex overwrites it, dropKit resets it.
void Soldier::detachItem(int index)
{
    IObject* object = getItem(index);
    world::IItem* item = world::asItem(object);
    if (!item)
        return;
    item->stopUsing();
    if (IObject* parent = object->getParent())
        parent->removeChild(object);
}

void Soldier::selectWeapon(IObject* object, int list)
{
    if (isDead() || !object || list < 0 || list >= 3)
        return;
    IFireArm* fireArm = asFireArm(object);
    if (!fireArm || !world::asItem(object))
        return;
    // The disabled weapon of list 0 decides here even when another list is asked for: index 3 is
    // then refused, while index 9 goes through.
    const int itemIndex = fireArm->getItemIndex();
    if (itemIndex < kInventoryFreeIndex && m_activeWeapons[0] && (m_activeWeapons[0]->getFlags() & world::OFIsDisabled))
        return;
    world::IPlayer* player = getOccupingPlayer();
    if (!player || !player->canSelectWeapon(object, true)) {
        inventoryReport("m_player.extractPtr() && m_player.extractPtr()->canSelectWeapon(object, true)").stream()
            << "Soldier cannot select weapon: " << inventoryTemplateName(object) << ", player: "
            << (player ? player->getName() : std::string("<none>"));
        // A player who may not use the weapon never gets it (the leader-only
        // slot of a kit); a soldier nobody controls goes on.
        if (player)
            return;
    }
    // A fall ends here: with an item out the soldier is to stand, as when
    // any fall ends. A soldier who was not falling keeps his pose.
    if (m_state.falling) {
        // This happens before the remaining checks, so the fall is over even if the weapon is
        // refused below. update sets the flag again while a soldier on his own feet still drops
        // faster than its limit.
        m_state.falling = false;
        if (m_activeItemIndex != -1)
            m_state.wantedPose = SPStanding;
    }
    // A firearm carried in another list, or not carried at all, is refused here.
    const std::vector<IObject*>& weapons = m_weaponsVec[list];
    if (std::find(weapons.begin(), weapons.end(), object) == weapons.end())
        return;
    // Only the server side asks whether the firearm is selectable; without registered rules that
    // includes this soldier.
    if (inventoryOnServer() && !fireArm->isSelectable())
        return;
    // The item has to be in the hands before the weapon entries change; otherwise a refusal would
    // leave an active weapon that is not held.
    if (!selectItemIndex(itemIndex))
        return;
    // Saved before the entry is overwritten below, and for list 0 alone, since getFallbackWeapon
    // looks only in that list.
    if (list == 0)
        m_previousWeapon = m_activeWeapons[0];
    // Sent before the new weapon is entered, because the event carries the old one, read from
    // m_activeWeapons, next to the new.
    if (inventoryOnServer() && player)
        dispatchScriptEvent(GEPlayerChangeWeapon, {ScriptValue::player(player), ScriptValue::object(m_activeWeapons[list]),
                                                   ScriptValue::object(object)});
    m_activeWeapons[list] = object;
}

// Prefers the previous weapon to the primary one and accepts either only while it is still in list
// 0. The result is null when neither is.
world::IObject* Soldier::getFallbackWeapon()
{
    const std::vector<IObject*>& carried = m_weaponsVec[0];
    for (IObject* choice : {m_previousWeapon, m_primaryWeapon})
        if (choice && std::find(carried.begin(), carried.end(), choice) != carried.end())
            return choice;
    return nullptr;
}

// --- kits -------------------------------------------------------------------

void Soldier::takeKit(IObject* kit, world::IPlayer* player)
{
    // An object without a kit template is ignored without a report.
    if (kitTemplateOf(kit))
        setKit(player, kit);
}

void Soldier::dropKit(IObject* kit, world::IPlayer*)
{
    // The argument only decides whether to drop at all. What goes is the worn kit, even if another
    // kit was passed; an object that is no kit drops nothing.
    if (!kit || kitTemplateOf(kit))
        dropKit();
}

void Soldier::setKit(world::IPlayer* player, IObject* kit)
{
    world::IItem* item = world::asItem(kit);
    if (!kit || !item) {
        inventoryReport("kit").stream() << "No kit specified";
        return;
    }
    // A kit another object holds (worn by someone else) is not taken: two
    // soldiers would share its items.
    if (IObject* holder = kit->getParent(); holder && holder != this) {
        inventoryReport("!kit->getParent()").stream()
            << "Kit already has a owner: " << kit->getName() << " owner:" << holder->getName();
        return;
    }
    if (kit == m_kit)
        return;
    // addItem refuses occupied slots, so the old kit's items have to be out before the new kit
    // attaches.
    if (m_kit) {
        dropKit();
        if (m_kit)
            inventoryReport("!m_kit").stream() << "The worn kit stayed on " << getName();
    }
    // Set only for the length of attach: addWeapon reads it to tell a firearm that comes with the
    // kit from one given separately, and only the former can become the primary weapon.
    m_kitBeingPutOn = kit;
    item->attach(player, this);
    m_kitBeingPutOn = nullptr;
    if (m_activeItemIndex != -1)
        inventoryReport("m_activeItemIndex == -1").stream() << "An item was active while " << getName() << " put on a kit";

    // The lowest filled slot from 3 up is preferred, with slots 1 and 2 as a fallback. With slots
    // 1, 4 and 5 filled, slot 4 is chosen.
    int first = -1;
    for (int i = 3; i < static_cast<int>(m_items.size()) && first == -1; ++i)
        if (m_items[static_cast<std::size_t>(i)])
            first = i;
    if (first != -1) {
        // The item comes into the hands first, so it is held even if selectWeapon then refuses it.
        // When selectWeapon selects the same index again, that succeeds at once.
        selectItemIndex(first);
        if (IObject* weapon = getItem(first); asFireArm(weapon))
            selectWeapon(weapon, 0);
    } else {
        // An item from slot 1 or 2 is only taken in hand; it does not become an active weapon.
        for (int i = 1; i < 3 && i < static_cast<int>(m_items.size()); ++i) {
            if (m_items[static_cast<std::size_t>(i)]) {
                selectItemIndex(i);
                break;
            }
        }
    }

    // Set before configureSprint, which reads the stamina factor from m_kit.
    m_kit = kit;
    Kit* worn = asKit(kit);
    // The soldier keeps the kit's ability value while wearing it: update refills it and dropKit
    // writes it back. A negative value means there is nothing to refill.
    m_kitValue = worn ? worn->getAbilityValue() : -1.0f;
    if (worn)
        worn->selectGeometry(-1);
    configureSprint();
    if (ai::IAIObject* own = aiObjectOf(this))
        postAIEvent(ai::AIEKitSetUp, own);
}

// Returns false only when the kit came down on a ladder; wearing no kit counts as success. The
// items end up as children of the kit, and the soldier's slots and selection are cleared.
bool Soldier::dropKit()
{
    IObject* kit = m_kit;
    if (!kit)
        return true;
    // Scripts hear of the drop first, while the kit is still worn and its items are still in their
    // slots.
    world::IPlayer* player = getOccupingPlayer();
    if (inventoryOnServer() && player)
        dispatchScriptEvent(GEDropKit, {ScriptValue::player(player), ScriptValue::object(kit)});
    world::IItem* kitItem = world::asItem(kit);
    if (!kitItem)
        inventoryReport("itemKit").stream() << "The worn kit of " << getName() << " is no item";

    // Has to come before the slots are emptied, since the active item is found through its slot.
    if (world::IItem* active = world::asItem(getItem(m_activeItemIndex)))
        active->resetVisualState();
    // The remaining value goes back into the kit, where setKit reads it for the next wearer.
    if (Kit* worn = asKit(kit))
        worn->setAbilityValue(m_kitValue);
    m_kitValue = -1.0f;
    if (m_activeItemIndex != -1)
        detachItem(m_activeItemIndex);

    // Each item is detached, taken out of its slot, told of the drop and freed of any parent
    // before it is hung under the kit. Empty slots are skipped.
    for (int i = 1; i < static_cast<int>(m_items.size()); ++i) {
        IObject* object = m_items[static_cast<std::size_t>(i)];
        world::IItem* item = world::asItem(object);
        if (!item)
            continue;
        item->detach(player, this);
        // An item that does not give itself back is taken out here.
        if (getItem(i) == object)
            removeItem(i);
        item->onDrop();
        if (object->getParent()) {
            inventoryReport("!item->getParent()").stream() << "Dropped item still has a parent: " << inventoryTemplateName(object);
            object->getParent()->removeChild(object);
        }
        kit->addChild(object);
    }

    bool landedOnLadder = false;
    // The kit leaves the soldier before it is placed, so its new position no longer depends on
    // him.
    if (kitItem)
        kitItem->detach(player, this);
    if (kit->getParent() == this)
        removeChild(kit);
    // Puts the kit on whatever lies below, with the soldier's own tree left out of the ray. From
    // height 20 over ground at 12 the kit goes to 12, with x and z unchanged. A non-finite start
    // or hit leaves the kit where it is.
    if (world::IObjectManager* objects = world::g_objectManager) {
        world::ExcludeTreeFilter filter(this, false, world::OFIsRoot | world::OFHasCollision);
        IObject* hitObject = nullptr;
        math::Vec3 hit, normal;
        const math::Vec3 start = getAbsolutePosition();
        if (math::isFiniteVector(start) &&
            objects->rayCast(&hitObject, &hit, &normal, nullptr, start, math::Vec3(0.0f, -kInventoryDropRayLength, 0.0f),
                             &filter, true, 0, true, 0, false) &&
            math::isFiniteVector(hit)) {
            kit->setAbsolutePosition(hit);
            if (ISoldierRules* rules = getSoldierRules())
                rules->noteLandedOn(kit, hitObject);
            landedOnLadder = world::templateClassOf(hitObject) == kInventoryLadderClass;
        }
    }

    // The weapon lists below are checked and reported, not cleared: emptying them is the work of
    // removeItem in the loop above.
    m_kit = nullptr;
    m_activeItemIndex = -1;
    m_primaryWeapon = nullptr;
    m_previousWeapon = nullptr;
    if (!m_weapons.empty())
        inventoryReport("m_weapons.empty()").stream() << "Weapons left after dropping the kit of " << getName();
    for (int c = 0; c < 3; ++c) {
        if (!m_weaponsVec[c].empty())
            inventoryReport("m_weaponsVec[c].empty()").stream() << "A weapon list left after dropping the kit";
        if (m_activeWeapons[c])
            inventoryReport("!m_activeWeapons[c]").stream() << "An active weapon left after dropping the kit";
    }
    return !landedOnLadder;
}

// Returns -1 on failure, 0 for a kit and otherwise the item's index. Since slots start at 1, 0
// cannot be mistaken for one.
int Soldier::giveItem(const std::string& templateName)
{
    world::IObjectTemplate* t =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(templateName) : nullptr;
    if (!t || !world::g_objectManager)
        return -1;
    IObject* object = world::g_objectManager->createObject(t, 0, nullptr);
    if (!object)
        return -1;
    object->updateFlags(0, world::OFHasCollision);
    object->updateDescendantFlags(0, world::OFHasCollision);
    if (kitTemplateOf(object)) {
        setKit(nullptr, object);
        return 0;
    }
    world::IItem* item = world::asItem(object);
    // The object was created just above and has no holder yet, so it has to be deleted on this
    // path.
    if (!item) {
        // Only items can be carried.
        world::g_objectManager->deleteObject(object);
        return -1;
    }
    // The index is read after attaching because addItem can move a firearm to its alternative
    // slot.
    item->attach(getOccupingPlayer(), this);
    return item->getItemIndex();
}

void Soldier::updateItemVisibility()
{
    // One reason is enough to hide the item, and it shows again only when all are gone. Code that
    // changes one of these flags calls this method afterwards, as enterVehicle and exitVehicle do.
    const bool hidden = m_hiddenInVehicle || m_state.falling || m_state.pose == SPSwimming || m_state.inWater ||
                        m_itemsHidden;
    if (hidden == m_itemsCurrentlyHidden)
        return;
    m_itemsCurrentlyHidden = hidden;
    // The first argument holds the flags to set, the second those to clear, so exactly one of them
    // carries the visible flag.
    if (IObject* active = getItem(m_activeItemIndex))
        active->updateFlags(hidden ? 0u : world::OFIsVisible, hidden ? world::OFIsVisible : 0u);
}

// --- control ----------------------------------------------------------------

void Soldier::configureSprint()
{
    // Without a kit the dissipation factor is 1. The sprint is reset on each call, even when no
    // soldier template supplies new values.
    Kit* worn = asKit(m_kit);
    const float dissipation = worn ? worn->getKitTemplate()->m_sprintStaminaDissipationFactor : 1.0f;
    if (m_soldierTemplate)
        m_sprint.configure(m_soldierTemplate->m_sprintDissipationTime, m_soldierTemplate->m_sprintRecoverTime,
                           m_soldierTemplate->getSprintLimit(), dissipation, 1.0f);
    m_sprint.reset();
}

bool Soldier::enter(world::IPlayer* player)
{
    if (!player)
        return false;
    // Back in his own soldier: he has left the vehicle he sat in.
    ai::IAIObject* leftForIt = aiObjectOf(m_usedVehicle.get());
    // The vehicle's AI object is fetched before this call, because exitVehicle clears
    // m_usedVehicle and the event at the end still needs it.
    if (m_usedVehicle.get())
        exitVehicle();
    // The new reference is taken before the old one is released: if the same player enters again,
    // his count cannot reach zero in between.
    player->addRef();
    if (m_player)
        m_player->release();
    m_player = player;
    m_hasPlayer = true;
    // On refusal the reference just taken is given back and the soldier is left without a player;
    // the earlier one has already been released.
    if (!player->setVehicle(this, 0, false)) {
        m_player->release();
        m_player = nullptr;
        m_hasPlayer = false;
        return false;
    }
    updateFlags(world::OFIsVisible, 0);
    m_playerTeam = player->getTeam();
    const math::Vec3 forward = getAbsoluteTransformation().getRow(2);
    // Takes the yaw in degrees from the direction the soldier faces: forward (1, 0, 0) gives
    // atan2(1, 0), about 90. With no horizontal part or a non-finite one there is no heading, and
    // the old yaw stays.
    if (std::isfinite(forward.x) && std::isfinite(forward.z) && (forward.x != 0.0f || forward.z != 0.0f))
        m_state.yaw = std::atan2(forward.x, forward.z) * 57.29578f;
    m_eventCounters[0].reset();
    m_eventCounters[1].reset();
    configureSprint();
    if (ai::IAIObject* own = aiObjectOf(this)) {
        ai::AIPlayerTookControlRecord record{own, leftForIt, player->getTeam(), player->getIndex(), 0};
        postAIEvent(ai::AIEPlayerTookControl, &record);
    }
    return true;
}

void Soldier::exit(world::IPlayer* player)
{
    m_hasPlayer = false;
    // A null argument means the controlling player. The AI event goes out before he is detached
    // from the soldier.
    world::IPlayer* leaving = player ? player : m_player;
    if (ai::IAIObject* own = leaving ? aiObjectOf(this) : nullptr) {
        ai::AIPlayerLeftObjectRecord record{nullptr, own, leaving->getTeam(), leaving->getIndex(), 0, 0};
        postAIEvent(ai::AIEPlayerLeftObject, &record);
    }
    if (leaving)
        leaving->setVehicle(nullptr, -1, false);
    // Released last, because leaving may be this same pointer and is still used above.
    if (m_player) {
        m_player->release();
        m_player = nullptr;
    }
}

void Soldier::abandon()
{
    // Remembered here because dropKit clears m_kit.
    IObject* kit = m_kit;
    const bool landedOnLadder = !dropKit();
    // A kit left in a vehicle or on a ladder is hidden at once, and the server queues its
    // time-to-live event with no delay. Other kits stay visible where they landed.
    if (kit && (m_usedVehicle.get() || landedOnLadder)) {
        kit->updateFlags(0, world::OFIsVisible);
        if (inventoryOnServer() && world::g_objectManager)
            world::g_objectManager->addTimedCallback(kit, kKitTimeToLiveEvent, 0.0f);
    }
    m_hasPlayer = false;
    // Dropping a kit resets the active index, so an item is found here only if the soldier wore no
    // kit.
    if (IObject* active = getItem(m_activeItemIndex))
        active->handleEvent(SEDestroyed, -1, 0);
    m_characterMode = CMThirdPerson;
    if (m_player) {
        m_player->setVehicle(nullptr, -1, false);
        m_player->setIsManDown(false);
        m_player->release();
        m_player = nullptr;
    }
}

// --- vehicles ---------------------------------------------------------------

void Soldier::handKitValuesTo(IObject* vehicleObject, bool entering)
{
    Kit* worn = asKit(m_kit);
    if (!worn || !vehicleObject)
        return;
    // The names in the kit's list are compared with the root's template, so each seat of a vehicle
    // matches alike. There is no early end: if a name is listed twice, both values are handed
    // over.
    IObject* root = world::getRoot(vehicleObject);
    world::IPlayerControlObject* vehicle = nullptr;
    world::findPlayerControlAncestor(root, &vehicle);
    if (!vehicle)
        return;
    const std::string rootName = inventoryTemplateName(root);
    for (const auto& [name, value] : worn->getKitTemplate()->getVehicleList()) {
        if (name != rootName)
            continue;
        if (entering)
            vehicle->onKitEntering(value);
        else
            vehicle->onKitLeaving(value);
    }
}

void Soldier::enterVehicle(IObject* object)
{
    if (!object)
        return;
    // This check and the two after it only report; entering goes on regardless.
    if (IObject* used = m_usedVehicle.get())
        inventoryReport("!getUsedVehicle()").stream()
            << "Trying to enter:" << object->getName() << " while already having vehicle:" << used->getName();
    if (object == this)
        inventoryReport("object != this").stream() << "Trying to enter player itself";
    if (world::templateClassOf(object) == kClassIdSoldierTemplate)
        inventoryReport("object->getTemplate()->getClassID() != CID_SoldierTemplate").stream()
            << "Trying to enter another soldier";
    // update skips its falling test for a seated soldier, so a flag left set would stay and keep
    // his item hidden.
    if (m_state.falling) {
        m_state.falling = false;
        if (m_activeItemIndex != -1)
            m_state.wantedPose = SPStanding;
    }
    m_usedVehicle = world::ObjectHandlePtr(object->getHandle());
    world::IPlayerControlObject* position = nullptr;
    world::findPlayerControlAncestor(object, &position);
    // A position with cameras of its own hides its soldier: he looks
    // through them (he is told before he sits down, so the position's
    // cameras decide, not its occupant).
    m_hiddenInVehicle = position && !position->getOwnCameras().empty();
    if (m_hiddenInVehicle && m_kit)
        m_kit->updateFlags(world::OFIsDisabled, 0);
    if (m_animation3P)
        m_animation3P->reset();
    // Once he has a parent, his yaw is applied relative to it, so the heading he had on foot must
    // not carry over. enter works out a new one from his transformation when he is back.
    m_state.lookYawOffset = 0.0f;
    m_state.pitch = 0.0f;
    m_state.yaw = 0.0f;
    m_state.wantedPose = SPStanding;
    m_state.pose = SPStanding;
    enableChildSpawnPoints(false);
    m_state.stepYaw = m_state.stepPitch = m_state.stepRoll = 0.0f;
    updateCamera();
    handKitValuesTo(object, true);
    // handleInput returns before its water test for a seated soldier, so the flag is cleared here.
    // It has to happen before the visibility update, which reads it together with the pose and the
    // hidden flag.
    m_state.inWater = false;
    updateItemVisibility();
    // Empty hands hold on to the vehicle.
    IObject* inHands = getItemInHands();
    if (!inHands || (inHands->getFlags() & world::OFIsDisabled))
        findGripObject(object);
}

void Soldier::onPlayerMovingTo(IObject* target)
{
    if (!target || target == this)
        return;
    // Only a vehicle's position is sat in; a free camera or another soldier
    // is not.
    world::IPlayerControlObject* position = nullptr;
    IObject* positionObject = world::findPlayerControlAncestor(target, &position);
    world::IObjectTemplate* t = positionObject ? positionObject->getTemplate() : nullptr;
    if (!t || !t->castToClass(world::kClassIdPlayerControlTemplate))
        return;
    // A seat a human holds will turn the player away.
    world::IPlayer* occupant = position->getOccupingPlayer();
    // A seat held by an AI player, or by this soldier's own player, does not stop him.
    if (occupant && occupant != m_player && !occupant->hasFlags({world::PFIsAi, 0}))
        return;
    enterVehicle(target);
}

void Soldier::exitVehicle()
{
    if (m_animation3P)
        m_animation3P->reset();
    // Fetched before the handle is cleared, so the kit's values can still be taken back from the
    // vehicle.
    IObject* used = m_usedVehicle.get();
    handKitValuesTo(used, false);
    m_usedVehicle = world::ObjectHandlePtr();
    m_gripObject = world::ObjectHandlePtr();
    m_state.lookYawOffset = 0.0f;
    // Cleared before the visibility update, which would otherwise still count him as hidden.
    m_hiddenInVehicle = false;
    updateItemVisibility();
}

void Soldier::setVehicleDiedIn(IObject* vehicle)
{
    m_vehicleDiedIn = vehicle ? world::ObjectHandlePtr(vehicle->getHandle()) : world::ObjectHandlePtr();
}

bool Soldier::getHandFireArmValues(int& a, int& b)
{
    // Both outputs are zeroed first, so a false result still leaves them defined.
    a = 0;
    b = 0;
    IFireArm* fireArm = asFireArm(getItemInHands());
    if (!fireArm)
        return false;
    // A fire value of 5 is reported as 3, and mode bits 6 give b = 0, since only the lowest bit
    // counts.
    a = std::clamp(fireArm->getFireValue5(), 0, 3);
    b = static_cast<int>(fireArm->getFireModeBits() & 1u);
    return true;
}

void Soldier::setHandFireArmValues(int a, int b)
{
    IFireArm* fireArm = asFireArm(getItemInHands());
    if (!fireArm)
        return;
    // In a seat the soldier's own firearm counts only where he uses it.
    if (IObject* carrier = getCarrier()) {
        auto* seat = static_cast<world::IPlayerControlObject*>(carrier->queryInterface(world::kIdPlayerControlObject));
        if (!seat || !seat->hasVisibleSoldier())
            return;
    }
    fireArm->setFireValue21(a);
    // Replaces the lowest bit and keeps the others: bits 6 with b = 1 become 7, and bits 7 with b
    // = 0 become 6.
    fireArm->setFireModeBits((fireArm->getFireModeBits() & ~1u) | (b != 0 ? 1u : 0u));
}

world::IObject* Soldier::findRetrievingWeapon(world::IObjectTemplate* deployed)
{
    if (!deployed)
        return nullptr;
    // The first matching firearm in the order they were added wins; the round itself is given
    // separately by addRound.
    for (world::IObject* weapon : m_weapons) {
        IFireArm* fireArm = asFireArm(weapon);
        // One round tried, not given: nothing left over means it fits.
        if (fireArm && fireArm->getProjectileTemplate() == deployed &&
            fireArm->getAmmoValue33(1.0f, 1.0f, 0.0f, 0.0f) == 0.0f)
            return weapon;
    }
    return nullptr;
}

void Soldier::addRound(world::IObject* weapon)
{
    // The same call as the trial in findRetrievingWeapon, but with 0 as second argument, so the
    // round is really given. An object that is no firearm is ignored.
    if (IFireArm* fireArm = asFireArm(weapon))
        fireArm->getAmmoValue33(1.0f, 0.0f, 0.0f, 0.0f);
}

float Soldier::offerAmmunition(int, float amount, bool carryOut)
{
    // The offer goes to all carried firearms, not just the three input lists; the first parameter
    // is not used.
    return supplyOfferToWeapons(m_weapons, amount, carryOut);
}

} // namespace game
