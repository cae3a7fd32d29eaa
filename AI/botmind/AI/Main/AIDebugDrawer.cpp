/*
 * Keeps tables of debug primitive ids, where 0 is an empty slot, and deletes them through the
 * IDPManager interface. The bot table is sized once at construction, the area and landing-zone
 * tables only grow, and clear, which the destructor also runs, empties the slots without removing
 * them. Sight lines bypass the tables: they get a fixed lifetime and their id goes to the caller.
 */
#include "AI/Main/AIDebugDrawer.h"

#include "AI/Interface/IDPManager.h"
#include "AI/Interface/IDPStaticCreator.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AISettings.h"

#include <algorithm>

namespace ai {

namespace {

// Deletes an id of any kind through the manager.
void drawerDeleteId(IDPManager& manager, std::uint32_t& id)
{
    if (id == 0)
        return;
    // An id does not tell its kind, so each delete is tried until one succeeds; deleteOther is the
    // last resort.
    if (!manager.deleteLine(id) && !manager.deletePolyline(id) && !manager.deleteText2d(id) &&
        !manager.deleteText3d(id) && !manager.deleteLineList(id) && !manager.deleteTriangleStrip(id))
        manager.deleteOther(id);
    id = 0;
}

} // namespace

AIDebugDrawer::AIDebugDrawer()
{
    AISettings* settings = AISettings::instance();
    const int slots = settings ? std::max(0, settings->getMaxNBotsAndAutoControllers()) : 0;
    m_botIds.assign(static_cast<std::size_t>(slots), {});
}

AIDebugDrawer::~AIDebugDrawer()
{
    clear();
}

void AIDebugDrawer::growTables(std::size_t areas, std::size_t landingZones)
{
    // Never shrinks, since a dropped slot would take its ids along undeleted.
    if (areas > m_areaIds.size())
        m_areaIds.resize(areas);
    if (landingZones > m_landingZoneIds.size())
        m_landingZoneIds.resize(landingZones, {});
}

std::uint32_t AIDebugDrawer::sightLineColour(int side, bool marked)
{
    if (side == 2)
        return marked ? 0xFF0000FFu : 0xFFAAAAFFu;
    return marked ? 0xFFFF0000u : 0xFFFFAAAAu;
}

std::uint32_t AIDebugDrawer::drawSightLine(const math::Vec3& from, const math::Vec3& to, int side, bool marked)
{
    auto* creator = AIInterfaceTable::get<IDPStaticCreator>(AIInterfaceTable::IDPStaticCreator);
    return creator ? creator->createLine(kSightLineLifetime, sightLineColour(side, marked), from, to) : 0;
}

void AIDebugDrawer::clear()
{
    auto* manager = AIInterfaceTable::get<IDPManager>(AIInterfaceTable::IDPManager);
    // Without a manager the ids are kept, so a later clear can still delete them.
    if (!manager)
        return;
    for (auto& ids : m_botIds)
        for (std::uint32_t& id : ids)
            drawerDeleteId(*manager, id);
    for (auto& ids : m_areaIds) {
        for (std::uint32_t id : ids) {
            // Elements of a set are const, so a copy is handed over to be zeroed and the set is
            // emptied afterwards.
            std::uint32_t each = id;
            drawerDeleteId(*manager, each);
        }
        ids.clear();
    }
    for (auto& ids : m_landingZoneIds)
        for (std::uint32_t& id : ids)
            drawerDeleteId(*manager, id);
    for (std::uint32_t& id : m_pathFindingIds)
        drawerDeleteId(*manager, id);
}

} // namespace ai
