/*
 * Copies the bot's live records into a snapshot for one frame of ground steering and carries the
 * steering memory back afterwards. readGroundScene comes first, the analysis then works on the
 * scene, and storeGroundMemory comes last, because the analysis changes only the copied memory.
 * The bot's own object and its neighbours pass through the same readBody, which replaces
 * non-finite values. Ray queries rely on the map and kind that readGroundScene puts into the
 * services. The scene merely points at the memory, the services and the body buffer, so all three
 * must outlive its use.
 */
#include "AI/AIBotActionPlan/GroundScene.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIPathFinding/NavMesh/IPathFinding.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotMessaging.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>
#include <vector>

namespace ai {

const GroundBody* GroundScene::find(int handle) const
{
    // -1 stands for no object, and a default GroundBody also carries -1, so it must not be
    // searched for.
    if (handle == -1)
        return nullptr;
    for (std::size_t i = 0; i < nearbyCount; ++i)
        if (nearby[i].handle == handle)
            return &nearby[i];
    return nullptr;
}

namespace ground {

float signedAngle(float ax, float az, float bx, float bz)
{
    // The cross product gives the sine of the angle; rounding can push it just past 1, where asin
    // would return NaN.
    const float s = std::asin(clamp(az * bx - ax * bz, -1.0f, 1.0f));
    if (ax * bx + az * bz >= 0.0f)
        return s;
    // asin covers only a quarter turn to each side, so an angle behind a is folded back from pi.
    // With a = (0, 1) and b = (0.5, -0.866), s is 0.524 and the result is 2.618, or 150 degrees.
    if (s > 0.0f)
        return 3.14159265f - s;
    if (s < 0.0f)
        return -3.14159265f - s;
    return 0.0f;
}

} // namespace ground

namespace {

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

math::Vec3 finiteOr(const math::Vec3& v)
{
    // One bad component discards the whole vector, so no half-valid direction or position gets
    // through.
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : math::Vec3();
}

void readBody(const ObjectInformation& object, int handle, GroundBody& body)
{
    // Resets every field first, since the blocks below are skipped when the object lacks that
    // information and old values would otherwise remain.
    body = GroundBody();
    body.handle = handle;
    body.types = object.getTypes();
    body.team = object.getSide();
    const math::Mat4 t = object.getTransform();
    body.right = finiteOr(t.getRow(0));
    body.up = finiteOr(t.getRow(1));
    body.forward = finiteOr(t.getRow(2));
    body.position = finiteOr(object.getPosition());
    if (const PhysicalInformation* physical = object.getPhysical()) {
        body.hasPhysical = true;
        body.radius = std::fabs(finiteOr(physical->getCollisionRadius(), 0.0f));
        body.length = std::fabs(finiteOr(physical->getBoundsRadius(), 0.0f));
        body.centreOffset = finiteOr(physical->getBoundsCentre());
        body.health = finiteOr(physical->getHealthShare(), 0.0f);
    }
    if (const MobileInformation* mobile = object.getMobile()) {
        body.hasMobile = true;
        body.velocity = finiteOr(mobile->getVelocity());
        // Taken from the cleaned velocity, so the speed is 0 when the velocity was not finite. It
        // includes the vertical part.
        body.speed = body.velocity.length();
    }
    if (const UnitInformation* unit = object.getUnit())
        body.hasControllingPlayer = unit->hasControllingPlayer();
    body.playerIndex = object.getPlayerId();
    IAIPlayer* player = object.getPlayer();
    body.isBot = !player || player->isAI();
}

// Holds the bodies that scene.nearby points to. The next readGroundScene on the same thread
// refills it, so an earlier scene's list must no longer be used by then.
thread_local std::vector<GroundBody> t_bodies;

} // namespace

bool BotGroundServices::cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit, int& rayKind)
{
    IPathFinding* paths = pathFinding();
    if (!paths || map < 0)
        return false;
    math::Vec3 reached;
    int last = -1, material = 0;
    // Here kind is the member set by readGroundScene, while rayKind is the caller's output.
    if (paths->walkLineFrom(map, from, to, reached, last, kind, -1, 0.0f, -1, material, false)) {
        hit = to;
        rayKind = 4;
        return true;
    }
    // With no last polygon the walk never started; hit and rayKind stay unwritten, so the caller
    // may not read them after false.
    if (last == -1)
        return false;
    hit = reached;
    rayKind = 1;
    return true;
}

