/*
 * Turns a player's input record into events and weapon changes on the objects the player controls.
 * forwardFireInputs and handleWeaponSelection work straight on the player and the object, and keep
 * no state of their own. Weapon selection first finds out whose weapons are meant, then handles
 * one request per call: a number goes before the toggle, and the toggle before the fire rate.
 * toInputFrame repacks the record for objects that check their own toggle input.
 */
#include "Game/GameLogic/InputRoutines.h"

#include "Game/Common/PlayerInput.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "IO/Input/InputFrame.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <vector>

namespace game {

world::IPlayerControlObject* inputControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

namespace {

constexpr int kInputFireMessage = 6;
constexpr int kInputWeaponMessage = 11;
constexpr int kInputWeaponGroups = 3;

int inputRoutineItemIndex(world::IObject* object)
{
    world::IItem* item = world::asItem(object);
    // Objects that are no items get -1 and so sort ahead of the real item indices.
    return item ? item->getItemIndex() : -1;
}

// Moves one weapon group on to the next weapon the player may use, in the
// order of the items' indices, going round after the last.
void inputRoutineCycleGroup(world::IPlayer* player, world::IPlayerControlObject* holder, int group)
{
    world::IObject* current = holder->getWeapon(group);
    if (!current)
        return;
    std::vector<world::IObject*> items = holder->getWeapons(group);
    // A stable sort keeps items of equal index in the holder's order, so repeated toggles go round
    // in the same sequence.
    std::stable_sort(items.begin(), items.end(), [](world::IObject* a, world::IObject* b) {
        return inputRoutineItemIndex(a) < inputRoutineItemIndex(b);
    });
    const auto at = std::find(items.begin(), items.end(), current);
    if (at == items.end())
        return;
    const std::size_t start = static_cast<std::size_t>(at - items.begin());
    // With indices 1, 3, 5 and 3 active, start is 1: step 1 tries 5, step 2 wraps to 1. The loop
    // stops before it reaches the current weapon again, which stays active when no other is
    // usable.
    for (std::size_t step = 1; step < items.size(); ++step) {
        world::IObject* candidate = items[(start + step) % items.size()];
        if (asFireArm(candidate) && player->canSelectWeapon(candidate, false)) {
            holder->setActiveWeapon(candidate, group);
            return;
        }
    }
}

} // namespace

bool isSprintRequested(const PlayerInput& input)
{
    // Written as a negated comparison so that a NaN throttle is refused as well.
    if (!input.isValid(PIThrottle) || !(input.values[PIThrottle] > 0.0f))
        return false;
    return input.isPressed(PISprint) || input.isPressed(PIAltSprint);
}

io::PlayerInputFrame toInputFrame(const PlayerInput& input)
{
    io::PlayerInputFrame frame;
    for (int i = 0; i < kInputActionCount; ++i)
        frame.values[i] = input.values[i];
    // Action 33 is bit 1 of valid[1] and becomes bit 33 of the mask. The cast must come before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    frame.validMask = static_cast<std::uint64_t>(input.valid[0]) | static_cast<std::uint64_t>(input.valid[1]) << 32;
    return frame;
}

void forwardFireInputs(int mask, world::IPlayer* player, world::IObject* target, int argument)
{
    if (!player || !target)
        return;
    constexpr int kFireInputs[3][2] = {{1, PIFire}, {2, PIAltFire}, {4, PIFlareFire}};
    for (const auto& [bit, action] : kFireInputs) {
        if (!(mask & bit))
            continue;
        // The message doesn't name the input, so the current input has to be set before the target
        // hears it. Mask 5 sends fire, then flare fire.
        player->setCurrentInput(action);
        target->handleEvent(kInputFireMessage, player->getIndex(), argument);
    }
}

void handleWeaponSelection(world::IPlayer* player, world::IObject* object, const PlayerInput& input, int argument)
{
    if (!player || !object)
        return;
    // 1. The number key, or the object's own toggle input.
    int wanted = 0;
    // The lowest number pressed wins. The nine select actions have to stay consecutive for the sum
    // to hit the right one.
    for (int i = 0; i < 9 && wanted == 0; ++i)
        if (input.isPressed(PIWeaponSelect1 + i))
            wanted = i + 1;
    world::IPlayerControlObject* control = inputControlOf(object);
    bool cycleAsked = false;
    if (control && world::templateClassOf(object) == world::kClassIdPlayerControlTemplate)
        cycleAsked = control->checkSpecialToggleWeaponInput(toInputFrame(input));
    // 2. A soldier sitting visibly in the object keeps his own weapons.
    world::IObject* soldier = player->getDefaultVehicle();
    const bool ownWeapons =
        soldier && soldier != object && world::isSoldier(soldier) && control && control->hasVisibleSoldier();
    world::IObject* holderObject = ownWeapons ? soldier : object;
    world::IPlayerControlObject* holder = inputControlOf(holderObject);
    const int sender = player->getIndex();
    // 3. A number: the firearms of that slot.
    if (wanted != 0) {
        if (!holder) {
            object->handleEvent(kInputWeaponMessage, sender, argument);
            return;
        }
        for (int group = 0; group < kInputWeaponGroups; ++group) {
            // A copy, because setActiveWeapon runs inside the loop and may touch the holder's own
            // list.
            const std::vector<world::IObject*> items = holder->getWeapons(group);
            for (world::IObject* item : items) {
                IFireArm* fireArm = asFireArm(item);
                if (!fireArm || fireArm->getItemIndex() != wanted || !fireArm->isSelectable() ||
                    !player->canSelectWeapon(item, false))
                    continue;
                // The message goes to the controlled object, even when the weapons belong to the
                // soldier sitting in it.
                if (holder->getWeapon(group) != item)
                    holder->setActiveWeapon(item, group);
                else
                    object->handleEvent(kInputWeaponMessage, sender, argument);
            }
        }
        return;
    }
    // 4. The toggle: every group with a weapon moves on.
    if (input.isPressed(PIToggleWeapon) || cycleAsked) {
        if (holder)
            for (int group = 0; group < kInputWeaponGroups; ++group)
                inputRoutineCycleGroup(player, holder, group);
        return;
    }
    // 5. The fire rate belongs to the weapons' holder.
    if (input.isPressed(PIToggleFireRate))
        holderObject->handleEvent(kInputWeaponMessage, sender, argument);
}

} // namespace game
