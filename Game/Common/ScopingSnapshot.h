#pragma once
// What every scoping pass of one send step reads of the owner groups, taken
// once when the step's first pass asks for it: each group's members in key
// order, and for each member its entry, object, base priority, projectile
// bonus, owning player and soldier mark, with its root's position, speed
// term and radius choice. Nothing a pass reads changes between the state
// collection and the passes that follow it, so each connection's pass
// measures these values against its own view instead of reading every
// networked object of the level again (a few cache misses each, for every
// connection).

#include "Core/Math/Vector.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace world {
class IObject;
}

namespace game {

class IGhostingServices;
struct OwnerGroupMember;
struct RegistrationEntry;

struct ScopingMember {
    RegistrationEntry* entry = nullptr;
    // The entry's object, and the root of its tree where the pass measures.
    world::IObject* object = nullptr;
    math::Vec3 rootPosition;
    // The root's speed term: min(1, squared speed * 0.000625).
    float speed = 0.0f;
    // The entry's first networkable's priority (0 without one).
    float basePriority = 0.0f;
    // The id its ghost goes by: the first networkable's, else the entry's.
    std::uint16_t ghostId = 0;
    // The player the ghosting services name as the member's owner; only
    // meaningful with hasOwnerPlayer (there were services to ask).
    int ownerPlayer = -1;
    bool hasOwnerPlayer = false;
    bool hasRoot = false;
    // The root is a projectile scoped with the larger radius.
    bool largerRadius = false;
    // The object itself is a projectile (its priority gets the bonus).
    bool projectile = false;
    bool soldier = false;
};

class ScopingSnapshot {
public:
    // The members of every owner group, sorted by their group's key (each
    // group's members in their own order), as the state collection leaves
    // them.
    using SortedMembers = std::vector<std::pair<std::uint32_t, OwnerGroupMember>>;
    struct Group {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    // Reads every member now (services may be null).
    void build(const SortedMembers& members, IGhostingServices* services);
    void clear();

    // In the groups' key order: the position of a group here is its
    // ordinal in the owner group grid.
    const std::vector<Group>& groups() const { return m_groups; }
    const ScopingMember* members(const Group& group) const { return m_members.data() + group.first; }

private:
    std::vector<Group> m_groups;
    std::vector<ScopingMember> m_members;
};

} // namespace game
