/*
 * Answers the AI library's questions about the running match by asking the game's global services
 * at the moment of each call. A service that is absent gives a fixed neutral answer, such as 0,
 * -1, false or an empty list, instead of a failure. Control point queries go from the game logic
 * to the point's world object for a position, and single spawn groups are looked up through one
 * helper that checks the id. The spawn group list and the spawn group position are handed out from
 * members, so the next call of the same method overwrites them.
 */
#include "AI/AIInterface/AIGame.h"

#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/Interface/IAIPlayer.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnPoint.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/IControlPointObject.h"
#include "Game/Objects/Weapons/ProjectileComponents/DetonationCompRuntime.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/WeaponComponentIds.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace ai {

namespace {

// The control point's world object position; false without an object.
bool controlPointPosition(game::IControlPoint* point, math::Vec3& out)
{
    world::IObject* object = point ? point->getControlPointObject() : nullptr;
    if (!object)
        return false;
    out = world::worldPositionOf(object);
    return true;
}

// The id must be positive, and the test stands before the cast: -1 would otherwise become
// 4294967295 as an unsigned id.
game::SpawnGroup* spawnGroup(int groupId)
{
    game::SpawnManager* manager = game::getProgramSpawnManager();
    if (!manager || groupId <= 0)
        return nullptr;
    return manager->getGroup(static_cast<std::uint32_t>(groupId));
}

// A point that is not a game::SpawnPoint cannot be asked, so it counts as open to bots.
bool onlyForHuman(game::ISpawnPoint* point)
{
    auto* concrete = dynamic_cast<game::SpawnPoint*>(point);
    return concrete && concrete->getOnlyForHuman();
}

// The fuse's trigger of an explosive object; MTYNone without one.
int triggerTypeOf(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    world::ITemplateComponent* component =
        objectTemplate ? objectTemplate->getComponent(game::kFamilyIdDetonationComp) : nullptr;
    auto* detonation = dynamic_cast<game::DefaultDetonationComp*>(component);
    return detonation ? detonation->getTriggerType() : game::MTYNone;
}

const std::string kEmpty;

} // namespace

int AIGame::getMaxPlayers()
{
    game::ServerSettings* settings = game::g_serverSettings;
    return settings ? settings->getMaxPlayers() : 0;
}

// The three outputs stay untouched when false is returned.
bool AIGame::getMenuSettings(int& maxBots, bool& maxBotsIncludeHumans, float& botSkill)
{
    // The game's menu settings exist only in a game with a local player;
    // the dedicated server answers from its own settings.
    game::ServerSettings* settings = game::g_serverSettings;
    if (!settings)
        return false;
    maxBots = settings->getMaxPlayers();
    maxBotsIncludeHumans = true;
    // A fixed value, while getBotSkill() reads the server's setting.
    botSkill = 0.8f;
    return true;
}

bool AIGame::isServer()
{
    return game::getGameServerServices() != nullptr;
}

// Only sides 1 and 2 are passed on; another side gets 0 without the score manager being asked.
int AIGame::getTickets(int team)
{
    game::IScoreManager* scores = game::findScoreManager();
    if (!scores || (team != 1 && team != 2))
        return 0;
    return scores->getTickets(team);
}

// Scans the player's known mines once and keeps the nearest that passes every test. The outputs
// are written only after a hit, so a false answer leaves them as they were.
bool AIGame::findNearestKnownExplosive(IAIPlayer* aiPlayer, float x, float y, float z, bool& personnelTriggered,
                                       math::Vec3& position, math::Vec3& axis, int& objectId,
                                       const std::vector<int>& excluded)
{
    world::IPlayer* player = aiPlayer ? aiPlayer->getPlayer() : nullptr;
    if (!player)
        return false;
    const int team = aiPlayer->getTeam();
    m_knownMines.clear();
    player->getKnownMines(m_knownMines);
    float best = FLT_MAX;
    world::IObject* nearest = nullptr;
    // The cap counts list entries, null and rejected ones included: of 250 known mines only
    // entries 0 to 99 are looked at, even if a nearer one follows.
    const std::size_t examined = std::min<std::size_t>(m_knownMines.size(), kMaxExplosivesExamined);
    for (std::size_t i = 0; i < examined; ++i) {
        world::IObject* object = m_knownMines[i];
        if (!object)
            continue;
        const math::Vec3 at = object->getAbsoluteTransformation().getTranslation();
        const float dx = at.x - x;
        const float dy = at.y - y;
        const float dz = at.z - z;
        // The squared distance is enough for comparing and saves the root: offsets 3, 0 and 4 give
        // 25. The negated test that follows also drops a NaN distance, because no comparison with
        // NaN holds.
        const float distance = dx * dx + dy * dy + dz * dz;
        // Ties keep the earlier object.
        if (!(distance < best))
            continue;
        // The team and exclusion tests run only for an object nearer than the best so far, which
        // keeps these costlier lookups few. Only projectiles are asked for a team, so other
        // objects are never dropped as friendly.
        if (aiObjectWorldQueries().isProjectile(object) && aiObjectWorldQueries().projectileTeam(object) == team)
            continue;
        // A rejected object leaves best unchanged, so one farther away can still win.
        if (!excluded.empty() &&
            std::find(excluded.begin(), excluded.end(), static_cast<int>(object->getObjectId())) != excluded.end())
            continue;
        best = distance;
        nearest = object;
    }
    // Drops the raw object pointers before returning, since the objects may be gone by the next
    // call. The vector keeps its room for reuse.
    m_knownMines.clear();
    if (!nearest)
        return false;
    const math::Mat4& transform = nearest->getAbsoluteTransformation();
    objectId = static_cast<int>(nearest->getObjectId());
    position = transform.getTranslation();
    // The axis is the transform's row 2, counted from 0.
    axis = math::Vec3(transform.r(2, 0), transform.r(2, 1), transform.r(2, 2));
    // Only a vehicle trigger gives false. An explosive without a detonation component reads as
    // MTYNone and so counts as triggered by personnel.
    personnelTriggered = triggerTypeOf(nearest) != game::MTYVehicle;
    return true;
}

