// The server's rules of life and death: when and where a player's soldier
// comes into the world, what a death costs in waiting time, team changes and
// the choices of spawn group and kit, the per-step spawn maintenance, and
// the server's handling of the engine events about players and objects.

#include "Game/GameLogic/ServerGameLogic.h"

#include "Game/Common/AIEvents.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/GameLogic/IGamePlayerManager.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace game {

namespace {

// Engine events of the game channel (1) and the network channel (6) that
// spawning raises, sends or handles.
constexpr int kGameEventDestroyObject = 1;
constexpr int kGameEventDestroyPlayer = 2;
constexpr int kGameEventCreatePlayer = 4;
constexpr int kGameEventImmediateCreatePlayer = 5;
constexpr int kGameEventPlayerSpawned = 6;
// Has the same value as the spawned event of the game channel above. The category sent along keeps
// the two apart.
constexpr int kNetworkEventSelectSpawnGroup = 6;
constexpr int kNetworkEventPlayerSpawned = 9;
constexpr int kGameLogicEventStartApplyForCommander = 7;
constexpr int kGameLogicEventGameEventLocal = 15;

// Script events of spawning and team changes.
constexpr int kScriptPlayerChangeTeams = 7;
constexpr int kScriptSquadLeaderSpawn = 13;
constexpr int kScriptSquadLeaderBeaconSpawn = 14;

// Players of the player list have indexes below this.
constexpr int kFirstAutoControllerIndex = 256;

// Stands in when the kit table has no soldier template for the player's team and kit.
const char* const kDefaultSoldierTemplate = "red_heavy_soldier";
constexpr int kClassIdSoldierTemplate = 38035;

int spawningTick()
{
    return static_cast<int>(core::getTick());
}

bool spawningIsAi(world::IPlayer* player)
{
    return player->hasFlags({world::PFIsAi, 0});
}

// The script arguments of an object: its object id, -1 for none.
// The spawn delay in ticks: seconds x 30, truncated.
int spawningDelayTicks()
{
    // A spawn time of 15.5 seconds gives 465 ticks, and 0.05 seconds gives 1.5, cut to 1.
    return static_cast<int>(gameSettings().getSpawnTime() * 30.0f);
}

// The voice message of a player, sent to his client.
constexpr int kEventCategoryMessage = 2;
constexpr int kMessageEventVoice = 56;

// Takes over the caller's reference to the event and releases it even when there is nobody to send
// it through, so callers can pass a new event directly.
void spawningSendToPlayer(NetworkEvent* event, int playerIndex)
{
    if (IGameServerServices* services = getGameServerServices())
        services->sendEventToConnectedPlayer(event, playerIndex);
    event->release();
}

// Whether a spawn group takes the player: it exists, takes his kind, is his
// team's and, when it belongs to a squad, his squad's. The group, or null.
ISpawnGroup* spawningUsableGroup(world::IPlayer* player, int groupId, bool checkSquad)
{
    // Without a spawn manager no group is usable, the same as for an unknown id.
    ISpawnGroup* group = g_spawnManager ? g_spawnManager->findSpawnGroup(groupId) : nullptr;
    if (!group)
        return nullptr;
    const bool ai = spawningIsAi(player);
    if (!group->acceptsPlayerKind(ai) || group->getTeam() != player->getTeam())
        return nullptr;
    // The squad test can be turned off because checkSpawns shares one answer among players of
    // different squads.
    if (checkSquad && group->getSquadId() > 0 && group->getSquadId() != player->getSquadId())
        return nullptr;
    return group;
}

bool spawningIsMissingPosition(const math::Vec3& p)
{
    const float dx = p.x - kMissingSpawnPosition;
    const float dy = p.y - kMissingSpawnPosition;
    const float dz = p.z - kMissingSpawnPosition;
    // Compares with a tolerance of about 0.03 instead of exactly, since the marker position is
    // made of floats.
    return dx * dx + dy * dy + dz * dz < 0.001f;
}

// Every player seated in the object or one of its positions.
void spawningOccupants(world::IObject* object, std::vector<world::IPlayer*>& out)
{
    world::IPlayerControlObject* control = nullptr;
    // The object may be a mere part of a vehicle, so the search climbs to the nearest ancestor
    // that players can control.
    if (!world::findPlayerControlAncestor(object, &control) || !control)
        return;
    if (world::IPlayer* occupant = control->getOccupingPlayer())
        out.push_back(occupant);
    for (world::IObject* position : control->getPositionObjects()) {
        if (!position)
            continue;
        auto* seat = static_cast<world::IPlayerControlObject*>(position->queryInterface(world::kIdPlayerControlObject));
        world::IPlayer* occupant = seat ? seat->getOccupingPlayer() : nullptr;
        // The controlling object may appear among its own positions. The search keeps its occupant
        // from being listed, and later killed, twice.
        if (occupant && std::find(out.begin(), out.end(), occupant) == out.end())
            out.push_back(occupant);
    }
}

} // namespace

