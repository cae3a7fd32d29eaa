// The strategic areas file: AIConsole::saveAll writes the level's strategic
// areas, with the vehicle groups and categories they refer to, as a console
// script that rebuilds them when the level load runs it on a fresh AI. The
// sections, in order: vehicle groups, the vehicles of the groups,
// categories, areas, landing zones, area settings, waypoint routes. Every
// line reads back as the command that wrote it: numbers in the stream's
// default form (six significant digits), vectors x/y and x/y/z.

#include "AI/Console/AIConsole.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIStrategicEntity/AIStrategicObject.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/LandingZone.h"
#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/Console/AIEnumerationTexts.h"
#include "AI/Main/AISettings.h"
#include "Core/DebugMessage.h"
#include "IO/File/IFileSystem.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <set>
#include <sstream>

namespace ai {

namespace {

constexpr const char* kFileName = "/AI/StrategicAreas.ai";
// An area's vehicle search radius is written when it differs from the one
// a new area of its corner and centre gets (twice the half diagonal) by
// more than this.
constexpr float kRadiusTolerance = 0.25f;
constexpr int kFirstWrittenType = 1;
constexpr int kLastWrittenType = 20;

// A text stream writing numbers in the "C" locale.
struct ScriptText {
    std::ostringstream out;
    ScriptText() { out.imbue(std::locale::classic()); }
};

void putVec2(std::ostream& out, const math::Vec2& v)
{
    out << v.x << '/' << v.y;
}

void putVec3(std::ostream& out, const math::Vec3& v)
{
    out << v.x << '/' << v.y << '/' << v.z;
}

// The folder with "\" read as "/" and trailing separators dropped; empty
// when it is not a relative path below the mod without "..".
std::string plainLevelFolder(const std::string& given)
{
    std::string folder = given;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.front() == '/')
        return {};
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        const std::string piece = folder.substr(start, end - start);
        if (piece.empty() || piece == "..")
            return {};
        for (char c : piece) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return {};
        }
        start = end + 1;
    }
    return folder;
}

} // namespace