int AIGame::countControlPoints(int team)
{
    game::GameLogic* logic = game::getGameLogic();
    if (!logic)
        return 0;
    int n = 0;
    for (const auto& [id, point] : logic->getControlPoints())
        if (point && point->getTeam() == team)
            ++n;
    return n;
}

// Here -1 means that no point has this id.
int AIGame::getControlPointTeam(int controlPointId)
{
    game::GameLogic* logic = game::getGameLogic();
    game::IControlPoint* point = logic ? logic->findControlPoint(controlPointId) : nullptr;
    return point ? point->getTeam() : -1;
}

float AIGame::getControlPointProgress(int controlPointId)
{
    game::GameLogic* logic = game::getGameLogic();
    game::IControlPoint* point = logic ? logic->findControlPoint(controlPointId) : nullptr;
    return point ? point->getProgress() : 0.0f;
}

// False has two meanings: without a point or its object no output is written, while for a point
// that cannot change team all three outputs are filled.
bool AIGame::getControlPointInfo(int controlPointId, math::Vec3& position, float& radius, bool& canChangeTeam)
{
    game::GameLogic* logic = game::getGameLogic();
    game::IControlPoint* point = logic ? logic->findControlPoint(controlPointId) : nullptr;
    if (!point || !controlPointPosition(point, position))
        return false;
    // The control point object needs no test here, because controlPointPosition has just answered
    // true for it.
    world::IObjectTemplate* objectTemplate = point->getControlPointObject()->getTemplate();
    // The static casts rely on each id naming exactly the interface cast to, so id and type must
    // be changed together.
    auto* access = objectTemplate ? static_cast<game::IControlPointTemplateAccess*>(
                                        objectTemplate->queryInterface(game::kIdControlPointTemplateAccess))
                                  : nullptr;
    auto* properties = objectTemplate ? static_cast<game::IControlPointTemplate*>(
                                            objectTemplate->queryInterface(game::kIdControlPointTemplate))
                                      : nullptr;
    // A template without these interfaces gets radius 1 and counts as able to change team.
    radius = access ? access->getRadius() : 1.0f;
    canChangeTeam = !(properties && properties->getUnableToChangeTeam());
    return canChangeTeam;
}

int AIGame::findControlPointInArea(const math::Vec2& corner, const math::Vec2& centre)
{
    game::GameLogic* logic = game::getGameLogic();
    if (!logic)
        return -1;
    // The far corner is the given corner mirrored through the centre: corner 10 and centre 30 give
    // 60 - 10 = 50. The corner must be the lower one on both axes, or the range is empty.
    const float farX = 2.0f * centre.x - corner.x;
    const float farY = 2.0f * centre.y - corner.y;
    for (const auto& [id, point] : logic->getControlPoints()) {
        math::Vec3 p;
        if (!controlPointPosition(point, p))
            continue;
        // The area's y is compared with the world's z, as the area lies flat on the ground. Edges
        // count as inside, and the first match in the container's order wins.
        if (corner.x <= p.x && p.x <= farX && corner.y <= p.z && p.z <= farY)
            return id;
    }
    return -1;
}

const std::vector<int>& AIGame::getSpawnGroups(int team)
{
    m_spawnGroups.clear();
    game::SpawnManager* manager = game::getProgramSpawnManager();
    if (!manager)
        return m_spawnGroups;
    for (std::uint32_t id : manager->getGroupsOfTeam(team))
        m_spawnGroups.push_back(static_cast<int>(id));
    return m_spawnGroups;
}

// The pointer leads to one shared member, so a caller comparing two groups must copy the first
// position before asking for the second.
const math::Vec3* AIGame::getSpawnGroupPosition(int groupId)
{
    game::SpawnGroup* group = spawnGroup(groupId);
    if (!group)
        return nullptr;
    m_spawnGroupPosition = group->getPosition();
    return &m_spawnGroupPosition;
}

int AIGame::getSpawnGroupLinkId(int)
{
    // No spawn group of this game carries a link.
    return -1;
}