// Brings a player into the world at a spawn point of his chosen group, or at the given place,
// which needs no group. All conditions are checked and the place is found before anything is
// created. The soldier must exist and be under the player's control before the kit, the seat and
// the notices, which all build on him.
bool ServerGameLogic::spawnPlayer(world::IPlayer* player, const SpawnPosition* at)
{
    if (!player)
        return false;
    // 1. The round must be open and played, the player's team must have a
    // spawn group chosen (or a place given) and tickets left. Without a
    // score manager no ticket count is known and none is checked.
    if (!m_roundOpen || m_gameStatus != 1)
        return false;
    // A chosen group is required just when no place is given.
    int groupId = player->getSpawnGroup();
    if (groupId == 0 && !at)
        return false;
    const int team = player->getTeam();
    if (team == 0)
        return false;
    if (findScoreManager() && getTickets(team) <= 0)
        return false;
    const int index = player->getIndex();
    const bool ai = spawningIsAi(player);
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* local = players ? players->getLocalPlayer() : nullptr;

    // 2. Players of the list have a free camera to look through while dead.
    if (index < kFirstAutoControllerIndex) {
        if (!player->getFreeCamera())
            player->createFreeCamera();
        // Spawning at the camera takes its place from the local player's view, so without a local
        // player it cannot work.
        if (m_spawnAtCameraPosition && !local) {
            player->setSgr(0);
            return false;
        }
    }

    // 3. The soldier template of the kit (kept as the kit's second name),
    // or of its variant (the third).
    const int kit = player->getKitIndex();
    std::string templateName = getKitSecondName(team, kit);
    std::string objectName;
    if (templateName.empty()) {
        templateName = kDefaultSoldierTemplate;
        objectName = player->getName() + "RED_soldier";
    } else {
        objectName = player->getName() + templateName;
        const std::string variant = getKitThirdName(team, kit);
        // The variant replaces both the template and the name built from it, but just if the
        // player asked for it and the table has one.
        if (player->getKitVariantFlag() && !variant.empty()) {
            templateName = variant;
            objectName = player->getName() + variant;
        }
    }

    // 4. Where.
    math::Vec3 position;
    math::Vec3 rotation;
    ISpawnGroup* group = nullptr;
    ISpawnPoint* point = nullptr;
    // With a given place, group and point stay null. That is what later switches off the seating
    // of step 9 and the squad script event of step 12.
    if (at) {
        position = at->position;
        rotation = at->rotation;
    } else {
        group = spawningUsableGroup(player, groupId, true);
        point = group ? group->getFreeSpawnPoint(ai) : nullptr;
        if (!point) {
            player->setSgr(0);
            return false;
        }
        world::IObject* view = local ? local->getVehicle() : nullptr;
        if (m_spawnAtCameraPosition && view) {
            // Row 2 is the view's forward direction, so the soldier appears two units in front of
            // the local player's object. A free spawn point is still needed, although its position
            // is not used.
            position = view->getAbsolutePosition() + view->getAbsoluteTransformation().getRow(2) * 2.0f;
            rotation = world::getObjectRotation(view);
        } else {
            position = point->getPosition(ai);
            // A point may answer with the marker for no position, and a soldier must not be placed
            // there.
            if (spawningIsMissingPosition(position)) {
                player->setSgr(0);
                return false;
            }
            rotation = point->getRotation();
            if (world::IObject* root = point->getRootObject())
                if (physics::IPhysicsNode* node = physics::getPhysicsNode(root))
                    node->setPosition(position);
        }
    }

    // 5.
    QV_LOG << "SpawnPlayer: " << " Player: " << player->getName() << " Id: " << index << " SpawnGroup: " << groupId;

    // 6. The soldier, made by the game server and taken over by the player.
    IGameServer* server = findGameServer();
    world::IObjectTemplate* soldierTemplate =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(templateName) : nullptr;
    world::IObject* soldier = nullptr;
    // A missing server leaves the soldier null and ends in the failure below, so the later steps
    // can use the server without testing it again.
    if (server && soldierTemplate) {
        ObjectCreationRecord record;
        record.objectTemplate = soldierTemplate;
        record.position = position;
        record.rotation = rotation;
        record.team = team;
        soldier = server->createObject(record);
    }
    if (!soldier) {
        QV_LOG << "SpawnPlayer: no soldier of template \"" << templateName << "\" for player " << index;
        player->setSgr(0);
        return false;
    }
    soldier->setName(objectName);
    server->setPlayerControlObject(player, soldier, true, false);
    // From here killPlayer accepts the player, and checkSpawns no longer counts him among those
    // waiting.
    player->setIsAlive(true);

    // 7. The kit of the kit table, made at the same place and handed to
    // the soldier.
    world::IObjectTemplate* kitTemplate = getKitTemplate(team, kit);
    // A kit slot without a template, or with one of another class, is passed over and the soldier
    // spawns without that kit.
    if (kitTemplate && kitTemplate->getClassId() == kClassIdKitTemplate) {
        world::IObject* kitObject = createObject(kitTemplate, position, rotation);
        if (!kitObject) {
            QV_LOG << "SpawnPlayer: no kit of template \"" << kitTemplate->getName() << "\" for player " << index;
            return false;
        }
        giveKit(kitObject, player, soldier);
    }

    // 8. No exit guard against what follows.
    player->setLastExitTime(-9999.0f);

    // 9. A spawn point may seat the player in the nearest object at once;
    // one that names a vehicle seats him in one made at the same place.
    if (point) {
        // The call is not from the use key, so the wider reach of 5 applies. It would be refused
        // within a second of the player's last exit had the stamp not just been moved far into the
        // past.
        if (point->getEnterOnSpawn() || (ai && point->getEnterOnSpawnAiOnly())) {
            enterNearestObject(player, false);
        } else if (point->getSetsPose() && !ai) {
            // A human soldier starts in the point's pose, 2.
            if (ISoldier* spawned = asGameSoldier(soldier)) {
                spawned->setPose(2);
                spawned->setWantedPose(2);
            }
        }
        const std::string vehicleName = point->getVehicleTemplate();
        world::IObjectTemplate* vehicleTemplate = vehicleName.empty() || !world::g_objectTemplateManager
                                                      ? nullptr
                                                      : world::g_objectTemplateManager->findTemplate(vehicleName);
        // An empty or unknown vehicle name leads to null here, and the player stays where he is.
        if (vehicleTemplate) {
            ObjectCreationRecord record;
            record.objectTemplate = vehicleTemplate;
            record.position = position;
            record.rotation = rotation;
            record.team = team;
            if (world::IObject* vehicle = server->createObject(record))
                server->setPlayerControlObject(player, vehicle, false, false);
        }
    }

    // 10. Every connected client hears of the spawn, and so does this side.
    {
        // The player index is sent as a 32 bit integer, so its size in the event does not depend
        // on the platform's int.
        const std::int32_t payload = index;
        auto* notice = new PostRemoteEvent(core::kEventCategoryNetwork, kNetworkEventPlayerSpawned, false, &payload,
                                           static_cast<int>(sizeof payload), 0.0f);
        if (IGameServerServices* services = getGameServerServices())
            services->sendEventToAll(notice);
        notice->release();
    }
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryGame, kGameEventPlayerSpawned, player);

    // 11. The soldier's armor learns the height it came in at.
    if (world::IArmorComponent* armor = findArmor(soldier))
        armor->setHitHeight(position.y);

    // 12. Squads: a member spawning at his squad's group tells the scripts;
    // a leader without a beacon gets his squad's spawn point at him.
    const int squad = player->getSquadId();
    // Runs after the soldier is controlled and alive, because the leader's spawn point is tied to
    // him.
    if (squad > 0 && g_squadManager) {
        if (!player->isSquadLeader()) {
            // A member who spawned elsewhere, or at a given place, causes no script event. The
            // event names the squad's leader, not the player who spawned.
            if (group && group->getSquadId() == squad) {
                const int leader = g_squadManager->getSquadLeader(team, squad);
                dispatchScriptEvent(g_squadManager->hasBeacon(team, squad) ? kScriptSquadLeaderBeaconSpawn
                                                                           : kScriptSquadLeaderSpawn,
                                    {ScriptValue::player(leader)});
            }
        } else if (!g_squadManager->hasBeacon(team, squad)) {
            g_squadManager->createLeaderSpawnPoint(index);
        }
    }

    // 13.
    if (!m_someoneSpawned)
        m_someoneSpawned = true;
    return true;
}

