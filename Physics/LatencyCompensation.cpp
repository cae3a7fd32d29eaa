/*
 * Works out how far back in time a player's actions are judged. The switch and the local control
 * value are shared by the whole process, not kept per player.
 */
#include "Physics/LatencyCompensation.h"

#include <algorithm>

namespace physics {

namespace {

bool g_enabled = false;
float g_localControlValue = 0.0f;

} // namespace

void LatencyCompensation::setIsEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool LatencyCompensation::getIsEnabled()
{
    return g_enabled;
}

float LatencyCompensation::getTime(ILatencyPlayer* player)
{
    float t = 0.0f;
    // Tested first, so a positive override would apply even when switched off or without a player.
    if (kOverrideTime > 0.0f) {
        t = kOverrideTime;
    } else if (!g_enabled || !player) {
        return 0.0f;
    } else if (player->isRemote()) {
        // Ping 100 and delay 100 give 0.05 + 0.1 = 0.15 s; ping 200 and delay 512 give 0.612, cut
        // to 0.3 below.
        t = static_cast<float>(player->getPing()) * kPingFactor * kMillisecondsToSeconds +
            static_cast<float>(player->getClientDelay()) * kMillisecondsToSeconds;
    } else {
        t = getLocalTime(player);
    }
    return std::min(t, kMaxTime);
}

float LatencyCompensation::getLocalTime(ILatencyPlayer* player)
{
    if (!player || player->isRemote())
        return 0.0f;
    return g_localControlValue;
}

void LatencyCompensation::setLocalControlValue(float value)
{
    g_localControlValue = value;
}

} // namespace physics
