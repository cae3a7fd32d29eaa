/*
 * Keeps the level's ambient effect areas twice, in a list and in a map by area index; lookups by
 * trigger id and by index both read the map. The pointers are not owned, so an area has to be
 * removed before it is deleted. The index counter lives outside the registry object and outlasts
 * it: only clear sets it back to 0.
 */
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"

#include "Game/Objects/Game/AmbientEffectArea.h"

#include <algorithm>

namespace game {

namespace {

AmbientEffectAreaRegistry* g_ambientEffectAreaRegistry = nullptr;
std::uint32_t g_ambientEffectAreaNextIndex = 0;

} // namespace

AmbientEffectAreaRegistry::AmbientEffectAreaRegistry()
{
    g_ambientEffectAreaRegistry = this;
    setAmbientEffectAreas(this);
}

AmbientEffectAreaRegistry::~AmbientEffectAreaRegistry()
{
    // Compared first, so that destroying an older registry does not withdraw a newer one that has
    // taken its place.
    if (g_ambientEffectAreaRegistry == this)
        g_ambientEffectAreaRegistry = nullptr;
    if (getAmbientEffectAreas() == this)
        setAmbientEffectAreas(nullptr);
}

void AmbientEffectAreaRegistry::add(AmbientEffectArea* area)
{
    if (!area)
        return;
    m_areas.push_back(area);
    // A second area with the same index replaces the first here, while the list keeps both.
    m_byIndex[area->getAreaIndex()] = area;
}

void AmbientEffectAreaRegistry::remove(AmbientEffectArea* area)
{
    std::erase(m_areas, area);
    // Matched by pointer and not by index, so an entry that another area has taken over stays.
    std::erase_if(m_byIndex, [area](const auto& entry) { return entry.second == area; });
}

AmbientEffectArea* AmbientEffectAreaRegistry::find(std::uint32_t areaIndex) const
{
    const auto it = m_byIndex.find(areaIndex);
    return it == m_byIndex.end() ? nullptr : it->second;
}

bool AmbientEffectAreaRegistry::collectByTriggerId(int triggerId, std::vector<world::IObject*>& out) const
{
    for (const auto& [index, area] : m_byIndex)
        if (area->getAreaTemplate()->getTriggerId() == triggerId)
            out.push_back(area);
    return !out.empty();
}

bool AmbientEffectAreaRegistry::playReceivedEffect(int areaIndex, int effectIndex, world::IObject* attach,
                                                   const math::Vec3& offset)
{
    return playReceivedAmbientEffect(areaIndex, effectIndex, attach, offset);
}

void AmbientEffectAreaRegistry::clear()
{
    m_areas.clear();
    m_byIndex.clear();
    g_ambientEffectAreaNextIndex = 0;
}

AmbientEffectAreaRegistry* getAmbientEffectAreaRegistry()
{
    return g_ambientEffectAreaRegistry;
}

std::uint32_t takeAmbientEffectAreaIndex()
{
    return g_ambientEffectAreaNextIndex++;
}

} // namespace game