// Ends a living player's life and sets the tick at which he may return. The spawn tick, the
// squad's spawn points and the AI event are dealt with before the base class does the actual
// killing, and the script event follows it. A dead player is refused, so a second call for the
// same death changes nothing.
bool ServerGameLogic::killPlayer(world::IPlayer* player, bool deathEvent, bool flag)
{
    if (!player || !player->isAlive())
        return false;
    const int index = player->getIndex();
    QV_LOG << "KillPlayer: " << player->getName() << " Id: " << index;
    // Time spent man down counts towards the spawn delay.
    const int now = spawningTick();
    int delay = spawningDelayTicks();
    if (player->isManDown()) {
        const int downSince = static_cast<int>(player->getManDownTick());
        player->setIsManDown(false);
        // With a delay of 450 ticks, a player down since tick 1000 who dies at 1200 waits 450 +
        // 1000 - 1200 = 250 more and returns at 1450. One who dies at 1600 would get -150, which
        // is raised to 0.
        delay = std::max(0, delay + downSince - now);
    }
    player->setSpawnTick(now + delay);
    if (player->isSquadLeader() && g_squadManager) {
        if (m_gameStatus != 1)
            g_squadManager->updateLeaderBeacon(index);
        // Members can no longer spawn at a dead leader; spawnPlayer creates a new point when he
        // returns.
        g_squadManager->removeLeaderSpawnPoints(player->getTeam(), player->getSquadId());
    }
    world::IObject* controlled = player->getVehicle();
    // Taken before the base class kills the player, so the script event sent afterwards still
    // names what he controlled when he died.
    const ScriptValue controlledArgument = ScriptValue::object(controlled);
    ai::AIPlayerKilledRecord killed{player->getTeam(), index, aiObjectOf(controlled)};
    postAIEvent(ai::AIEPlayerKilled, &killed);
    const bool result = GameLogic::killPlayer(player, deathEvent, flag);
    player->setLastAmmoExchangeTick(0);
    // The flag governs just the script event here; the AI event above is posted either way.
    if (deathEvent)
        dispatchScriptEvent(GEPlayerDeath, {ScriptValue::player(index), controlledArgument});
    return result;
}

