#pragma once
// A line test through the game's object environment that passes through a
// short list of objects: the shooter's own game object for a splash or
// throw test, the target's too for the second half of a grenade path. A
// hit on any object outside the list (or on the terrain) counts.

#include "Core/Math/Vector.h"

namespace ai {

class ObjectInformation;

class IgnoreListRayFilter {
public:
    static constexpr int kCapacity = 4;

    // Adds the record's game object (nothing for a null record, one without
    // a game object, or a full list).
    void ignore(const ObjectInformation* object);
    void clear() { m_count = 0; }
    int size() const { return m_count; }
    // The first hit from from to to; false without a hit or without the
    // game's object environment.
    bool cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit) const;

private:
    int m_ids[kCapacity] = {};
    int m_count = 0;
};

} // namespace ai