// Appends to the caller's vector without clearing it.
void AIGame::getInfantrySpawnPositions(std::vector<math::Vec3>& out)
{
    game::SpawnManager* manager = game::getProgramSpawnManager();
    if (!manager)
        return;
    for (const auto& [id, group] : manager->getGroups()) {
        if (!group)
            continue;
        for (game::ISpawnPoint* point : group->getSpawnPoints()) {
            // Points that put the soldier into a vehicle are left out, as are those kept for
            // humans.
            if (!point || point->getEnterOnSpawnAiOnly() || point->getEnterOnSpawn() || onlyForHuman(point))
                continue;
            out.push_back(point->getPosition(true));
        }
    }
}

void AIGame::getControlPointPositions(std::vector<math::Vec3>& out)
{
    game::GameLogic* logic = game::getGameLogic();
    if (!logic)
        return;
    for (const auto& [id, point] : logic->getControlPoints()) {
        math::Vec3 p;
        if (controlPointPosition(point, p))
            out.push_back(p);
    }
}

bool AIGame::canTeamSpawnAtGroup(int team, int groupId)
{
    game::SpawnGroup* group = spawnGroup(groupId);
    return group && group->getTeam() == team && !group->isBlockedForAI() && group->isAvailable(true);
}

// Judged by the one point the group picks, not by all its points.
bool AIGame::doesGroupSpawnIntoVehicle(int groupId)
{
    game::SpawnGroup* group = spawnGroup(groupId);
    game::ISpawnPoint* point = group ? group->pickSpawnPoint(true) : nullptr;
    return point && (point->getEnterOnSpawn() || point->getEnterOnSpawnAiOnly());
}

// An unknown group gives 0 and a known one -1, so the two stay apart.
int AIGame::getGroupSpawnVehicleValue(int groupId, int)
{
    if (!spawnGroup(groupId))
        return 0;
    // No vehicle of this game carries the record the value comes from.
    return -1;
}

std::string AIGame::getLevelPath()
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    if (!settings)
        return {};
    // The two settings are joined as they are, so any separator must come with the directory
    // setting.
    return settings->getString("GSLevelDirectory", kEmpty) + settings->getString("GSLoadLevel", kEmpty);
}

// Walks t from 0 to 1 in steps of 0.01. With start 0, end 100, a 1 and b 0.5, the density is t up
// to 0.5 and 0.5 + t^3 from there; it first reaches 0.8 at t = 0.67, which gives a distance of 67.
float AIGame::fogViewDistance(float start, float end, float a, float b)
{
    float t = 0.0f;
    int step = 0;
    for (; step <= 100; ++step) {
        t = static_cast<float>(step) * 0.01f;
        const float f = a * t < b ? a * t : b + t * t * t;
        if (f >= 0.8f)
            break;
    }
    // A fog that never gets to 0.8 ends just past its end: 101 for start 0 and end 100.
    if (step > 100)
        t = 1.01f;
    const float d = start + (end - start) * t;
    // A NaN must not reach the std::min in getViewDistance, where the result would depend on the
    // order of the arguments.
    if (std::isnan(d))
        return 0.0f;
    return d;
}

float AIGame::getViewDistance()
{
    core::SettingsRepository* settings = core::g_settingsRepository;
    const math::Vec4 fog = settings ? settings->getVec4("GSFogStartEndAndBase", math::Vec4()) : math::Vec4();
    game::GameLogic* logic = game::getGameLogic();
    const float level = logic ? logic->getMaximumLevelViewDistance()
                              : static_cast<float>(settings ? settings->getInt("GSViewDistance", 850) : 850);
    // The smallest of the three wins: fog 67 and level 500 give 67, while fog 900 and level 500
    // give the cap of 300.
    float d = std::min({fogViewDistance(fog.x, fog.y, fog.z, fog.w), level, kViewDistanceCap});
    // Below every cap only a fog reaching far below the start remains.
    if (!std::isfinite(d))
        d = 0.0f;
    return d;
}

bool AIGame::isRoundPlaying()
{
    game::GameLogic* logic = game::getGameLogic();
    // Status 1 is also the value on which the event listener calls onFillUpBots.
    return logic && logic->getGameStatus() == 1;
}

void AIGame::reportEnemy(IAIPlayer*, IAIObject*)
{
    // The game server has no object event and no spotted text for the AI:
    // nothing is reported.
}

void AIGame::sendEvent(const AISmallEventRecord& record)
{
    // The record is dropped when there is no server or it is not a game::GameServer, the type
    // whose sendSmallEvent is needed.
    auto* server = dynamic_cast<game::GameServer*>(game::findGameServer());
    if (!server)
        return;
    game::SquadRadarRecord radar;
    radar.kind = record.kind;
    radar.playerIndex = record.playerIndex;
    radar.radarLevel = record.radarLevel;
    radar.marked = record.marked;
    server->sendSmallEvent(radar);
}

float AIGame::getBotSkill()
{
    game::ServerSettings* settings = game::g_serverSettings;
    return settings ? settings->getBotSkill() : 0.5f;
}

} // namespace ai
