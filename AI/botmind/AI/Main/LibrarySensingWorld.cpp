/*
 * Answers sensing queries from the information records and the live game objects behind them. A
 * cone search gathers candidate handles from the side's grids and from the objects near the cone's
 * apex, fills a target for each and keeps those that pass both the cone and the filter. The other
 * queries take such a handle and look it up anew through recordOf, so a handle that no longer
 * resolves ends in a failure or a default value. The two member vectors are scratch space for
 * findInCone, so one instance must not run two searches at the same time.
 */
#include "AI/Main/LibrarySensingWorld.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace ai {

namespace {

bool isSoldier(const ObjectInformation& record)
{
    return (record.getTypes() & informationTypeBit(ITSoldier)) != 0;
}

// Heights of a soldier's sample points, and the share of a vehicle's
// radius its points lie out from the centre.
constexpr float kSoldierHeights[3] = {1.5f, 1.0f, 0.4f};
constexpr float kVehicleSpread = 0.7f;

// Where the object stands in the world: the bot's senses meet the object
// itself, not what its side last learnt of it (a record of another side
// keeps the position of its last refresh).
math::Vec3 standingPosition(const ObjectInformation& record)
{
    // The record's position serves only when there is no game object to ask.
    IAIObject* object = record.getGameObject();
    return object ? object->getPosition() : record.getPosition();
}

// Compares element by element with no tolerance, so a camera that differs from the identity in a
// single element counts as a real view.
bool isIdentity(const math::Mat4& transform)
{
    const math::Mat4& identity = math::Mat4::identity();
    return std::equal(std::begin(transform.m), std::end(transform.m), std::begin(identity.m));
}

} // namespace

// Gives null for a missing table or a negative handle. The sign test has to come before the cast,
// since -1 would turn into the index 4294967295. The static cast relies on the table's entries
// being ObjectInformation.
ObjectInformation* LibrarySensingWorld::recordOf(int handle)
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    if (!holder || handle < 0)
        return nullptr;
    return static_cast<ObjectInformation*>(holder->table().get(static_cast<std::uint32_t>(handle)));
}

double LibrarySensingWorld::getGameTime()
{
    IQVTimer* clock = AIInterfaceTable::timer();
    return clock ? clock->getGameTime() : 0.0;
}

double LibrarySensingWorld::getRealTime()
{
    IQVTimer* clock = AIInterfaceTable::timer();
    return clock ? clock->getElapsedTime() : 0.0;
}

// Builds the view in layers: the vehicle's position, eye height and forward axis come first, the
// camera or the seat's view then replaces them, and the parts a record may lack come last. When
// the bot's vehicle has no record it returns false and leaves the viewer as it was.
bool LibrarySensingWorld::getViewer(const Bot& bot, SensingViewer& viewer)
{
    const int handle = bot.getVehicleHandle();
    ObjectInformation* record = recordOf(handle);
    if (!record)
        return false;
    // The reset matters because speed, hearing, health and view distance are set only under
    // conditions; without it they would keep an earlier bot's values.
    viewer = SensingViewer();
    viewer.vehicleHandle = handle;
    viewer.side = bot.getTeam();
    viewer.position = record->getPosition();
    viewer.eye = viewer.position + math::Vec3(0.0f, kEyeHeight, 0.0f);
    viewer.viewDirection = record->getForwardAxis();
    IAIPlayer* player = bot.getPlayer();
    // A player without a camera (every player on a server) answers the
    // identity, which is no view: the seat's view stands for it then, and
    // a soldier looks from its eyes.
    const math::Mat4* camera = player ? &player->getCameraTransform() : nullptr;
    // Row 2 is the axis looked along. A camera whose axis has no length gives no direction, so it
    // falls through to the seat's view just as the identity does.
    if (camera && !isIdentity(*camera) && camera->getRow(2).lengthSquared() > 0.0f) {
        viewer.eye = camera->getTranslation();
        viewer.viewDirection = camera->getRow(2);
    } else if (ControlInformation* controls = record->getControlInfo()) {
        const math::Mat4 seat = controls->getViewTransform();
        if (seat.getRow(2).lengthSquared() > 0.0f) {
            viewer.viewDirection = seat.getRow(2);
            // A soldier takes only the direction from the seat; its eye stays at the height set
            // above, so one standing at height 10 looks from 11.6.
            if (!isSoldier(*record))
                viewer.eye = seat.getTranslation();
        }
    }
    if (player)
        viewer.viewDistance = player->getViewDistance();
    const float length = viewer.viewDirection.length();
    // Brings the direction to unit length: (0, 0, 4) times 1/4 gives (0, 0, 1). A direction of
    // length zero becomes the +Z axis, which avoids dividing by zero.
    viewer.viewDirection = length > 0.0f ? viewer.viewDirection * (1.0f / length) : math::Vec3(0.0f, 0.0f, 1.0f);
    viewer.size = record->getCollisionRadius();
    viewer.infantry = isSoldier(*record);
    if (MobileInformation* mobile = record->getMobile()) {
        viewer.hasMobile = true;
        viewer.speed = mobile->getSpeed();
        viewer.maxSpeed = mobile->getMaxSpeed();
        viewer.hearingA = mobile->getHearingProbabilityA();
        viewer.hearingB = mobile->getHearingProbabilityB();
    }
    if (PhysicalInformation* physical = record->getPhysical()) {
        viewer.health = physical->getHealthShare();
        viewer.armourType = physical->getStrengthType();
    }
    return true;
}

