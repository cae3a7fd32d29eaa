// The flight hooks of the test library: the helicopter, plane and air
// transport steering called on a bot the test drives, and the level's
// aerial height map read back.

#include "FlightHooks.h"

#include "AI/AIBotActionPlan/AirTransportControl.h"
#include "AI/AIBotActionPlan/HeliControl.h"
#include "AI/AIBotActionPlan/PlaneControl.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"

#include <limits>

namespace ai::test {

namespace {

// Each steering hook takes the bot as an opaque pointer, turns plain float triples into vectors
// and passes them to one of the library's flight controls, whose answer it returns. The bot
// pointer must really be an ai::Bot, because the cast cannot check it. This helper turns a null
// triple into a default vector, which is how an acceleration may be left out. The other two hooks
// only read, one from the bot and one from the level's height map.
math::Vec3 vec(const float* v)
{
    return v ? math::Vec3(v[0], v[1], v[2]) : math::Vec3();
}

} // namespace

bool heliFlyTo(void* bot, const float* target, float altitudeOffset, const float* acceleration)
{
    // A null target is refused here, before vec could turn it into a default point and send the
    // aircraft there.
    return bot && target &&
           ai::HeliControl::flyTo(*static_cast<ai::Bot*>(bot), vec(target), altitudeOffset, vec(acceleration));
}

bool planeFlyTo(void* bot, const float* target, float throttle, float clearance)
{
    auto* b = static_cast<ai::Bot*>(bot);
    // The plane control also needs the vehicle's own information record, so a bot whose vehicle
    // has none gets false without any steering.
    ai::ObjectInformation* own = b ? ai::objectInformationOf(b->getVehicleHandle()) : nullptr;
    return own && target &&
           ai::PlaneControl::flyTo(*b, *own, vec(target), throttle, clearance, b->getPlayerInput());
}

bool airTransportFlyTo(void* bot, const float* target, float altitudeOffset, const float* acceleration)
{
    return bot && target &&
           ai::AirTransportControl::flyTo(*static_cast<ai::Bot*>(bot), vec(target), altitudeOffset,
                                          vec(acceleration));
}

int botFlightState(void* bot, float* takeoffPoint)
{
    auto* b = static_cast<ai::Bot*>(bot);
    if (!b)
        return -1;
    // The takeoff point is optional and is written whether or not the bot is airborne.
    if (takeoffPoint) {
        const math::Vec3& p = b->getTakeoffPoint();
        takeoffPoint[0] = p.x;
        takeoffPoint[1] = p.y;
        takeoffPoint[2] = p.z;
    }
    return b->isAirborne() ? 1 : 0;
}

float aerialGround(float x, float z)
{
    const ai::AerialHeightMap* map = ai::aerialHeightMap();
    // NaN marks a missing map or grid, since any finite number could be a real height. It compares
    // unequal even to itself, so callers need isnan.
    return map && map->hasGrid() ? map->getHeight(x, z) : std::numeric_limits<float>::quiet_NaN();
}

} // namespace ai::test
