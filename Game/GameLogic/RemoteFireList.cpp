/*
 * Turns announced on/off fire states into press, hold and release actions on a vehicle's two
 * weapons. applyFireState finds or creates the vehicle's entry, and updateEntry compares the new
 * state with the stored one and sends an action through act only on a change. update then repeats
 * the hold action for whatever is on and steps the vehicle. An entry owns references to its
 * vehicle and weapons, taken and dropped through remoteFireHold.
 */
#include "Game/GameLogic/RemoteFireList.h"

#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <algorithm>

namespace game {

namespace {

world::IPlayerControlObject* remoteFireControlOf(world::IObject* vehicle)
{
    return vehicle ? static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::kIdPlayerControlObject))
                   : nullptr;
}

// Entries hold their objects; an object that left the world is gone.
bool remoteFireGone(world::IObject* object)
{
    return !object || object->isObjectDestroyed();
}

// Replaces a held reference; a null value just drops the old one. The new object is referenced
// before the old one is released, so assigning the same object again cannot destroy it in between.
void remoteFireHold(world::IObject*& object, world::IObject* value)
{
    if (value)
        value->addRef();
    if (object)
        object->release();
    object = value;
}

} // namespace

RemoteFireList::RemoteFireList(world::IPlayer* internalPlayer) : m_player(internalPlayer) {}

RemoteFireList::~RemoteFireList()
{
    for (Entry& entry : m_entries) {
        remoteFireHold(entry.vehicle, nullptr);
        remoteFireHold(entry.primary, nullptr);
        remoteFireHold(entry.secondary, nullptr);
    }
}

void RemoteFireList::act(world::IObject* weapon, int input, int action)
{
    IFireArm* fireArm = remoteFireGone(weapon) ? nullptr : asFireArm(weapon);
    if (!fireArm)
        return;
    // The player's current input is set to the trigger concerned (8 primary, 31 alternative)
    // before the weapon handles the action for that player.
    if (m_player)
        m_player->setCurrentInput(input);
    fireArm->handleAction(action, m_player);
}

void RemoteFireList::applyFireState(world::IObject* vehicle, bool primary, bool secondary, bool repeat)
{
    if (remoteFireGone(vehicle))
        return;
    for (Entry& entry : m_entries) {
        if (entry.vehicle == vehicle) {
            updateEntry(entry, primary, secondary, repeat);
            return;
        }
    }
    world::IPlayerControlObject* control = remoteFireControlOf(vehicle);
    if (!control)
        return;
    Entry entry;
    remoteFireHold(entry.vehicle, vehicle);
    remoteFireHold(entry.primary, control->getWeapon(0));
    remoteFireHold(entry.secondary, control->getWeapon(1));
    for (world::IObject* weapon : {entry.primary, entry.secondary})
        if (IFireArm* fireArm = asFireArm(weapon))
            fireArm->select();
    updateEntry(entry, primary, secondary, repeat);
    // The vector takes a plain copy of the pointers. Entry has no destructor, so the references
    // taken above pass to the stored copy without further counting.
    m_entries.push_back(entry);
}

void RemoteFireList::updateEntry(Entry& entry, bool primary, bool secondary, bool repeat)
{
    if (remoteFireGone(entry.vehicle) || !remoteFireControlOf(entry.vehicle))
        return;
    IFireArm* first = remoteFireGone(entry.primary) ? nullptr : asFireArm(entry.primary);
    IFireArm* second = remoteFireGone(entry.secondary) ? nullptr : asFireArm(entry.secondary);
    if (first)
        first->setForcePrimaryInput(primary);
    if (second)
        second->setForceAltInput(secondary);
    // Only changes act here: off to on presses, on to off releases, and an unchanged state sends
    // nothing.
    if (entry.secondaryOn && !secondary)
        act(entry.secondary, kRemoteFireInputAlternative, kRemoteFireRelease);
    else if (!entry.secondaryOn && secondary)
        act(entry.secondary, kRemoteFireInputAlternative, kRemoteFirePress);
    if (entry.primaryOn && !primary)
        act(entry.primary, kRemoteFireInputPrimary, kRemoteFireRelease);
    else if (!entry.primaryOn && primary)
        act(entry.primary, kRemoteFireInputPrimary, kRemoteFirePress);
    // The flags change only while the weapon is usable; with no usable primary, primaryOn keeps
    // its old value.
    if (first) {
        entry.primaryOn = primary;
        entry.repeat = repeat;
    }
    if (second)
        entry.secondaryOn = secondary;
}

void RemoteFireList::update(float dt)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Gone vehicles are dropped first, because the loop below calls update on the remaining
        // ones without a check. The references are released by hand, since erase does not do it.
        if (remoteFireGone(it->vehicle)) {
            remoteFireHold(it->vehicle, nullptr);
            remoteFireHold(it->primary, nullptr);
            remoteFireHold(it->secondary, nullptr);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    for (Entry& entry : m_entries) {
        if (entry.primaryOn)
            act(entry.primary, kRemoteFireInputPrimary, kRemoteFireHold);
        if (entry.secondaryOn)
            act(entry.secondary, kRemoteFireInputAlternative, kRemoteFireHold);
        entry.vehicle->update(dt, 0);
    }
}

} // namespace game
