// The follower hooks of the test library: what map a bot's vehicle record
// serves, its follower's destination, and a stand-in for the movement
// statements that turns and walks the bot's soldier toward the follower's
// steering point.

#include "FollowerHooks.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ai::test {

namespace {

constexpr float kRadiansToDegrees = 57.2957795f;
// Degrees the soldier turns for a look input of 1 in one step.
constexpr float kTurnPerStep = 5.0f;

Bot* botOf(int playerId)
{
    BotManager* manager = BotManager::instance();
    return manager ? manager->getBotByPlayerId(playerId) : nullptr;
}

} // namespace

int botPathMap(int playerId, int* equipmentType, char* name, int capacity)
{
    Bot* bot = botOf(playerId);
    ObjectInformation* record = bot ? botWorld().getRecord(bot->getVehicleHandle()) : nullptr;
    MobileInformation* mobile = record ? record->getMobile() : nullptr;
    if (!mobile)
        return -1;
    int type = -1;
    if (equipmentType)
        *equipmentType = botWorld().getEquipmentType(bot->getVehicleHandle(), type) ? type : -1;
    const int map = mobile->getVehicleNumber();
    if (name && capacity > 0) {
        PathFindingManager* manager = PathFindingManager::instance();
        const std::string text = manager ? manager->getMapName(map) : std::string();
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(name, text.data(), n);
        name[n] = '\0';
    }
    return map;
}

bool botSetDestination(int playerId, float x, float y, float z)
{
    Bot* bot = botOf(playerId);
    PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    return follower && follower->setDestinationPoint(math::Vec3(x, y, z), 2.0f, 5.0f);
}

// Answers 1 while steering, 2 once arrived, 3 without a path, 0 while the
// follower has no steering point yet; -1 without a bot or follower.
int botDriveAlongPath(int playerId, float* steering)
{
    Bot* bot = botOf(playerId);
    PathFollower* follower = bot ? bot->getPathFollower() : nullptr;
    if (!follower)
        return -1;
    math::Vec3 point;
    bool arrived = false, noPath = false;
    const bool steer = follower->getSteeringPoint(point, arrived, noPath);
    if (steering) {
        steering[0] = point.x;
        steering[1] = point.y;
        steering[2] = point.z;
    }
    if (!steer || arrived || noPath) {
        bot->setInput(BIThrottle, 0.0f);
        bot->setInput(BIMouseLookX, 0.0f);
        return arrived ? 2 : noPath ? 3 : 0;
    }
    // The soldier faces (sin yaw, 0, cos yaw); a look input of 1 turns it
    // kTurnPerStep degrees toward +x a step while it walks.
    const math::Vec3 at = botWorld().getPosition(bot->getVehicleHandle());
    const math::Vec3 forward = botWorld().getForwardAxis(bot->getVehicleHandle());
    const float wanted = std::atan2(point.x - at.x, point.z - at.z);
    const float facing = std::atan2(forward.x, forward.z);
    float turn = (wanted - facing) * kRadiansToDegrees;
    turn = std::remainder(turn, 360.0f);
    bot->setInput(BIMouseLookX, std::clamp(turn / kTurnPerStep, -1.0f, 1.0f));
    bot->setInput(BIThrottle, std::fabs(turn) < 30.0f ? 1.0f : 0.3f);
    return 1;
}

} // namespace ai::test
