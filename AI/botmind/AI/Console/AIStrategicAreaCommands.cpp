/*
 * Registers the strategic area commands under three lookups: the area manager, the area it has
 * active, and the AI console object. Area handlers follow the active area untested because their
 * lookup covers it, while manager handlers that need an active area check for one themselves.
 * Commands that take a side pass it through a shared check first, and a refused call still returns
 * a placeholder because its handler has a fixed return type. Positions cross the console in a
 * vector type of its own and are converted on the way in and out.
 */
#include "AI/Console/AIStrategicAreaCommands.h"

#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/StrategicGameView.h"
#include "AI/Console/AIConsole.h"
#include "AI/Console/AIConsoleTypes.h"
#include "IO/Console/ConsoleBinding.h"

#include <cstdint>
#include <string>

namespace ai {
namespace {

// The two enumerations the group reads by name (4-byte codes; the readers'
// fallbacks are 3 "Unknown" and 27, which names no type).
struct AreaStatus {
    std::int32_t value = 3;
};
// A type of its own, though it also holds just a number, so that the console can tell it from
// AreaStatus and use a different set of words.
struct AreaObjectType {
    std::int32_t value = 27;
};

} // namespace
} // namespace ai

// These stand at global scope with qualified names, which is why namespace ai is closed before
// them and reopened after.
QV_CONSOLE_TYPE_NAME(ai::AreaStatus, "StatusMap::Status")
QV_CONSOLE_TYPE_NAME(ai::AreaObjectType, "AIStrategicObject::StrategicObjectType")

namespace ai {

namespace {

using Manager = AIStrategicObjectManager;
using Area = AIStrategicObject;

Manager* manager()
{
    return Manager::getInstance();
}

// Null when there is no manager or when no area is active; commands bound to it need both, and
// their handlers rely on that.
Area* activeArea()
{
    Manager* m = manager();
    return m ? m->getActiveArea() : nullptr;
}

AIConsole* console()
{
    return AIConsole::instance();
}

// Copies the two components into the console's vector type; vec2 below does the reverse.
ConsoleZumVec2 zumVec2(const math::Vec2& v)
{
    return ConsoleZumVec2{v.x, v.y};
}

math::Vec2 vec2(const ConsoleZumVec2& v)
{
    return math::Vec2(v.x, v.y);
}

// A side other than 1 or 2: nothing is read or changed and the command
// answers nothing.
bool refuseSide(int side)
{
    // True means refused, so callers leave on true. Side 2 passes and gives false; side 3 gives
    // true with the console result declined.
    if (StrategicEntity::isSide(side))
        return false;
    io::declineConsoleResult();
    return true;
}

// Shared body of the four unit counts; the member pointer picks which of the area's sets is
// counted. A refused side returns 0 only to satisfy the return type, as the result is already
// declined.
int unitCount(int side, Area::UnitSet* (Area::*set)(int))
{
    if (refuseSide(side))
        return 0;
    // A null set is a possible answer and counts as no units, so a valid side with no set gives a
    // real 0, unlike a refused side, which gives no answer.
    const Area::UnitSet* units = (activeArea()->*set)(side);
    return units ? static_cast<int>(units->size()) : 0;
}

} // namespace

void buildAIStrategicAreaCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder builder(list);
    builder.object("AIStrategicArea", 2, 0);
    // Choose among these three by what the handler dereferences: areas guarantees only the
    // manager, area an active area as well, ai only the console object.
    const auto areas = builder.on(&manager);
    const auto area = builder.on(&activeArea);
    const auto ai = builder.on(&console);

