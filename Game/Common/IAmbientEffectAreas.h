#pragma once
// The level's ambient effect areas as a received network event reaches
// them: the event names an area by index and one of its effects. The areas'
// registry implements it and publishes itself while it exists; without one
// a received effect plays nothing.

namespace math {
struct Vec3;
}
namespace world {
class IObject;
}

namespace game {

class IAmbientEffectAreas {
public:
    // The area of the index spawns the effect at the offset, attached to the
    // object when one is given. False (and nothing done) for an unknown area
    // or an effect the area refuses.
    virtual bool playReceivedEffect(int areaIndex, int effectIndex, world::IObject* attach,
                                    const math::Vec3& offset) = 0;

protected:
    ~IAmbientEffectAreas() = default;
};

// The published areas; null while no registry exists.
IAmbientEffectAreas* getAmbientEffectAreas();
// null withdraws them.
void setAmbientEffectAreas(IAmbientEffectAreas* areas);

} // namespace game