// Applies a reviving tool to a soldier. Damage state 2 is refused, state 1 is healed a little with
// each call, and any other state is hurt by the tool. Returns true when a healthy soldier was hurt
// or the revival was completed, and false while more healing is needed.
bool ServerGameLogic::revivePlayer(world::IObject* tool, world::IObject* target, float damage, float heal,
                                   float minimumHealth, world::IPlayer* reviver, int toolMaterial, int targetMaterial)
{
    if (m_gameStatus != 1 || !target)
        return false;
    world::IArmorComponent* armor = findArmor(target);
    if (!armor || armor->getDamageState() == 2 || !world::asSoldier(target))
        return false;
    const float factor = materialDamageFactor(toolMaterial, targetMaterial);
    // Written as a negated comparison, so a factor that is not a number is refused along with zero
    // and negative ones.
    if (!(factor > 0.0f))
        return false;
    if (armor->getDamageState() != 1) {
        // A healthy soldier is hurt by the tool instead.
        DamageCall call;
        call.object = target;
        call.attacker = reviver;
        // The armor limits what the tool may do: a factor of 0.5 on 40 damage gives 20, but an
        // allowance of 12 lets just 12 through.
        call.damage = std::min(factor * damage, armor->getReviveDamageAllowance(tool, reviver));
        damageObject(call);
        return true;
    }
    armor->heal(factor * heal);
    // Still not back in state 0, so the tool has to be applied again. The healing done so far
    // remains.
    if (armor->getDamageState() != 0)
        return false;
    // Raises a barely revived soldier to the minimum: 5 hit points with a minimum of 20 become 20,
    // while 30 stay 30.
    if (armor->getHitPoints() < minimumHealth)
        armor->setHitPoints(minimumHealth);
    world::IPlayerManager* players = world::g_playerManager;
    // Needs a human reviver other than the local player, as the call travels to a client.
    if (reviver && !spawningIsAi(reviver) && !(players && players->getLocalPlayer() == reviver)) {
        // The reviver's client plays his "get up" call.
        static const char kReviveCall[] = "get_up";
        // The size leaves out the closing zero, so six characters are sent.
        spawningSendToPlayer(new PostRemoteEvent(kEventCategoryMessage, kMessageEventVoice, false, kReviveCall,
                                                 static_cast<int>(sizeof kReviveCall - 1), 0.0f),
                             reviver->getIndex());
    }
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(target, &control);
    if (world::IPlayer* revived = control ? control->getOccupingPlayer() : nullptr) {
        // The mark must go, or checkSpawns would take the revived player for one still down and
        // kill him when his spawn tick came.
        revived->setIsManDown(false);
        revived->setSpawnTick(0);
        dispatchScriptEvent(GEPlayerRevived, {ScriptValue::player(revived), ScriptValue::player(reviver)});
    }
    return true;
}