// Mixes two sources: position and health come from the live object where there is one, while side,
// size, types, noise and visibility come from the record. The handle alone picks the record; the
// side argument is not read.
bool LibrarySensingWorld::getTarget(int handle, int, SensingTarget& target)
{
    ObjectInformation* record = recordOf(handle);
    if (!record)
        return false;
    target = SensingTarget();
    target.side = record->getSide();
    IAIObject* object = record->getGameObject();
    target.gameObjectId = object ? static_cast<int>(object->getObjectId()) : 0;
    target.position = standingPosition(*record);
    target.size = record->getCollisionRadius();
    target.infantry = isSoldier(*record);
    target.vehicle = record->isVehicle();
    target.aircraft = (record->getTypes() & informationTypeBit(ITAir)) != 0;
    if (target.infantry) {
        const int vehicle = record->getVehicleHandle(target.side);
        // A soldier whose vehicle handle is its own gets -1, so the field names only another
        // object: soldier 12 reporting 12 gives -1, reporting 30 gives 30.
        target.vehicleHandle = vehicle == handle ? -1 : vehicle;
    }
    // The object's own health: a record of another side holds the share of
    // its last refresh.
    if (IAIPhysical* live = object ? object->getPhysical() : nullptr) {
        const float reference = live->getPhysicalValue1();
        target.hasHealth = true;
        // Health is a share of the reference value: 50 hit points of 200 give 0.25. A reference of
        // zero or less gives 0 instead of a division by zero.
        target.health = reference > 0.0f ? live->getHitPoints() / reference : 0.0f;
    } else if (PhysicalInformation* physical = record->getPhysical()) {
        target.hasHealth = true;
        target.health = physical->getHealthShare();
    }
    if (MobileInformation* mobile = record->getMobile()) {
        target.hasNoise = true;
        target.noiseRange = mobile->getSoundSphereRadius();
        // A moving object is heard while it moves.
        if (target.noiseRange > 0.0f)
            target.lastNoiseTime = getGameTime();
    }
    if (UnitInformation* unit = record->getUnit()) {
        target.hasVisibility = true;
        // The part holds the squared distance, so 10000 becomes a range of 100. The clamp keeps a
        // negative value from turning into NaN under the root.
        target.visibleRange = std::sqrt(std::max(0.0f, unit->getCullDistanceSquared()));
    }
    target.playerIndex = record->getPlayerId();
    if (IAIPlayer* player = record->getPlayer()) {
        target.playerAlive = player->isAlive();
        target.camouflaged = player->isCamouflaged();
    }
    target.stance = record->getSoldierPose();
    return true;
}

// Runs a coarse pass over the cone's bounding rectangle in x and z, then an exact test on each
// candidate. Hits are appended to out in ascending handle order; out itself is not cleared.
void LibrarySensingWorld::findInCone(const SensingCone& cone, const TargetFilter& filter, std::vector<int>& out)
{
    InformationEnvironment* environment = InformationEnvironment::instance();
    if (!environment)
        return;
    float minX, minZ, maxX, maxZ;
    cone.bounds(minX, minZ, maxX, maxZ);
    m_found.clear();
    for (bool units : {true, false})
        if (InformationGrid* grid = environment->getGrid(filter.side, units))
            grid->queryRectangle(m_found, minX, minZ, maxX, maxZ, nullptr);
    // The game's objects within reach: a side learns of an enemy soldier
    // only by sensing him, so an object the side has no record of yet gets
    // one here, as the game's knowledge lookup makes it on demand.
    if (auto* objects = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment)) {
        m_nearObjects.clear();
        objects->collectAIObjectsNear(m_nearObjects, cone.apex, cone.farDistance, nullptr);
        for (IAIObject* object : m_nearObjects) {
            if (!object)
                continue;
            int handle = object->getKnowledgeHandle(filter.side);
            if (!recordOf(handle))
                handle = object->getKnowledge(filter.side, true);
            // Checked again because the request for knowledge may still leave no record, and such
            // a handle must not enter the list.
            if (recordOf(handle))
                m_found.push_back(handle);
        }
    }
    // One object can arrive from the grids and from the near objects. Since unique drops only
    // neighbouring duplicates, the sort must come first: 7, 3, 7 becomes 3, 7.
    std::sort(m_found.begin(), m_found.end());
    m_found.erase(std::unique(m_found.begin(), m_found.end()), m_found.end());
    SensingTarget target;
    // The order of the tests matters: getTarget resets and fills the shared target, which the cone
    // and the filter then read.
    for (int handle : m_found)
        if (getTarget(handle, filter.side, target) && cone.contains(target.position) && acceptTarget(filter, target))
            out.push_back(handle);
}