bool AIConsole::isLayerSelected(const std::string& filter, int layer)
{
    if (filter.empty())
        return true;
    const std::string number = std::to_string(layer);
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t end = std::min(filter.find('|', start), filter.size());
        if (end > start && filter.compare(start, end - start, number) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool AIConsole::saveAll(const std::string& levelFolder, const std::string& layerFilter)
{
    AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    PathFindingManager* maps = PathFindingManager::instance();
    if (!areas || !maps)
        return false;
    const std::string folder = plainLevelFolder(levelFolder);
    if (folder.empty()) {
        QV_LOG << "Error: AIStrategicArea.saveAll: \"" << levelFolder
               << "\" is not a folder below the mod (a relative path without \"..\")";
        return false;
    }
    AISettings* settings = AISettings::instance();
    const int groupCount = settings ? settings->getNumberOfVehicleGroups() : 0;
    const int vehicleCount = settings ? settings->getNumberOfVehicleTypes() : 0;
    const int categoryCount = areas->getCategoryCount();

    ScriptText groups, vehicles, categories, areaLines, zoneLines, settingLines, routes;
    if (groupCount > 0) {
        groups.out << "rem *** Create vehicle groups ***\n\n";
        for (int g = 0; g < groupCount; ++g)
            groups.out << "aiSettings.createVehicleGroup " << settings->getVehicleGroupName(g) << '\n';
        groups.out << '\n';
        vehicles.out << "rem * add vehicles to the groups *\n\n";
        for (int v = 0; v < vehicleCount; ++v) {
            // A vehicle type in no group has nothing to restore (a line
            // without the group would not read back).
            const std::string group = settings->getVehicleGroupName(settings->getVehicleGroup(v));
            if (!group.empty())
                vehicles.out << "aiSettings.addVehicleToVehicleGroup " << settings->getVehicle(v) << ' ' << group
                             << '\n';
        }
        vehicles.out << "\n\n";
    }
    if (groupCount > 0 || categoryCount > 0) {
        categories.out << "rem *** Create categories ***\n\n";
        for (int c = 0; c < categoryCount; ++c)
            categories.out << "aiStrategicArea.createNewCategory " << areas->getCategoryName(c) << '\n';
        categories.out << '\n';
    }

    areaLines.out << "rem *** Create strategic areas ***\n";
    std::set<const LandingZone*> writtenZones;
    for (const auto& [name, area] : areas->getAreaMap()) {
        if (!isLayerSelected(layerFilter, area->getLayer()))
            continue;
        // Section 4: the area and its layer.
        std::ostream& a = areaLines.out;
        if (area->isFromControlPoint()) {
            a << "aiStrategicArea.createFromControlPoint " << name << ' ' << area->getControlPointId() << ' '
              << area->getBasicTemperature();
        } else {
            a << "aiStrategicArea.create " << name << ' ';
            putVec2(a, area->getTopLeft());
            a << ' ';
            putVec2(a, area->getPosition(1));
            a << ' ' << area->getHeight() << ' ' << area->getBasicTemperature();
        }
        // A category number outside the categories names none: the area
        // reads back into the first category (with a warning).
        if (categoryCount > 0 && area->getCategory() >= 0 && area->getCategory() < categoryCount)
            a << ' ' << areas->getCategoryName(area->getCategory());
        a << "\naiStrategicArea.layer " << area->getLayer() << "\n\n";

        // Section 5: each zone once, with the value kept before the
        // direction, so the line reads back as a whole.
        for (const LandingZone* zone : area->getLandingZones()) {
            if (!writtenZones.insert(zone).second)
                continue;
            std::string direction;
            texts::writeLandingZoneDirection(zone->getBeachDirection(), direction);
            zoneLines.out << "AILandingZone.createLandingZone " << zone->getName() << ' ';
            putVec2(zoneLines.out, zone->getMinCorner());
            zoneLines.out << ' ';
            putVec2(zoneLines.out, zone->getMaxCorner());
            zoneLines.out << ' ' << zone->getHeight() << ' ' << direction << '\n';
        }

        // Section 6: the settings of the area.
        std::ostream& s = settingLines.out;
        s << "aiStrategicArea.setActive " << name << '\n';
        if (area->getAllowedVehicleGroups() != 0xffffffffu) {
            for (int g = 0; g < groupCount && g < 32; ++g) {
                if (area->isVehicleGroupAllowed(g))
                    s << "AIStrategicArea.addAllowedVehicleGroup " << settings->getVehicleGroupName(g) << '\n';
            }
        }
        if (area->getExpelledUnits() != 0) {
            for (int v = 0; v < vehicleCount && v < 32; ++v) {
                if (area->isExpelled(v))
                    s << "AIStrategicArea.addExpelledUnit " << settings->getVehicle(v) << '\n';
            }
        }
        for (int v = 0; v < vehicleCount && v < 32; ++v) {
            if (area->isLandingZoneUnit(v))
                s << "AIStrategicArea.addLandingZoneUnit " << settings->getVehicle(v) << '\n';
        }
        for (const LandingZone* zone : area->getLandingZones())
            s << "AIStrategicArea.attachLandingZone " << zone->getName() << '\n';
        if (!area->getLandingZones().empty() && vehicleCount == 0)
            s << "AIStrategicArea.addLandingZoneUnit LandingCraft\n";
        for (const AIStrategicObject* neighbour : area->getNeighbours())
            s << "AIStrategicArea.addNeighbour " << neighbour->getName() << '\n';
        for (int type = kFirstWrittenType; type <= kLastWrittenType; ++type) {
            if (!area->hasObjectTypeFlag(type))
                continue;
            std::string text;
            texts::writeStrategicObjectType(type, text);
            s << "aiStrategicArea.addObjectTypeFlag " << text << '\n';
        }
        for (int map = 0; map < maps->getMapCount(); ++map) {
            if (!maps->isValidMapIndex(map))
                continue;
            s << "AIStrategicArea.setOrderPosition " << maps->getMapName(map) << ' ';
            putVec3(s, area->getOrderPosition(map));
            s << '\n';
        }
        s << "aiStrategicArea.setSide " << area->getSide() << '\n';
        const float newRadius = 2.0f * strategic::groundDistance(area->getTopLeft(), area->getPosition(1));
        if (std::fabs(area->getVehicleSearchRadius() - newRadius) > kRadiusTolerance)
            s << "aiStrategicArea.vehicleSearchRadius " << area->getVehicleSearchRadius() << '\n';
        if (!area->isTakeable(1))
            s << "aiStrategicArea.setTakeable 1 0\n";
        if (!area->isTakeable(2))
            s << "aiStrategicArea.setTakeable 2 0\n";
        s << '\n';
    }
    if (!writtenZones.empty())
        zoneLines.out << '\n';
    areas->writeWaypoints(routes.out, layerFilter);

    const std::string text = groups.out.str() + vehicles.out.str() + categories.out.str() + areaLines.out.str() +
                             zoneLines.out.str() + settingLines.out.str() + routes.out.str();
    const std::string path = folder + kFileName;
    io::IFileManager* files = io::g_fileManager;
    if (!files || !files->writeFile(path, text.data(), static_cast<std::uint32_t>(text.size()), true)) {
        QV_LOG << "Error: AIStrategicArea.saveAll: " << path << " could not be written; the old file is kept";
        return false;
    }
    return true;
}

} // namespace ai
