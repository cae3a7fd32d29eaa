/*
 * Rescans the world's registered objects once the last scan is old enough, and hands the mines
 * found on as live pointers. refresh fills the list of handles through the scan that was set, or
 * through scanWorld, which tests each object with isIndicatedMine. append only reads that list, so
 * a caller refreshes first to get current mines.
 */
#include "Game/GameLogic/IndicatedMines.h"

#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileComponents/DetonationCompRuntime.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

#include <utility>

namespace game {

bool IndicatedMines::isIndicatedMine(world::IObject* object)
{
    if (!object || object->isObjectDestroyed())
        return false;
    IProjectile* shot = asProjectile(object);
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    auto* detonation = objectTemplate ? dynamic_cast<DefaultDetonationComp*>(
                                            objectTemplate->getComponent(kFamilyIdDetonationComp))
                                      : nullptr;
    if (!shot || !detonation || !shot->isLaunched() || detonation->getTriggerType() == MTYNone ||
        !detonation->m_showMineIndicationIcon)
        return false;
    auto* fuse = static_cast<IDetonationComp*>(object->getExtension(kIdProjDetonationComp, kIdProjDetonationComp));
    return fuse && !fuse->getHasDetonated();
}

IndicatedMines& IndicatedMines::shared()
{
    static IndicatedMines mines;
    return mines;
}

void IndicatedMines::refresh(double now)
{
    // With the last scan at 10.0, a call at 10.4 returns here and one at 11.0 scans; a call at
    // 3.0, after a clock restart, scans too.
    if (m_scanned && now >= m_lastScan && now - m_lastScan < kScanPeriod)
        return;
    m_scanned = true;
    m_lastScan = now;
    m_mines.clear();
    if (m_scan)
        m_scan(m_mines);
    else
        scanWorld(m_mines);
}

void IndicatedMines::scanWorld(std::vector<world::ObjectHandlePtr>& out)
{
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return;
    // The test refuses null entries, so the handle is only asked of a real object.
    for (const auto& entry : objects->getRegisteredObjects())
        if (isIndicatedMine(entry.second))
            out.emplace_back(entry.second->getHandle());
}

void IndicatedMines::setScan(Scan scan)
{
    m_scan = std::move(scan);
    // Without this the next refresh could keep the emptied list for the rest of the period.
    m_scanned = false;
    m_mines.clear();
}

void IndicatedMines::append(std::vector<world::IObject*>& out) const
{
    for (const world::ObjectHandlePtr& handle : m_mines)
        if (world::IObject* mine = handle.get(); mine && !mine->isObjectDestroyed())
            out.push_back(mine);
}

} // namespace game