// Casts one line and reports it clear when nothing is hit or the hit lies close to the end point.
// The ends of the ignore list carry meaning: the first entry is the target, the last the bot's own
// vehicle, and a single entry serves as both. Without the object environment the ray counts as
// blocked.
bool LibrarySensingWorld::isRayClear(const math::Vec3& from, const math::Vec3& to, const std::vector<int>& ignore,
                                     float, bool& direct)
{
    direct = true;
    auto* environment = AIInterfaceTable::get<IAIObjectEnvironment>(AIInterfaceTable::IAIObjectEnvironment);
    if (!environment)
        return false;
    // The bot's own vehicle (the last ignored) is passed through; a hit on
    // or at the target itself leaves the ray clear.
    int excluded = 0;
    if (!ignore.empty())
        if (ObjectInformation* own = recordOf(ignore.back()))
            if (IAIObject* object = own->getGameObject())
                excluded = static_cast<int>(object->getObjectId());
    math::Vec3 hit;
    if (!environment->rayTestPoint(from, to, excluded, &hit))
        return true;
    // A hit this near the end point is taken as the target itself, with 0.5 as the least reach.
    // For a radius of 3, a hit 2.5 short gives 6.25 against 9 and is clear; one 4 short gives 16
    // and is blocked.
    float reach = 0.5f;
    if (!ignore.empty())
        if (ObjectInformation* target = recordOf(ignore.front()))
            reach = std::max(reach, target->getCollisionRadius());
    return math::distanceSquared(hit, to) <= reach * reach;
}

math::Vec3 LibrarySensingWorld::samplePoint(int handle, int, int ray)
{
    ObjectInformation* record = recordOf(handle);
    if (!record)
        return {};
    math::Vec3 point = standingPosition(*record);
    if (isSoldier(*record)) {
        // Rays cycle through the three heights, so ray 3 uses 1.5 again. The unsigned cast keeps
        // the index within 0 to 2 even for a negative ray.
        point.y += kSoldierHeights[static_cast<unsigned>(ray) % 3];
        return point;
    }
    const float radius = record->getCollisionRadius() * kVehicleSpread;
    // The step is a tenth of a full circle, so ten rays ring the vehicle. With a collision radius
    // of 4, ray 0 lies 2.8 out along +X and ray 5 lies 2.8 out along -X.
    const float angle = static_cast<float>(ray) * 0.6283185f;
    point.x += radius * std::cos(angle);
    point.z += radius * std::sin(angle);
    point.y += 1.0f;
    return point;
}

bool LibrarySensingWorld::noteNoticed(int handle, int, double now, float weight)
{
    ObjectInformation* record = recordOf(handle);
    return record && record->perceive(now, weight);
}

void LibrarySensingWorld::setAttacked(int handle, int, bool attacked)
{
    // The handle names the side's own record; a direct record is live
    // anyway and ignores both calls.
    ObjectInformation* record = recordOf(handle);
    if (!record)
        return;
    // Marks are counted, so each true needs one matching false; a missing false would keep the
    // record live.
    if (attacked)
        record->beginLive();
    else
        record->endLive();
}

float LibrarySensingWorld::random()
{
    AIRandomGenerator* generator = aiRandom();
    // Without a generator the middle of the range stands in for a random draw.
    return generator ? generator->nextFloat() : 0.5f;
}

float LibrarySensingWorld::getPlayerSensingRange()
{
    AISettings* settings = AISettings::instance();
    return settings ? settings->getDiscoverCloakedEnemiesDistance() : 0.0f;
}

void LibrarySensingWorld::getSharingAgents(const Bot& bot, std::vector<SensingAgent*>& out)
{
    ObjectInformation* vehicle = recordOf(bot.getVehicleHandle());
    BotManager* bots = BotManager::instance();
    if (!vehicle || !bots)
        return;
    // Passes over a record without a player, a player without a bot, the asking bot itself and a
    // bot without an agent. The search through out keeps an agent from being listed twice when the
    // controlling player also turns up among the occupants.
    const auto share = [&](const ObjectInformation& record) {
        const int player = record.getPlayerId();
        Bot* other = player >= 0 ? bots->getBotByPlayerId(player) : nullptr;
        SensingAgent* agent = other && other != &bot ? other->getSensingAgent() : nullptr;
        if (agent && std::find(out.begin(), out.end(), agent) == out.end())
            out.push_back(agent);
    };
    share(*vehicle);
    vehicle->forEachOccupant(bot.getTeam(), share);
}

} // namespace ai
