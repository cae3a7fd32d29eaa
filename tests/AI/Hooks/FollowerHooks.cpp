// The follower hooks of the test library: what map a bot's vehicle record
// serves, its follower's destination, and a stand-in for the movement
// statements that walks the bot's soldier toward the follower's steering
// point.

#include "FollowerHooks.h"
#include "HookBots.h"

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
        bot->setInput(BIYaw, 0.0f);
        return arrived ? 2 : noPath ? 3 : 0;
    }
    // Walks without turning: the throttle along the soldier's forward axis
    // and the yaw input (a soldier's sideways step) along its right axis
    // (forward (sin a, 0, cos a), right (cos a, 0, -sin a)); the soldier
    // squares each input with its sign, so each is given as a root.
    const math::Vec3 at = botWorld().getPosition(bot->getVehicleHandle());
    const math::Vec3 forward = botWorld().getForwardAxis(bot->getVehicleHandle());
    math::Vec3 way(point.x - at.x, 0.0f, point.z - at.z);
    const float length = way.length();
    if (!(length > 0.01f)) {
        bot->setInput(BIThrottle, 0.0f);
        bot->setInput(BIYaw, 0.0f);
        return 1;
    }
    way = way * (1.0f / length);
    const float along = way.x * forward.x + way.z * forward.z;
    const float across = way.x * forward.z - way.z * forward.x;
    auto root = [](float v) { return std::copysign(std::sqrt(std::fabs(v)), v); };
    bot->setInput(BIThrottle, root(along));
    bot->setInput(BIYaw, root(across));
    return 1;
}

} // namespace ai::test
