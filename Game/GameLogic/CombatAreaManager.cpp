/*
 * Keeps the level's combat areas and decides whether a player is inside those that concern him,
 * along with the damage and time limit for being outside. Areas are edited through one active
 * area, which createArea and setActiveArea select and deleteActiveArea removes. Queries walk all
 * areas and ignore which one is active. Damage and time come from per-category maps, with a
 * general value where a category has no entry.
 */
#include "Game/GameLogic/CombatAreaManager.h"

#include "Core/StringUtils.h"
#include "Game/GameLogic/CombatArea.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace game {

CombatAreaManager* g_combatAreaManager = nullptr;

namespace {

// The template class of the ladder container.
constexpr int kClassIdLadderContainer = 40006;

int combatAreaMapCategory(world::IObject* object)
{
    // Areas treat a missing category as 0, but these settings look it up under 4, so an entry for
    // 4 covers such objects.
    const int category = templateVehicleCategory(object);
    return category < 0 ? 4 : category;
}

} // namespace

CombatAreaManager::CombatAreaManager()
{
    // Needed even on a new object: the timer entries for categories 0 and 2 come from here and not
    // from the member initialisers.
    clear();
    if (!g_combatAreaManager)
        g_combatAreaManager = this;
}

CombatAreaManager::~CombatAreaManager()
{
    if (g_combatAreaManager == this)
        g_combatAreaManager = nullptr;
}

CombatArea* CombatAreaManager::createArea(const std::string& name)
{
    for (const auto& area : m_areas) {
        if (core::equalsNoCase(area->getName(), name)) {
            m_activeArea = area.get();
            return m_activeArea;
        }
    }
    // Tested after the search, so an existing area can still be selected when the list is full.
    // Dropping the active area keeps later edits from landing on the one selected before.
    if (m_areas.size() >= kMaxAreas) {
        m_activeArea = nullptr;
        return nullptr;
    }
    // The areas live on the heap, so the raw active pointer stays valid when the vector grows.
    m_areas.push_back(std::make_unique<CombatArea>(name));
    m_activeArea = m_areas.back().get();
    return m_activeArea;
}

void CombatAreaManager::deleteActiveArea()
{
    if (!m_activeArea)
        return;
    for (auto it = m_areas.begin(); it != m_areas.end(); ++it) {
        if (it->get() == m_activeArea) {
            // Destroys the area, so pointers handed out by createArea or getPathFindingAreas die
            // with it.
            m_areas.erase(it);
            break;
        }
    }
    m_activeArea = nullptr;
}

void CombatAreaManager::setActiveArea(const std::string& name)
{
    m_activeArea = nullptr;
    for (const auto& area : m_areas) {
        if (core::equalsNoCase(area->getName(), name)) {
            m_activeArea = area.get();
            return;
        }
    }
}

std::string CombatAreaManager::getActiveAreaName() const
{
    return m_activeArea ? m_activeArea->getName() : std::string();
}

float CombatAreaManager::getDamage(world::IObject* object) const
{
    if (!object)
        return m_damage;
    const auto it = m_vehicleDamage.find(combatAreaMapCategory(object));
    return it == m_vehicleDamage.end() ? m_damage : it->second;
}

float CombatAreaManager::getTimeAllowedOutside(world::IObject* object) const
{
    if (!object)
        return m_timeAllowedOutside;
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    // Ladder containers get the general time before any category entry is considered.
    if (objectTemplate && objectTemplate->getClassId() == kClassIdLadderContainer)
        return m_timeAllowedOutside;
    const auto it = m_vehicleTimer.find(combatAreaMapCategory(object));
    return it == m_vehicleTimer.end() ? m_timeAllowedOutside : it->second;
}

bool CombatAreaManager::isInCombatArea(world::IPlayer* player) const
{
    world::IObject* vehicle = player ? player->getVehicle() : nullptr;
    if (!vehicle || !vehicle->queryInterface(world::kIdPlayerControlObject))
        return false;
    const math::Vec3 position = vehicle->getAbsolutePosition();
    if (m_use) {
        bool anyApplies = false;
        for (const auto& area : m_areas) {
            // Category 4 makes the area judge the vehicle by its own category.
            if (!area->appliesTo(player, 4))
                continue;
            anyApplies = true;
            if (area->contains(position))
                return true;
        }
        // Being outside counts only if some area concerned this player; otherwise the terrain
        // square below decides.
        if (anyApplies)
            return false;
    }
    // The terrain square; without terrain nothing lies outside it.
    physics::IHeightmapCluster* cluster = physics::g_heightmapCluster;
    if (!cluster)
        return true;
    // The square is centred on the origin: a size of 2048 allows -1024 to 1024 on x and z, edges
    // included.
    const float half = static_cast<float>(cluster->getClusterWorldSize()) / 2.0f;
    return -half <= position.x && position.x <= half && -half <= position.z && position.z <= half;
}

bool CombatAreaManager::isPositionInAreas(const math::Vec3& position, const std::vector<CombatArea*>& areas)
{
    if (areas.empty())
        return true;
    for (const CombatArea* area : areas)
        if (area && area->contains(position))
            return true;
    return false;
}

bool CombatAreaManager::getPathFindingAreas(std::vector<CombatArea*>& out) const
{
    for (const auto& area : m_areas)
        if (area->usedByPathFinding)
            out.push_back(area.get());
    return out.size() == 1;
}

void CombatAreaManager::clear()
{
    m_activeArea = nullptr;
    m_areas.clear();
    m_vehicleDamage.clear();
    m_vehicleTimer.clear();
    // These entries take precedence over setTimeAllowedOutside. After setting 30 there, category 1
    // gets 30 but categories 0 and 2 stay at 10 until setVehicleTimer changes them.
    m_vehicleTimer[0] = 10.0f;
    m_vehicleTimer[2] = 10.0f;
    m_use = false;
    m_timeAllowedOutside = 10.0f;
    m_damage = 20.0f;
}

CombatArea* getActiveCombatArea()
{
    return g_combatAreaManager ? g_combatAreaManager->getActiveArea() : nullptr;
}

} // namespace game