// Kills without asking whether the player is alive and without crediting time spent down, so the
// full spawn delay applies. The squad's spawn points are left alone, and the script event is sent
// although the base class is told not to raise a death event.
bool ServerGameLogic::killPlayerNow(world::IPlayer* player)
{
    if (!player)
        return false;
    player->setIsManDown(false);
    player->setSpawnTick(spawningTick() + spawningDelayTicks());
    // Read before the base call for the same reason as in killPlayer: afterwards the player may
    // control something else.
    const ScriptValue controlledArgument = ScriptValue::object(player->getVehicle());
    ai::AIPlayerKilledRecord killed{player->getTeam(), player->getIndex(), aiObjectOf(player->getVehicle())};
    postAIEvent(ai::AIEPlayerKilled, &killed);
    const bool result = GameLogic::killPlayer(player, false, false);
    dispatchScriptEvent(GEPlayerDeath, {ScriptValue::player(player), controlledArgument});
    return result;
}

bool ServerGameLogic::changePlayerTeam(world::IPlayer* player, int team)
{
    if (!player)
        return false;
    // The team is set before the scripts are told, so they see the new team and can set another
    // one.
    player->setTeam(team);
    const int index = player->getIndex();
    // The second argument tells the scripts whether anyone has spawned yet: 1 from the first
    // successful spawn on, 0 before it.
    dispatchScriptEvent(kScriptPlayerChangeTeams, {ScriptValue::player(index), m_someoneSpawned ? 1 : 0});
    if (player->getTeam() != team) {
        // A script kept the player in another team: the request is refused.
        const std::int32_t payload[2] = {index, -1};
        spawningSendToPlayer(new PostRemoteEvent(core::kEventCategoryGameLogic, ECGameLogicGLChangedTeam, false,
                                                 payload, static_cast<int>(sizeof payload), 0.0f),
                             index);
    }
    // True means that the request was processed, even if a script turned it down.
    return true;
}

