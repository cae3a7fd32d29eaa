/*
 * Registers the landing zone commands on the console's method list through two lookups, one that
 * finds the manager and one that finds its active zone. The handlers follow those pointers without
 * testing them, so each must stay registered under the lookup that covers it. Zones are created
 * and selected by name through the manager, and the corner and direction properties then act on
 * whichever zone is active.
 */
#include "AI/Console/AILandingZoneCommands.h"

#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Console/AIStrategyConsoleTypes.h"
#include "Core/Math/Vector.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

// Answers null both when there is no manager and when no zone is active, so a command bound to it
// needs both.
LandingZone* activeLandingZone()
{
    LandingZoneManager* zones = LandingZoneManager::getInstance();
    return zones ? zones->getActiveZone() : nullptr;
}

// The active zone's name; an empty text when none is active.
std::string activeLandingZoneName()
{
    const LandingZone* zone = activeLandingZone();
    return zone ? zone->getName() : std::string();
}

// Both forms of the property answer the zone active afterwards: a name that
// no zone has leaves none.
std::string makeLandingZoneActive(const std::string& name)
{
    LandingZoneManager::getInstance()->setActiveZone(name);
    return activeLandingZoneName();
}

void createLandingZone(const std::string& name, math::Vec2 cornerA, math::Vec2 cornerB, float height,
                       ConsoleZoneDirection direction)
{
    LandingZoneManager::getInstance()->createLandingZone(name, cornerA, cornerB, height,
                                                         static_cast<LandingZoneDirection>(direction.value));
}

ConsoleZoneDirection getBeachDirection()
{
    return ConsoleZoneDirection{activeLandingZone()->getBeachDirection()};
}

// The reader gives 0 to 4 (4 for a word it does not know).
void setBeachDirection(ConsoleZoneDirection direction)
{
    // The enum cast below checks nothing, so a code outside LZXMin to LZUndefined is replaced
    // first: 7 or -1 is stored as LZUndefined, while 2 passes unchanged.
    const int code = direction.value >= LZXMin && direction.value <= LZUndefined ? direction.value : LZUndefined;
    activeLandingZone()->setBeachDirection(static_cast<LandingZoneDirection>(code));
}

} // namespace

void buildAILandingZoneCommands(io::ConsoleMethodList& list)
{
    using M = LandingZoneManager;
    using Z = LandingZone;
    io::ConsoleCommandBuilder builder(list);
    builder.object("AILandingZone", 2, 0);
    const auto zones = builder.on(&M::getInstance);
    // The setter returns a name, and writeAnswers lets the write form hand it back to the caller.
    zones.property("activeZone", &activeLandingZoneName, &makeLandingZoneActive).writeAnswers();
    zones.method("createLandingZone", &createLandingZone);
    zones.method("listZones", &M::listZones);
    const auto active = builder.on(&activeLandingZone);
    active.property("minCorner", &Z::getMinCorner, &Z::setMinCorner);
    active.property("maxCorner", &Z::getMaxCorner, &Z::setMaxCorner);
    active.property("beachDirection", &getBeachDirection, &setBeachDirection);
}

} // namespace ai