    // The category at the end may be left out by the caller; the arguments before it are required.
    areas
        .method("create",
                [](const std::string& name, math::Vec2 topLeft, math::Vec2 centre, float height, float temperature,
                   const std::string& category) {
                    return manager()->createArea(name, topLeft, centre, height, temperature, category);
                })
        .optional({""});
    // Takes its place from a control point's number instead of corners and a height. ConsoleU32 is
    // only the console's carrier, so its value is unwrapped here.
    areas
        .method("createFromControlPoint",
                [](const std::string& name, ConsoleU32 controlPoint, float temperature, const std::string& category) {
                    return manager()->createAreaFromControlPoint(name, controlPoint.value, temperature, category);
                })
        .optional({""});
    areas.method("removeActive", &Manager::removeActiveArea);
    areas.method("setActive", &Manager::setActiveArea);
    areas.method("getActive", &Manager::getActiveAreaName);
    // Bound to the manager, so the active area has to be checked by hand. Declining first keeps
    // "no active area" apart from a false that addNeighbour itself returns.
    areas.method("addNeighbour", [](const std::string& name) {
        if (!manager()->getActiveArea()) {
            io::declineConsoleResult();
            return false;
        }
        return manager()->addNeighbour(name);
    });
    areas.method("addTwoWayNeighbour", &Manager::addTwoWayNeighbour);
    areas.method("getNeighbours", &Manager::getNeighbourNames);
    area.property("layer", &Area::getLayer, &Area::setLayer);
    area.method("setVisible", &Area::setVisible);
    area.method("getVisible", &Area::isVisible);
    areas.property("drawVehicleSearchRadi", &Manager::getDrawVehicleSearchRadii, &Manager::setDrawVehicleSearchRadii);
    areas.method("removeAllNeighbours", &Manager::removeAllNeighbours);
    // Does the same as writing centerPosition below, so the two should stay in step.
    area.method("setPosition", [](ConsoleZumVec2 centre) { activeArea()->setCenterPosition(vec2(centre)); });
    // Unlike centerPosition, this is bound to the manager and stays usable with no area active; it
    // then declines, and the empty vector only fills the return type.
    areas.method("getPosition", [] {
        if (!manager()->getActiveArea()) {
            io::declineConsoleResult();
            return ConsoleZumVec2{};
        }
        return zumVec2(manager()->getActivePosition());
    });
    area.property(
        "centerPosition", [] { return zumVec2(activeArea()->getCenterPosition()); },
        [](ConsoleZumVec2 centre) { activeArea()->setCenterPosition(vec2(centre)); });
    area.property(
        "topLeftCorner", [] { return zumVec2(activeArea()->getTopLeft()); },
        [](ConsoleZumVec2 corner) { activeArea()->setTopLeftCorner(vec2(corner)); });
    areas.method("list", &Manager::listAreas);
    areas.method("addObjectTypeFlag", [](AreaObjectType type) { return manager()->addObjectTypeFlag(type.value); });
    areas.method("setObjectTypeFlags", &Manager::setObjectTypeFlags);
    areas.method("getObjectTypeFlags", &Manager::getObjectTypeFlags);
    areas.method("removeObjectTypeFlag",
                 [](AreaObjectType type) { return manager()->flipObjectTypeFlag(type.value); });
    // Sets the side's current status and its initial status together, so the two agree afterwards.
    // The answer is the status that was passed in, not one read back from the area.
    area.method("setStatus", [](int side, AreaStatus status) {
        if (refuseSide(side))
            return status;
        // The cast checks nothing and relies on the reader for a known code; a word it does not
        // know arrives as 3 and is stored as such.
        const auto value = static_cast<StatusMap::Status>(status.value);
        activeArea()->setStatus(side, value);
        activeArea()->setInitialStatus(side, value);
        return status;
    });
    area.property("category", &Area::getCategory, &Area::setCategory);
    area.property("vehicleSearchRadius", &Area::getVehicleSearchRadius, &Area::setVehicleSearchRadius);
    area.method("setTakeable", [](int side, bool takeable) {
        if (!refuseSide(side))
            activeArea()->setTakeable(side, takeable);
    });
    // The side check comes first, and the short circuit keeps a bad side from reaching the area.
    // For side 0 the expression is false, but the result has been declined, so no false is
    // answered.
    area.method("isTakeable", [](int side) { return !refuseSide(side) && activeArea()->isTakeable(side); });
    areas.method("removeAllObjectTypeFlags", &Manager::removeAllObjectTypeFlags);
    // Called without an object, so this one depends on the manager only through the lookup it is
    // bound to.
    areas.method("getObjectTypeFlagMapping", [] { return Manager::getObjectTypeFlagMapping(); });
    area.property("basicTemperature", &Area::getBasicTemperature, &Area::setBasicTemperature);
    areas.method("setOrderPosition", &Manager::setOrderPosition);
    areas.method("getOrderPosition", &Manager::getOrderPosition);
    areas.method("listOrderPositions", &Manager::listOrderPositions);
    areas.method("addWayPoint", &Manager::addWayPoint);
    areas.method("removeWayPoint", &Manager::removeWayPoint);
    areas.method("removeClosestWayPoint", &Manager::removeClosestWayPoint);
    areas.method("clearWayPoints", &Manager::clearWayPoints);
    areas.method("setWayPointsToDraw", &Manager::setWayPointsToDraw);
    areas.method("clearWaypointToDraw", &Manager::clearWaypointToDraw);
    area.method("setSide", &Area::setSide);
    area.method("getSide", &Area::getSide);
    // Answers the value just written, so the caller sees the new state without a second command.
    areas.method("enableDebug", [](bool on) {
        manager()->setDebugEnabled(on);
        return on;
    });
    // A name the AI settings give no group changes nothing.
    area.method("addAllowedVehicleGroup", [](const std::string& group) {
        // The index is looked up before the area is touched, because -1 marks a name without a
        // group and must not be stored as one.
        const int index = strategic::vehicleGroupIndex(group);
        if (index != -1)
            activeArea()->addAllowedVehicleGroup(index);
    });
    area.method("attachLandingZone", [](const std::string& zone) { activeArea()->attachLandingZone(zone); });
    area.method("listLandingZones", &Area::listLandingZones);
    // The 0.0f gives both branches the type float; for a refused side it is never answered, so a 0
    // that does arrive is a real temperature.
    area.method("getTemperature", [](int side) { return refuseSide(side) ? 0.0f : activeArea()->getTemperature(side); });
    // Wrapping the code in AreaStatus gives the answer the console type setStatus reads, instead
    // of a bare number.
    area.method("getStatus", [](int side) {
        return refuseSide(side) ? AreaStatus{} : AreaStatus{activeArea()->getStatus(side)};
    });
    // This and the next three commands differ only in the member pointer; side check, null set and
    // counting are handled once in unitCount.
    area.method("getNumberOfPresentUnits", [](int side) { return unitCount(side, &Area::getPresentUnits); });
    area.method("getNumberOfAvailableAttackers",
                [](int side) { return unitCount(side, &Area::getAvailableAttackers); });
    area.method("getNumberOfAvailableDefenders",
                [](int side) { return unitCount(side, &Area::getAvailableDefenders); });
    area.method("getNumberOfAssignedUnits", [](int side) { return unitCount(side, &Area::getAssignedUnitSet); });
    areas.method("getCategoryName", &Manager::getCategoryName);
    areas.method("getCategoryFromName", &Manager::getCategoryFromName);
    areas.method("createNewCategory", &Manager::createNewCategory);
    area.property("showNeighbours", &Area::getShowNeighbours, &Area::setShowNeighbours);
    areas.method("getStrategicAreaNames", &Manager::getStrategicAreaNames);
    // Tests the area given by name, so no area has to be active.
    areas.method("isInside", [](const std::string& name, ConsoleZumVec2 point) {
        return manager()->isInside(name, vec2(point));
    });
    // The name of an area never changes: the written form does nothing.
    area.property(
        "strategicAreaName", [] { return activeArea()->getName(); }, [](const std::string&) {});
    // From here on the commands depend on the AI console object alone and are not tied to the area
    // manager or an active area by their lookup.
    ai.method("saveAll", &AIConsole::saveAll);
    ai.method("addAllowedUnit", &AIConsole::addAllowedUnit);
    ai.method("addExpelledUnit", &AIConsole::addExpelledUnit);
    ai.method("addLandingZoneUnit", &AIConsole::addLandingZoneUnit);
}

} // namespace ai
