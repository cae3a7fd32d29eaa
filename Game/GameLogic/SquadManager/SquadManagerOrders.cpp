// Orders, beacons and leader spawn points of the squad manager: the
// commander's order and four markers per squad, the squad leader's order,
// accepting and dropping them, the leader's spawn beacon and the spawn
// points made at the leader's soldier.

#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameLogic/OrderMarker.h"

#include "Core/EventManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "AI/Interface/IAIEventCourier.h"
#include "Game/Common/AIEvents.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ISoldier.h"

#include <cstdint>
#include <vector>

namespace game {

namespace {

constexpr char kLeaderSpawnPointTemplate[] = "SquadLeaderSpawnPoint";
// The square of 3 units, compared with a squared distance so that no root is needed.
constexpr float kBeaconRetrieveDistanceSquared = 9.0f;

// The payloads differ: 23, 26, 27 and 28 carry the squad id, 30 carries the order's type code, and
// 29 carries both, the squad id first.
enum OrderNotice {
    ONCommanderOrderToMember = 23,
    ONSquadLeaderOrder = 26,
    ONSquadLeaderOrderToCommander = 27,
    ONCommanderOrderToLeader = 28,
    ONMarkerToCommander = 29,
    ONMarkerToLeader = 30,
};

// Points are recognised by template name alone; null objects and objects without a template do not
// match.
bool orderIsLeaderSpawnPoint(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t && t->getName() == kLeaderSpawnPointTemplate;
}

// The leader spawn points attached to a soldier.
std::vector<world::IObject*> orderLeaderSpawnPoints(world::IObject* soldier)
{
    // Collected into a list first, because removeLeaderSpawnPoints detaches and destroys the
    // points, which would break a walk along the siblings.
    std::vector<world::IObject*> points;
    for (world::IObject* child = soldier ? soldier->getFirstChild() : nullptr; child; child = child->getNextSibling())
        if (orderIsLeaderSpawnPoint(child))
            points.push_back(child);
    return points;
}

} // namespace

// ------------------------------------------------------------------- orders

bool SquadManager::setOrderAccepted(int team, int squadId, bool value, int kind, int slot, bool fromNetwork)
{
    Squad* squad = getSquad(team, squadId);
    if (squadId <= 0 || !squad)
        return false;
    // Accepting keeps the order in its slot, declining empties the slot. A slot without an order
    // is left alone, so an acceptance cannot bring back a dropped order.
    if (SquadOrderSlot* order = squad->findOrderSlot(kind, slot); order && order->present) {
        order->accepted = value;
        order->present = value;
    }
    // Sent even when the slot held no order; the result is true for every existing squad from 1
    // up.
    if (!fromNetwork)
        broadcastEvent(new SetAcceptOrderEvent(team, squadId, value, kind, slot));
    if (kind == SOKSquadLeader)
        if (ai::IAIEventCourier* courier = runningAIEventCourier())
            courier->onSquadLeaderCleared(squadId, team);
    return true;
}

void SquadManager::setCommanderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork)
{
    applyOrder(team, squadId, order, SOKCommander, fromNetwork);
}

void SquadManager::setSquadLeaderOrder(int team, int squadId, const SquadOrder& order, bool fromNetwork)
{
    applyOrder(team, squadId, order, SOKSquadLeader, fromNetwork);
}

void SquadManager::setCommanderMarker(int team, int squadId, const SquadOrder& order, bool fromNetwork)
{
    applyOrder(team, squadId, order, SOKCommanderMarker, fromNetwork);
}