bool ServerGameLogic::setPlayerSgr(world::IPlayer* player, int spawnGroup)
{
    if (!player)
        return false;
    player->setSgr(spawnGroup);
    return true;
}

// The masks must point to four integers, which are copied for this team and kit.
bool ServerGameLogic::selectPlayerKit(world::IPlayer* player, int kit, const int* masks)
{
    if (!player || !masks)
        return false;
    // The kit comes from a client: one the kit tables do not know for the
    // player's team selects nothing.
    const int team = player->getTeam();
    // One name in any of the three tables is enough for the kit to count as known.
    if (getKitTemplateName(team, kit).empty() && getKitSecondName(team, kit).empty() &&
        getKitThirdName(team, kit).empty()) {
        QV_LOG << "selectPlayerKit: player " << player->getIndex() << " asked for kit " << kit
               << ", which team " << team << " does not have; nothing selected";
        return false;
    }
    player->setKitIndex(kit);
    player->setKitUnlockMasks(team, kit, {masks[0], masks[1], masks[2], masks[3]});
    return true;
}

void ServerGameLogic::selectPlayerKit(int playerIndex, int kit, const int* masks)
{
    world::IPlayerManager* players = world::g_playerManager;
    // An index without a player becomes null, which the other overload refuses. The result is
    // dropped here.
    selectPlayerKit(players ? players->getPlayer(playerIndex) : nullptr, kit, masks);
}

namespace {

// Counts down to the automatic spawn, which runs in every third call;
// process-wide and never reset.
std::uint32_t g_spawningCountdown = 2;

} // namespace

// Keeps the waiting players moving. The first part runs in every call and takes the group away
// from players it can no longer serve; the second runs in every third call, lets players who are
// down die when their time is up and spawns the dead who are due.
void ServerGameLogic::checkSpawns(float)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return;
    // Works on its own list, so kills and spawns during the loops cannot disturb the iteration.
    const std::vector<world::IPlayer*> list = players->getPlayers();
    // 1. A dead player's chosen group must still take him. Nothing spawns
    // meanwhile, so each group is asked once for each kind and team.
    struct GroupAnswer {
        int group;
        int team;
        bool ai;
        bool usable;
    };
    // With twenty dead players of one kind and team waiting on the same group, the group is asked
    // once and the other nineteen reuse the answer.
    std::vector<GroupAnswer> answers;
    for (world::IPlayer* player : list) {
        if (player->isAlive() || player->getSpawnGroup() <= 0)
            continue;
        const bool ai = spawningIsAi(player);
        const GroupAnswer key{player->getSpawnGroup(), player->getTeam(), ai, false};
        auto known = std::find_if(answers.begin(), answers.end(), [&](const GroupAnswer& a) {
            return a.group == key.group && a.team == key.team && a.ai == key.ai;
        });
        if (known == answers.end()) {
            // The squad is left out because the answer is shared; spawnPlayer tests it again for
            // each player.
            ISpawnGroup* group = spawningUsableGroup(player, key.group, false);
            answers.push_back(key);
            answers.back().usable = group && group->hasFreeSpawnPoint(ai);
            known = answers.end() - 1;
        }
        if (known->usable)
            continue;
        player->setSgr(0);
        // Tells the client to choose a group again, since the old choice will not bring the player
        // back.
        spawningSendToPlayer(
            new PostRemoteEvent(core::kEventCategoryNetwork, kNetworkEventSelectSpawnGroup, false, nullptr, 0, 0.0f),
            player->getIndex());
    }
    // 2. Every third call: the players whose spawn time has come.
    if (g_spawningCountdown != 0) {
        --g_spawningCountdown;
        return;
    }
    g_spawningCountdown = 2;
    for (world::IPlayer* player : list) {
        // Only a living player can be down; a dead one's mark is stale and
        // would kill him again once spawned.
        if (!player->isAlive() && player->isManDown())
            player->setIsManDown(false);
        const bool manDown = player->isManDown();
        // Leaves the dead and those lying down; both wait for the same spawn tick.
        if (player->isAlive() && !manDown)
            continue;
        if (spawningTick() < static_cast<int>(player->getSpawnTick()))
            continue;
        if (manDown) {
            killPlayer(player, true, false);
            // The kill has set a new spawn tick that credits the time spent down. If it is more
            // than one tick away the player waits for a later pass, otherwise he can spawn in this
            // one.
            if (static_cast<int>(player->getSpawnTick()) - spawningTick() > 1)
                continue;
        }
        if (!player->isAlive() && player->getSpawnGroup() > 0)
            spawnPlayer(player, nullptr);
    }
}

