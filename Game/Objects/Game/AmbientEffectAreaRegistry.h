#pragma once
// The ambient effect areas of the level: in the order they registered and
// by area index. Triggers find their areas by trigger id through it, and a
// received effect event finds its area by index. Area indexes come from a
// counter that restarts at 0 whenever the registry is cleared (at each
// level unload), so a server and its clients that build the level's areas
// in the same order number them alike. The game logic makes, clears and
// destroys the one registry, which publishes itself as the received events'
// way to the areas while it exists.

#include "Game/Common/IAmbientEffectAreas.h"

#include <cstdint>
#include <map>
#include <vector>

namespace world {
class IObject;
}

namespace game {

class AmbientEffectArea;

class AmbientEffectAreaRegistry final : public IAmbientEffectAreas {
public:
    AmbientEffectAreaRegistry();
    ~AmbientEffectAreaRegistry();
    AmbientEffectAreaRegistry(const AmbientEffectAreaRegistry&) = delete;
    AmbientEffectAreaRegistry& operator=(const AmbientEffectAreaRegistry&) = delete;

    void add(AmbientEffectArea* area);
    // Out of the list and every index that names it.
    void remove(AmbientEffectArea* area);
    AmbientEffectArea* find(std::uint32_t areaIndex) const;
    // Appends, in ascending area index, every area whose template has the
    // trigger id; true when the list is then not empty.
    bool collectByTriggerId(int triggerId, std::vector<world::IObject*>& out) const;
    // Both emptied; the index counter restarts at 0.
    void clear();

    std::size_t size() const { return m_areas.size(); }

    bool playReceivedEffect(int areaIndex, int effectIndex, world::IObject* attach,
                            const math::Vec3& offset) override;

private:
    std::vector<AmbientEffectArea*> m_areas;
    std::map<std::uint32_t, AmbientEffectArea*> m_byIndex;
};

// The current registry, or null.
AmbientEffectAreaRegistry* getAmbientEffectAreaRegistry();

// The index the next area takes (and advances the counter).
std::uint32_t takeAmbientEffectAreaIndex();

} // namespace game