// The common path of the three setters: store the order, then, if it was decided here, pass it on.
// Squad 0 takes no orders. A new order replaces the one in its slot, together with its accepted
// state.
void SquadManager::applyOrder(int team, int squadId, const SquadOrder& order, int kind, bool fromNetwork)
{
    Squad* squad = getSquad(team, squadId);
    if (squadId == 0 || !squad)
        return;
    // A marker goes to the slot its type code names.
    SquadOrderSlot* slot = squad->findOrderSlot(kind, order.typeCode);
    if (!slot)
        return;
    slot->order = order;
    slot->present = true;
    slot->accepted = order.accepted;
    // The markers a local player sees belong to the order marker objects,
    // which a dedicated server does not show.
    if (fromNetwork)
        return;
    // The notices below name only the squad or the type code, so the order's full content travels
    // in this event.
    broadcastEvent(new IssueSquadOrderEvent(team, squadId, &order, kind));
    // The dereference relies on a team whose squad was found above also having a record.
    sendOrderNotices(*getTeamRecord(team), *squad, order, kind);
}

// Tells the people concerned, by kind: a commander's order goes to the members, a leader's order
// to the commander and the members, a marker to the leader and the commander.
void SquadManager::sendOrderNotices(SquadTeam& record, Squad& squad, const SquadOrder& order, int kind)
{
    const int squadId = squad.getSquadId();
    const std::int32_t squadPayload = squadId;
    // A copy, so that the loops stay valid if something called from them changes the membership.
    const std::set<int> members = squad.getMembers();
    switch (kind) {
    case SOKCommander:
        for (int member : members) {
            world::IPlayer* p = findPlayer(member);
            if (!p)
                continue;
            // AI players get an AI event in place of the notice; those under an auto controller
            // get neither.
            if (isAiPlayer(p)) {
                if (!p->isAutoController()) {
                    // Inside this block the name record hides the team record of the parameter.
                    ai::AIOrderRecord record{member, order.typeCode};
                    postAIEvent(ai::AIECommanderOrder, &record);
                }
                continue;
            }
            sendNotice(member, member == squad.getLeader() ? ONCommanderOrderToLeader : ONCommanderOrderToMember,
                       &squadPayload, sizeof squadPayload);
        }
        break;
    case SOKSquadLeader:
        // The commander is in no squad, as assignCommander sees to that, so the member loop below
        // would not reach him.
        if (record.commander >= 0 && findPlayer(record.commander))
            sendNotice(record.commander, ONSquadLeaderOrderToCommander, &squadPayload, sizeof squadPayload);
        for (int member : members) {
            if (!findPlayer(member))
                continue;
            sendNotice(member, ONSquadLeaderOrder, &squadPayload, sizeof squadPayload);
            // Unlike the commander's order, this posts the AI event for each existing member,
            // human or AI, next to the notice.
            ai::AIOrderRecord aiRecord{member, order.typeCode};
            postAIEvent(ai::AIESquadLeaderOrder, &aiRecord);
        }
        break;
    case SOKCommanderMarker:
        // A squad without a leader has -1 here and gets neither the AI event nor the notice; the
        // commander is still told below.
        if (squad.getLeader() >= 0) {
            ai::AISquadRecordStoredRecord stored{order.typeCode, record.team, squadId, order.targetPosition};
            postAIEvent(ai::AIESquadRecordStored, &stored);
            const std::int32_t code = order.typeCode;
            sendNotice(squad.getLeader(), ONMarkerToLeader, &code, sizeof code);
        }
        if (record.commander >= 0 && findPlayer(record.commander)) {
            const std::int32_t payload[2] = {squadId, order.typeCode};
            sendNotice(record.commander, ONMarkerToCommander, payload, sizeof payload);
        }
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ beacons

void SquadManager::setSquadBeacon(bool on, int playerIndex, int team, int squadId, const math::Vec3& position,
                                  bool fromNetwork)
{
    Squad* squad = getSquad(team, squadId);
    if (squadId == 0 || !squad)
        return;
    // Switching off stores a default position, so no old place stays behind, whatever the caller
    // passed.
    squad->storeBeacon(on, on ? position : math::Vec3());
    if (fromNetwork)
        return;
    // A beacon switched off no longer carries the squad's spawn point.
    SquadSpawnPointEntry entry;
    // The spawn point is released from its carrier before setBeaconMarker below drops the old
    // marker.
    if (!on && g_spawnManager && g_spawnManager->findSquadSpawnPoint(team, squadId, entry) && entry.point)
        entry.point->linkToCarrier(nullptr);
    // The beacon object stands on the ground; every client sees it.
    squad->setBeaconMarker(on ? std::make_unique<SquadBeaconMarker>(position, team, squadId) : nullptr);
    broadcastEvent(new SetBeaconEvent(on, playerIndex, team, squadId, on ? position : math::Vec3()));
}

void Squad::setBeaconMarker(std::unique_ptr<SquadBeaconMarker> marker)
{
    // With this separate reset the member is already null while the old marker's destructor runs;
    // a plain assignment would have it point at the new marker by then.
    m_beaconMarker.reset();
    m_beaconMarker = std::move(marker);
    world::IObject* object = m_beaconMarker ? m_beaconMarker->getObject() : nullptr;
    // The handle follows the marker, null when there is none. onBeaconDestroyed finds the squad of
    // a destroyed object through it.
    m_beaconObject = world::ObjectHandlePtr(object ? object->getHandle() : nullptr);
}

// Goes back through the manager with fromNetwork false, so the change counts as decided here and
// is broadcast. The soldier's position is used only when switching on.
void Squad::updateLeaderBeacon(world::IPlayer& player, bool on)
{
    math::Vec3 position;
    if (on)
        if (world::IObject* soldier = player.getDefaultVehicle())
            position = soldier->getAbsolutePosition();
    m_manager.setSquadBeacon(on, player.getIndex(), getTeam(), m_squadId, position, false);
}

bool SquadManager::hasBeacon(int team, int squadId)
{
    Squad* squad = getSquad(team, squadId);
    return squad && squad->hasBeacon();
}

// Only switches the beacon off, despite the name. It does not check that the player leads the
// squad; that is left to the caller.
void SquadManager::updateLeaderBeacon(int playerIndex)
{
    world::IPlayer* player = findPlayer(playerIndex);
    Squad* squad = player ? getSquad(player->getTeam(), player->getSquadId()) : nullptr;
    if (squad && squad->getSquadId() != 0)
        squad->updateLeaderBeacon(*player, false);
}

// Searches both teams for the squad whose beacon is this object and stops at the first match.
// Squads without an existing leader are skipped, since the switch-off goes through the leader's
// player.
void SquadManager::onBeaconDestroyed(world::IObject* object)
{
    for (int team : {1, 2})
        for (int id = 0; id < kSquadsPerTeam; ++id) {
            Squad* squad = getSquad(team, id);
            world::IPlayer* leader = squad ? findPlayer(squad->getLeader()) : nullptr;
            // The test of object keeps a null argument from matching a squad whose beacon object
            // is null.
            if (leader && squad->hasBeacon() && object && squad->getBeaconObject() == object) {
                squad->updateLeaderBeacon(*leader, false);
                return;
            }
        }
}

// The same search without the early return, so every squad whose beacon is this object is switched
// off.
void SquadManager::onBeaconsDestroyed(world::IObject* object)
{
    for (int team : {1, 2})
        for (int id = 0; id < kSquadsPerTeam; ++id) {
            Squad* squad = getSquad(team, id);
            world::IPlayer* leader = squad ? findPlayer(squad->getLeader()) : nullptr;
            if (leader && squad->hasBeacon() && object && squad->getBeaconObject() == object)
                squad->updateLeaderBeacon(*leader, false);
        }
}

void SquadManager::retrieveBeacon(int playerIndex)
{
    if (world::IPlayer* player = findPlayer(playerIndex))
        retrieveSquadBeacon(player->getTeam(), player->getSquadId(), playerIndex);
}

// Succeeds only for the squad's leader, on foot and close to an existing beacon; otherwise it
// returns silently and the beacon stays.
void SquadManager::retrieveSquadBeacon(int team, int squadId, int playerIndex)
{
    Squad* squad = getSquad(team, squadId);
    world::IPlayer* player = findPlayer(playerIndex);
    if (!squad || !player || squad->getLeader() != playerIndex || !squad->hasBeacon())
        return;
    world::IObject* soldier = player->getDefaultVehicle();
    world::IObject* controlled = player->getVehicle();
    // On foot means controlling nothing, the own soldier or another soldier object. Any other
    // controlled object, such as a vehicle, refuses the retrieval.
    if (!soldier || (controlled && controlled != soldier && !world::asSoldier(controlled)))
        return;
    world::IObject* beacon = squad->getBeaconObject();
    if (!beacon || beacon->isObjectDestroyed())
        return;
    const math::Vec3 d = beacon->getAbsolutePosition() - soldier->getAbsolutePosition();
    // An offset of (2, 2, 0) gives 8 and passes; (2, 1, 2) gives 9, exactly 3 units, and is
    // refused.
    if (d.x * d.x + d.y * d.y + d.z * d.z >= kBeaconRetrieveDistanceSquared)
        return;
    // Handing the placed beacon item back to the kit belongs to the beacon
    // objects; the squad's part is switching the beacon off.
    squad->updateLeaderBeacon(*player, false);
}

// ------------------------------------------------------- leader spawn points

void Squad::createLeaderSpawnPoint(world::IPlayer& player)
{
    world::IObject* soldier = player.getDefaultVehicle();
    // A standing beacon rules out the point at the leader, and without a spawn group there is
    // nothing to add a point to.
    if (m_spawnGroup == -1 || !world::asSoldier(soldier) || m_beaconOn)
        return;
    // Keeps one point per soldier, so repeated calls do no harm.
    if (!orderLeaderSpawnPoints(soldier).empty())
        return;
    IGameServer* game = findGameServer();
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectTemplate* pointTemplate = templates ? templates->findTemplate(kLeaderSpawnPointTemplate) : nullptr;
    if (!game || !pointTemplate)
        return;
    ObjectCreationRecord creation;
    creation.objectTemplate = pointTemplate;
    creation.position = soldier->getAbsolutePosition();
    creation.team = getTeam();
    world::IObject* point = game->createObject(creation);
    if (!point)
        return;
    // As a child of the soldier the point can be found again by orderLeaderSpawnPoints when it is
    // to be removed.
    soldier->addChild(point);
    if (ISpawnManager* spawns = g_spawnManager)
        spawns->addSpawnPointToGroup(m_spawnGroup, point);
}

void Squad::removeLeaderSpawnPoints(world::IPlayer& player)
{
    world::IObject* soldier = player.getDefaultVehicle();
    IGameServer* game = findGameServer();
    if (!soldier || !game)
        return;
    for (world::IObject* point : orderLeaderSpawnPoints(soldier)) {
        // Detached before it is destroyed, so that the soldier does not keep a destroyed child.
        soldier->removeChild(point);
        game->destroyObject(point);
    }
}

// Works on the leader recorded at the time of the call, so it must run before the squad gets
// another leader; afterwards the former leader's points are not reached.
void SquadManager::removeLeaderSpawnPoints(int team, int squadId)
{
    Squad* squad = getSquad(team, squadId);
    world::IPlayer* leader = squad ? findPlayer(squad->getLeader()) : nullptr;
    if (leader)
        squad->removeLeaderSpawnPoints(*leader);
}

void SquadManager::createLeaderSpawnPoint(int playerIndex)
{
    world::IPlayer* player = findPlayer(playerIndex);
    Squad* squad = player ? getSquad(player->getTeam(), player->getSquadId()) : nullptr;
    // Squad 0 gets no leader point. Whether the player leads the squad is not checked here.
    if (squad && squad->getSquadId() != 0)
        squad->createLeaderSpawnPoint(*player);
}

// The result -1 means either an unknown squad or a squad without a spawn group.
int SquadManager::getSquadSpawnGroup(int team, int squadId)
{
    Squad* squad = getSquad(team, squadId);
    return squad ? squad->getSpawnGroup() : -1;
}

} // namespace game