// Updates each auto controller and removes the one whose owner is still in the game but no longer
// leads a squad, together with the object it controls.
void ServerGameLogic::updateAutoControllers(float dt)
{
    // A player manager of another type keeps no auto controllers, and the cast then gives null.
    auto* manager = dynamic_cast<IGamePlayerManager*>(world::g_playerManager);
    if (!manager)
        return;
    const std::vector<world::IPlayer*> list = manager->getAutoControllerPlayers();
    for (world::IPlayer* controller : list) {
        controller->update(dt);
        world::IPlayerControlObject* control = nullptr;
        world::IObject* held = world::findPlayerControlAncestor(controller->getVehicle(), &control);
        // Owner -1 means that nobody owns the object, so there is no leadership to check.
        if (!held || !control || control->getOwnerId() == -1)
            continue;
        world::IPlayer* owner = manager->getPlayer(control->getOwnerId());
        if (!owner || owner->isSquadLeader())
            continue;
        // The held object was looked up before the kill, so it can still be destroyed once the
        // controller has let go of it. The whole tree goes, from the root.
        killPlayer(controller, true, false);
        if (IGameServer* server = findGameServer())
            server->destroyObject(world::getRoot(held));
    }
}

void ServerGameLogic::spawnObjectInFront(const std::string& templateName, world::IPlayer* player)
{
    if (!player || !world::g_objectTemplateManager)
        return;
    world::IObjectTemplate* objectTemplate = world::g_objectTemplateManager->findTemplate(templateName);
    if (!objectTemplate) {
        QV_LOG << "createObject: no template \"" << templateName << "\"";
        return;
    }
    // The camera is preferred because it shows where the player looks; the controlled object
    // serves when he has none.
    world::IObject* view = player->getCamera();
    if (!view)
        view = player->getVehicle();
    if (!view)
        return;
    const math::Mat4& transformation = view->getAbsoluteTransformation();
    const math::Vec3 forward = transformation.getRow(2);
    // Soldiers appear one unit ahead and everything else ten.
    const float distance = objectTemplate->getClassId() == kClassIdSoldierTemplate ? 1.0f : 10.0f;
    world::IObject* object = objectTemplate->createObject();
    if (!object)
        return;
    // The world keeps the object from its initialisation on.
    object->setAbsolutePosition(transformation.getTranslation() + forward * distance);
    world::setObjectRotation(object, world::getObjectRotation(view));
    // Position and rotation are set first, so the object is initialised at its final place, and it
    // is registered after that.
    object->initialize();
    if (world::g_objectManager)
        world::g_objectManager->registerObject(object);
    // A speed of zero or less gives the object no push.
    if (m_spawnObjectSpeed > 0.0f)
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
            node->setVelocity(forward * m_spawnObjectSpeed);
}

// Acts for the local player alone, so a server without one does nothing. The script event names
// him as both victim and killer and goes out before the death event that killPlayer sends.
void ServerGameLogic::suicide()
{
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* local = players ? players->getLocalPlayer() : nullptr;
    if (!local)
        return;
    local->setSuicide(true);
    dispatchScriptEvent(GEPlayerKilled, {ScriptValue::player(local), ScriptValue::player(local), ScriptValue::none(),
                                         ScriptValue::none(), ScriptValue::none()});
    killPlayer(local, true, true);
}

