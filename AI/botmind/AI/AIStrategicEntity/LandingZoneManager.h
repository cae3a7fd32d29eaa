#pragma once
// The owner of every landing zone of the loaded library: zones in order of
// creation and by name, and the active zone the landing-zone commands edit.
// Made by the AI's initialisation when absent, destroyed at its shutdown;
// zones are never removed one by one.

#include "AI/AIStrategicEntity/LandingZone.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ai {

class LandingZoneManager {
public:
    static constexpr const char* kNoZoneText = "No valid zone is active";

    LandingZoneManager();
    ~LandingZoneManager();
    LandingZoneManager(const LandingZoneManager&) = delete;
    LandingZoneManager& operator=(const LandingZoneManager&) = delete;

    static LandingZoneManager* getInstance() { return s_instance; }

    // Appends a zone and makes it active; a name already known now finds the
    // new zone (the earlier one stays in the list). Null (an error line, nothing made) for a
    // name the console could not read back, corners that are not finite, or
    // a full list.
    LandingZone* createLandingZone(const std::string& name, const math::Vec2& cornerA, const math::Vec2& cornerB,
                                   float height, LandingZoneDirection beachDirection);
    // The zone's name, or kNoZoneText (and no active zone) when none has it.
    std::string setActiveZone(const std::string& name);
    std::string getActiveZoneName() const;
    LandingZone* getActiveZone() const { return m_activeZone; }
    LandingZone* findZone(const std::string& name) const;
    int getZoneCount() const { return static_cast<int>(m_zones.size()); }
    LandingZone* getZone(int index) const;
    // "name minX/minZ maxX/maxZ direction" per zone, in list order.
    std::string listZones() const;

private:
    std::map<std::string, LandingZone*> m_zonesByName;
    std::vector<std::unique_ptr<LandingZone>> m_zones;
    LandingZone* m_activeZone = nullptr;

    static LandingZoneManager* s_instance;
};

} // namespace ai
