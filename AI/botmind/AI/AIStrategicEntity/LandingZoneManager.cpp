/*
 * Keeps the landing zones, finds them by list position or by name, and tracks the active one.
 * Creation tests its input first and touches the tables only once nothing can be refused any more,
 * then announces the change. The list owns the zones, while the name map and the active pointer
 * merely refer to them, which works because zones are not removed singly.
 */
#include "AI/AIStrategicEntity/LandingZoneManager.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"

#include "AI/AIStrategicEntity/StrategicNames.h"
#include "AI/AIStrategicEntity/StrategicNotices.h"
#include "Core/DebugMessage.h"

#include <sstream>

namespace ai {

LandingZoneManager* LandingZoneManager::s_instance = nullptr;

LandingZoneManager::LandingZoneManager()
{
    // Only the first living manager becomes the instance; a second one does not replace it.
    if (!s_instance)
        s_instance = this;
}

LandingZoneManager::~LandingZoneManager()
{
    // A manager that never became the instance must not clear the pointer to the one that did.
    if (s_instance == this)
        s_instance = nullptr;
}

LandingZone* LandingZoneManager::createLandingZone(const std::string& name, const math::Vec2& cornerA,
                                                   const math::Vec2& cornerB, float height,
                                                   LandingZoneDirection beachDirection)
{
    if (!strategic::checkScriptName(name, "Landing zone"))
        return nullptr;
    if (!strategic::isFinite(cornerA.x, cornerA.y, height) || !strategic::isFinite(cornerB.x, cornerB.y)) {
        QV_LOG << "Error: landing zone " << name << ": corners and height must be finite";
        return nullptr;
    }
    // A later zone takes a free name over, but not one an area holds: areas
    // are saved with their zones' names, so a file could not tell the two
    // apart and the older zone's attachment would be lost when read back.
    if (const LandingZone* holder = findZone(name)) {
        const AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
        // Without an area manager no attachment can be found, so the name counts as free.
        if (areas && areas->isLandingZoneAttached(holder)) {
            QV_LOG << "Error: landing zone " << name
                   << ": the name belongs to a zone attached to an area; choose another name";
            return nullptr;
        }
    }
    if (m_zones.size() >= static_cast<std::size_t>(strategic::kMaxLandingZones)) {
        QV_LOG << "Error: landing zones: the table holds at most " << strategic::kMaxLandingZones << " zones";
        return nullptr;
    }
    // A number cast to the enumeration can lie outside it; such a direction becomes undefined and
    // the zone is still made.
    if (beachDirection < LZXMin || beachDirection > LZUndefined)
        beachDirection = LZUndefined;
    // The index is the list size before the append, so getZone() finds the zone under its own
    // index.
    auto zone = std::make_unique<LandingZone>(name, static_cast<int>(m_zones.size()), cornerA, cornerB, height,
                                              beachDirection);
    LandingZone* made = zone.get();
    m_zones.push_back(std::move(zone));
    m_activeZone = made;
    // A name in use is pointed at the new zone; the older one can then be reached by index only.
    m_zonesByName[name] = made;
    strategic::notifyZonesChanged();
    return made;
}

std::string LandingZoneManager::setActiveZone(const std::string& name)
{
    m_activeZone = findZone(name);
    return getActiveZoneName();
}

std::string LandingZoneManager::getActiveZoneName() const
{
    return m_activeZone ? m_activeZone->getName() : std::string(kNoZoneText);
}

LandingZone* LandingZoneManager::findZone(const std::string& name) const
{
    const auto found = m_zonesByName.find(name);
    return found == m_zonesByName.end() ? nullptr : found->second;
}

LandingZone* LandingZoneManager::getZone(int index) const
{
    if (index < 0 || index >= getZoneCount())
        return nullptr;
    return m_zones[static_cast<std::size_t>(index)].get();
}

std::string LandingZoneManager::listZones() const
{
    std::ostringstream out;
    for (const auto& zone : m_zones) {
        out << zone->getName() << ' ' << zone->getMinCorner().x << '/' << zone->getMinCorner().y << ' '
            << zone->getMaxCorner().x << '/' << zone->getMaxCorner().y << ' '
            << static_cast<int>(zone->getBeachDirection()) << '\n';
    }
    return out.str();
}

} // namespace ai