// Sorts engine events by category and then by id. The meaning of the data pointer depends on both,
// so each case casts it differently. Events not handled here go to the base class, while a case
// that returns without calling it ends the event's way.
void ServerGameLogic::handleEvent(int category, int eventId, core::Event* event, void* data)
{
    if (category == core::kEventCategoryGame) {
        switch (eventId) {
        case kGameEventDestroyObject: {
            // The occupants are gathered before the first one is killed, since a death may change
            // who sits where.
            std::vector<world::IPlayer*> occupants;
            spawningOccupants(static_cast<world::IObject*>(data), occupants);
            for (world::IPlayer* occupant : occupants)
                killPlayer(occupant, true, false);
            return;
        }
        case kGameEventDestroyPlayer: {
            auto* player = static_cast<world::IPlayer*>(data);
            // The squad manager is cleared of the player before the base class handles his
            // removal, while his team, squad and index can still be read.
            if (player && g_squadManager) {
                const int team = player->getTeam();
                // A commander gives up his post and anyone else leaves his squad; a commander's
                // squad is not looked at here.
                if (player->isCommander())
                    g_squadManager->resignCommander(team);
                else if (player->getSquadId() > 0)
                    g_squadManager->leaveSquad(team, player->getSquadId(), player->getIndex(), false);
                g_squadManager->removeCommanderApplicant(team, player->getIndex());
            }
            GameLogic::handleEvent(category, eventId, event, data);
            return;
        }
        case kGameEventCreatePlayer:
            if (auto* player = static_cast<world::IPlayer*>(data)) {
                // A new player starts dead, in team 2 with kit 1. He enters the world later
                // through checkSpawns or an immediate spawn event.
                player->setTeam(2);
                player->setSgr(0);
                player->setIsAlive(false);
                player->setKitIndex(1);
            }
            return;
        case kGameEventImmediateCreatePlayer:
            spawnPlayer(static_cast<world::IPlayer*>(data), nullptr);
            return;
        // These are consumed here and do not reach the base class.
        case 3: // object created
        case kGameEventPlayerSpawned:
            return;
        default:
            GameLogic::handleEvent(category, eventId, event, data);
            return;
        }
    }
    if (category == core::kEventCategoryGameLogic) {
        switch (eventId) {
        case kGameLogicEventStartApplyForCommander:
            if (data && g_squadManager)
                g_squadManager->offerCommandToBestApplicant(*static_cast<const int*>(data));
            return;
        case ECGameLogicGLChangedTeam: {
            if (!data)
                return;
            std::int32_t values[2];
            // Copied byte by byte, since the data is an untyped buffer that need not be aligned
            // for integers. The layout is the player index followed by the new team, as in the
            // notice of changePlayerTeam.
            std::memcpy(values, data, sizeof values);
            world::IPlayerManager* players = world::g_playerManager;
            world::IPlayer* player = players ? players->getPlayer(values[0]) : nullptr;
            if (!player)
                return;
            if (g_squadManager && (values[1] == 1 || values[1] == 2)) {
                // The teams are 1 and 2, so 3 minus the new one is the old one: joining 1 means
                // having left 2. The old team is needed because the player's own team may already
                // be the new one, while his post and squad belong to the old side.
                const int oldTeam = 3 - values[1];
                if (player->isCommander())
                    g_squadManager->resignCommander(oldTeam);
                if (player->getSquadId() > 0)
                    g_squadManager->leaveSquad(oldTeam, player->getSquadId(), player->getIndex(), false);
            }
            // Invitations are cleared for each team change notice with a known player, whatever
            // team value it carries.
            player->setSquadInvites(0);
            if (g_squadManager) {
                // Applications are withdrawn on both sides, so this works without knowing the old
                // team.
                g_squadManager->removeCommanderApplicant(1, player->getIndex());
                g_squadManager->removeCommanderApplicant(2, player->getIndex());
            }
            return;
        }
        case kGameLogicEventGameEventLocal:
            return;
        default:
            GameLogic::handleEvent(category, eventId, event, data);
            return;
        }
    }
    GameLogic::handleEvent(category, eventId, event, data);
}

} // namespace game
