#pragma once
// Which owner groups of the network manager lie near a point: a grid over
// the ground plane of the groups' root positions, so that a scoping pass
// visits the groups within its radius instead of every networked object of
// the level. It answers a superset (a square around the point, every
// height); the pass still measures each group itself. Groups whose root is
// a projectile (scoped from farther away) or has no usable position are
// always answered. Answers come in the owner groups' own order.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <map>
#include <vector>

namespace game {

struct OwnerGroupMember;

class OwnerGroupGrid {
public:
    using Groups = std::map<std::uint32_t, std::vector<OwnerGroupMember>>;
    struct Candidate {
        std::uint32_t key = 0;
        const std::vector<OwnerGroupMember>* members = nullptr;
        // The group's position in key order.
        std::uint32_t ordinal = 0;
    };

    // Places every group at its root's current position.
    void build(const Groups& groups);
    // The groups that may lie within radius of the centre, ordered by key,
    // into out (cleared first). False when the square around the centre
    // holds every placed group (or the centre or radius is not a number):
    // then the caller walks the groups themselves.
    bool collect(const math::Vec3& centre, float radius, std::vector<Candidate>& out) const;

    // Answers false to every question until the next build (nothing placed).
    void walkAll();
    // Every question since the last build held every group (and there was
    // at least one): placing the groups bought nothing.
    bool onlyCoveredAll() const { return m_questions > 0 && m_questions == m_coveredAll; }

    std::size_t placedCount() const { return m_items.size(); }
    std::size_t alwaysCount() const { return m_always.size(); }

private:
    int column(float x) const;
    int row(float z) const;

    float m_minX = 0.0f;
    float m_minZ = 0.0f;
    float m_cell = 1.0f;
    int m_columns = 0;
    int m_rows = 0;
    // Every group in key order; the cells and the always-answered list hold
    // positions in it, and a question marks the positions it finds, so
    // that reading the marks gives the answer in key order.
    std::vector<Candidate> m_ordered;
    // Cell c holds m_items[m_cellStart[c] .. m_cellStart[c + 1]).
    std::vector<std::uint32_t> m_cellStart;
    std::vector<std::uint32_t> m_items;
    std::vector<std::uint32_t> m_always;
    mutable std::vector<std::uint64_t> m_marks;
    bool m_walkAll = false;
    mutable int m_questions = 0;
    mutable int m_coveredAll = 0;
};

} // namespace game
