#pragma once
// The combat areas of the level and the per-vehicle-category settings for
// players outside them. The game logic makes one manager and clears it when
// a level is unloaded; the first manager made is the global one.

#include "Core/Math/Vector.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace world {
class IObject;
class IPlayer;
}

namespace game {

class CombatArea;


class CombatAreaManager {
public:
    CombatAreaManager();
    ~CombatAreaManager();
    CombatAreaManager(const CombatAreaManager&) = delete;
    CombatAreaManager& operator=(const CombatAreaManager&) = delete;

    // The area of that name (without regard to case), or a new one
    // appended; either becomes the active area. Null (and no area active)
    // when kMaxAreas exist already.
    CombatArea* createArea(const std::string& name);
    void deleteActiveArea();
    // The first area of that name becomes active; none when nothing matches.
    void setActiveArea(const std::string& name);
    std::string getActiveAreaName() const;
    CombatArea* getActiveArea() const { return m_activeArea; }
    const std::vector<std::unique_ptr<CombatArea>>& getAreas() const { return m_areas; }

    void setUse(bool use) { m_use = use; }
    bool getUse() const { return m_use; }
    void setDamage(float damage) { m_damage = damage; }
    void setTimeAllowedOutside(float seconds) { m_timeAllowedOutside = seconds; }
    void setVehicleDamage(int category, float damage) { m_vehicleDamage[category] = damage; }
    void setVehicleTimer(int category, float seconds) { m_vehicleTimer[category] = seconds; }
    // Without an object the defaults; else the entry for the object's
    // vehicle category (4 for a template without one), or the default.
    float getDamage(world::IObject* object) const;
    float getTimeAllowedOutside(world::IObject* object) const;

    // Whether the player's vehicle is inside the areas that apply to him;
    // with areas not in use (or none applying), inside the terrain square.
    bool isInCombatArea(world::IPlayer* player) const;
    // True for an empty list, else whether one of the areas contains it.
    static bool isPositionInAreas(const math::Vec3& position, const std::vector<CombatArea*>& areas);
    // Appends the areas used by path finding; true when out then holds
    // exactly one area.
    bool getPathFindingAreas(std::vector<CombatArea*>& out) const;

    // Back to the state of a new manager.
    void clear();

    static constexpr std::size_t kMaxAreas = 1024;

private:
    CombatArea* m_activeArea = nullptr;
    std::vector<std::unique_ptr<CombatArea>> m_areas;
    bool m_use = false;
    float m_timeAllowedOutside = 10.0f;
    float m_damage = 20.0f;
    std::map<int, float> m_vehicleDamage;
    std::map<int, float> m_vehicleTimer;
};

// The global manager, or null.
extern CombatAreaManager* g_combatAreaManager;
// The active area of the global manager, or null.
CombatArea* getActiveCombatArea();

} // namespace game