void BotGroundServices::honkAt(const GroundBody& body)
{
    if (BotMessaging* messaging = m_bot.getMessaging())
        messaging->callOut(body.playerIndex);
}

void BotGroundServices::engage(int) {}

bool readGroundScene(Bot& bot, GroundScene& scene, GroundMemory& memory, BotGroundServices& services)
{
    const int ownHandle = plan::ownHandle(bot);
    ObjectInformation* own = plan::object(ownHandle);
    // Checked before anything is written, so on false the scene, memory and services are as the
    // caller passed them.
    if (!own || !own->getMobile() || !own->getPhysical())
        return false;
    const int side = plan::sideOf(bot);
    readBody(*own, ownHandle, scene.own);
    const MobileInformation& mobile = *own->getMobile();
    scene.mobile.maxSpeed = finiteOr(mobile.getMaxSpeed(), 0.0f);
    scene.mobile.spaceNeededTweak = finiteOr(mobile.getSpaceNeededTweak(), 0.0f);
    scene.mobile.speedAtZeroSpace = finiteOr(mobile.getSpeedAtZeroSpace(), 0.0f);
    scene.mobile.backingSpeed = finiteOr(mobile.getBackingSpeed(), 0.0f);

    t_bodies.clear();
    if (const PathFollower* follower = bot.getPathFollower()) {
        for (int handle : follower->getNearbyObjects()) {
            // The vehicle would otherwise count as an obstacle at its own position.
            if (handle == ownHandle)
                continue;
            const ObjectInformation* object = plan::object(handle);
            if (!object)
                continue;
            t_bodies.emplace_back();
            readBody(*object, handle, t_bodies.back());
        }
    }
    // Taken only after the loop, because growing the vector can move the bodies and leave an
    // earlier pointer dangling.
    scene.nearby = t_bodies.data();
    scene.nearbyCount = t_bodies.size();

    scene.changeVehicleSeat = -1;
    if (const ObjectInformation* change = plan::object(bot.getChangeVehicle()); change && !change->isVehicle())
        scene.changeVehicleSeat = change->getVehicleHandle(side);

    memory.tankState = bot.getTankState();
    memory.avoidSide = bot.getAvoidSide();
    memory.blocker = bot.getBlocker();
    memory.blockerPosition = bot.getBlockerPosition();
    memory.blockerConfirmed = bot.isBlockerConfirmed();
    memory.reportedBlocker = bot.getReportedBlocker();
    memory.notedObstacle = bot.getNotedObstacle();
    scene.memory = &memory;

    // Reset first, so a kind from an earlier read cannot remain if the lookup writes none.
    services.kind = -1;
    botWorld().getEquipmentType(ownHandle, services.kind);
    services.map = mobile.getVehicleNumber();
    scene.rays = &services;
    scene.actions = &services;
    return true;
}

void storeGroundMemory(Bot& bot, const GroundMemory& memory)
{
    // Mirrors the copy in readGroundScene field by field; a field added to GroundMemory needs a
    // line in both, or its changes are lost after the frame.
    bot.setTankState(memory.tankState);
    bot.setAvoidSide(memory.avoidSide);
    bot.setBlocker(memory.blocker);
    bot.setBlockerPosition(memory.blockerPosition);
    bot.setBlockerConfirmed(memory.blockerConfirmed);
    bot.reportBlocker(memory.reportedBlocker);
    bot.noteObstacle(memory.notedObstacle);
}

} // namespace ai
