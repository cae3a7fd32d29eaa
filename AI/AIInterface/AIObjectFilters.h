#pragma once
// The object filters the AI's object environment hands the object manager,
// and the AI counterpart of a world object. Every filter answers the flags
// word OFIsRoot: the queries hand it root objects.

#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectFilters.h"

#include <cstdint>

namespace world {
class IObject;
}

namespace ai {

class IAIObject;
class IAIObjectPredicate;

// The object's AI object; for a ladder container the AI object of the
// ladder it holds; for a parachute the AI object of the soldier in it;
// otherwise null.
IAIObject* aiCounterpart(world::IObject* object);

// The flags word of every filter below (bit 24 only).
inline constexpr std::uint32_t kAIFilterFlags = 16777216u;

// Objects whose counterpart the predicate accepts (every object with one
// without a predicate); objects without a counterpart get the flags test.
class AIObjectFilter final : public world::ObjectFilter {
public:
    explicit AIObjectFilter(IAIObjectPredicate* predicate) : ObjectFilter(kAIFilterFlags), m_predicate(predicate) {}
    bool test(world::IObject* object) override;

private:
    IAIObjectPredicate* m_predicate;
};

// Objects of a destroyable template marked for the AI.
class DestroyableFilter final : public world::ObjectFilter {
public:
    DestroyableFilter() : ObjectFilter(kAIFilterFlags) {}
    bool test(world::IObject* object) override;
};

// Objects with a collision mesh at level 0 that are not occupied
// player-control objects.
class CollidableFilter final : public world::ObjectFilter {
public:
    CollidableFilter() : ObjectFilter(kAIFilterFlags) {}
    bool test(world::IObject* object) override;
};

// Objects of an object spawner template.
class SpawnerFilter final : public world::ObjectFilter {
public:
    SpawnerFilter() : ObjectFilter(kAIFilterFlags) {}
    bool test(world::IObject* object) override;
};

// For a line from a start point: objects one sees through are passed
// through, the smallest squared distance from the start to one of them
// recorded; the excluded root's tree is passed through, and soldiers unless
// they count.
class SeeThroughFilter final : public world::ObjectFilter {
public:
    SeeThroughFilter(const math::Vec3& start, world::IObject* excludedRoot, bool soldiersToo)
        : ObjectFilter(kAIFilterFlags), m_start(start), m_excluded(excludedRoot), m_soldiersToo(soldiersToo)
    {
    }
    bool test(world::IObject* object) override;
    bool mayAcceptTreeOf(world::IObject* root) override { return !m_excluded || root != m_excluded; }
    // The smallest squared distance recorded; a huge number for none.
    float getNearestSeeThrough() const { return m_nearest; }

private:
    math::Vec3 m_start;
    world::IObject* m_excluded;
    bool m_soldiersToo;
    float m_nearest = 3.0e38f;
};

// Whether the object's material is one the eye passes through.
bool isSeeThrough(world::IObject* object);

} // namespace ai
