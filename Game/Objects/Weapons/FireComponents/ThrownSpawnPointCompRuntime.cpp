/*
 * Gates a throw on squad leadership, remembers the object it launched and makes that object the
 * squad's beacon when the shot completes. onFireInput asks isSelectable before the base class sees
 * the press. launch then stores a handle in m_beacon, and onShotComplete lets setBeacon use it on
 * the server before clearing it. The squad's entry is looked up again after the event has run,
 * because the event can change what the lookup gives.
 */
#include "Game/Objects/Weapons/FireComponents/ThrownSpawnPointCompRuntime.h"

#include "Core/DebugMessage.h"
#include "Game/Common/GameEventSupport.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace game {

core::IRefCounted* ThrownSpawnPointCompRuntime::create(ThrownSpawnPointComp* component)
{
    return asCreated(new ThrownSpawnPointCompRuntime(component));
}

ThrownSpawnPointCompRuntime::ThrownSpawnPointCompRuntime(ThrownSpawnPointComp* component)
    : ThrownFireCompRuntime(component)
{
}

namespace {

// The squad's spawn point entry; false when the squad has none.
bool squadSpawnPointOf(world::IPlayer& player, SquadSpawnPointEntry& entry)
{
    ISpawnManager* spawns = g_spawnManager;
    return spawns && spawns->findSquadSpawnPoint(player.getTeam(), player.getSquadId(), entry);
}

} // namespace

bool ThrownSpawnPointCompRuntime::isSelectable()
{
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(true) : nullptr;
    if (!player || !player->isSquadLeader())
        return false;
    // One beacon at a time: ready while the squad's point stands on none.
    SquadSpawnPointEntry entry;
    // A squad with no entry may throw, and so may one whose entry is inactive; an active entry
    // refuses.
    return !squadSpawnPointOf(*player, entry) || !entry.active;
}

bool ThrownSpawnPointCompRuntime::onFireInput(bool held, bool alternate)
{
    return isSelectable() && ThrownFireCompRuntime::onFireInput(held, alternate);
}

int ThrownSpawnPointCompRuntime::launch(bool automatic, int count)
{
    // The state is read before the base launch, which may move it on. A call that did not begin in
    // FSShooting leaves the remembered beacon as it was.
    const bool throwing = getFireState() == FSShooting;
    const int rounds = ThrownFireCompRuntime::launch(automatic, count);
    if (throwing) {
        world::IObject* beacon = getShotObjects().empty() ? nullptr : getShotObjects().front();
        m_beacon = beacon ? world::ObjectHandlePtr(beacon->getHandle()) : world::ObjectHandlePtr();
    }
    return rounds;
}

void ThrownSpawnPointCompRuntime::setBeacon()
{
    world::IObject* holder = getHolder();
    world::IPlayerControlObject* control = nullptr;
    if (!holder || !world::findPlayerControlAncestor(holder, &control) || !control)
        return;
    world::IPlayer* player = control->getOccupingPlayer();
    SquadSpawnPointEntry entry;
    if (!player || !squadSpawnPointOf(*player, entry))
        return;
    world::IObject* beacon = m_beacon.get();
    if (!beacon || beacon->isObjectDestroyed()) {
        // The flag is never cleared here, so one component logs this at most once however many
        // throws fail.
        if (!m_missingReported)
            QV_LOG << "A squad beacon was thrown but made no object: no beacon is set";
        m_missingReported = true;
        return;
    }
    auto* event = new SetBeaconEvent(true, player->getIndex(), player->getTeam(), player->getSquadId(),
                                     beacon->getAbsoluteTransformation().getTranslation());
    event->executeFrom(kServerSender);
    event->release();
    // Setting the beacon may have given the squad its point just now.
    if (!squadSpawnPointOf(*player, entry) || !entry.object)
        return;
    const ThrownSpawnPointComp* beaconTemplate = spawnTemplate();
    entry.point->setSpawnInPod(beaconTemplate->getSpawnInPod());
    entry.point->setSpawnVehicle(beaconTemplate->getSpawnVehicle());
    entry.point->linkToCarrier(beacon);
}

void ThrownSpawnPointCompRuntime::onShotComplete(int tick)
{
    // The beacon must be set before the handle is cleared below, since setBeacon reads m_beacon.
    // Away from the server the handle is just dropped.
    if (projectileRules().isServer())
        setBeacon();
    m_beacon = world::ObjectHandlePtr();
    ThrownFireCompRuntime::onShotComplete(tick);
}

} // namespace game
