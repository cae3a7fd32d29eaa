#pragma once
// The AI's debug drawer: the primitive ids it holds per bot slot, per
// strategic area, per landing zone and for path-finding information, and
// the sight lines it offers the sensing agent. Nothing is ever drawn on the
// dedicated server (every creator answers 0), so the ids stay 0; clear
// deletes whatever ids it holds through "IDPManager".

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace math {
struct Vec3;
}

namespace ai {

class AIDebugDrawer {
public:
    static constexpr int kIdsPerBot = 7;
    static constexpr int kIdsPerLandingZone = 5;
    static constexpr int kPathFindingIds = 3;
    static constexpr float kSightLineLifetime = 0.04f;
    static constexpr float kSightLineWidth = 0.03f;

    // Sizes the per-bot table from the settings' bot slots (bots plus auto
    // controllers); the areas and landing zones grow as reported.
    AIDebugDrawer();
    ~AIDebugDrawer();
    AIDebugDrawer(const AIDebugDrawer&) = delete;
    AIDebugDrawer& operator=(const AIDebugDrawer&) = delete;

    // Grows the area and landing-zone tables to the counts.
    void growTables(std::size_t areas, std::size_t landingZones);
    // A sight line of the side between two points (the opaque colour when
    // marked); answers the primitive's id, 0 when none was made.
    std::uint32_t drawSightLine(const math::Vec3& from, const math::Vec3& to, int side, bool marked);
    static std::uint32_t sightLineColour(int side, bool marked);
    void clear();
    // The per-frame hooks of AIMain.
    void drawFrame() {}
    void drawBots() {}

    std::size_t getBotSlots() const { return m_botIds.size(); }
    std::size_t getAreaSlots() const { return m_areaIds.size(); }
    std::size_t getLandingZoneSlots() const { return m_landingZoneIds.size(); }

private:
    std::vector<std::array<std::uint32_t, kIdsPerBot>> m_botIds;
    std::vector<std::set<std::uint32_t>> m_areaIds;
    std::vector<std::array<std::uint32_t, kIdsPerLandingZone>> m_landingZoneIds;
    std::array<std::uint32_t, kPathFindingIds> m_pathFindingIds{};
};

} // namespace ai
