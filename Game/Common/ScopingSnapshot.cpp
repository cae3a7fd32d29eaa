/*
 * Flattens the sorted owner-group members into one array of records plus a list of ranges into it,
 * so that a scoping pass can walk plain values without touching the objects. Each build starts
 * from empty lists and walks the input once, opening a range whenever the key changes. The ranges
 * rely on the input being sorted and on exactly one record being stored per input member, even one
 * without an entry.
 */
#include "Game/Common/ScopingSnapshot.h"

#include "Game/Common/GhostingServices.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>

namespace game {

void ScopingSnapshot::clear()
{
    m_groups.clear();
    m_members.clear();
}

void ScopingSnapshot::build(const SortedMembers& members, IGhostingServices* services)
{
    clear();
    m_members.reserve(members.size());
    // What the last member's root gave: members of one group share their
    // root, which is read once for them.
    world::IObject* lastRoot = nullptr;
    ScopingMember rootValues;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // Input keys 3, 3, 7 give the ranges {0, 2} and {2, 1}; unsorted keys would split a group
        // into several ranges.
        if (i == 0 || members[i].first != members[i - 1].first)
            m_groups.push_back({static_cast<std::uint32_t>(m_members.size()), 0});
        ++m_groups.back().count;
        const OwnerGroupMember& item = members[i].second;
        ScopingMember m;
        m.entry = item.entry;
        if (services) {
            m.hasOwnerPlayer = true;
            m.ownerPlayer = services->getOwnerPlayerIndex(item.owner);
        }
        if (item.entry) {
            // The member's own networkable wins over the entry's first one, and priority, id and
            // object then all come from that same networkable.
            NetworkableBase* first = item.networkable ? item.networkable : item.entry->first();
            m.basePriority = first ? first->priority : 0.0f;
            m.ghostId = first ? first->id : item.entry->id;
            m.object = first ? first->owner : item.entry->plainObject;
        }
        m.projectile = physics::isProjectile(m.object);
        m.soldier = world::isSoldier(m.object);
        world::IObject* root = world::getRoot(m.object);
        if (root && root != lastRoot) {
            lastRoot = root;
            rootValues.rootPosition = root->getAbsolutePosition();
            auto* node =
                static_cast<physics::IPhysicsNode*>(root->getExtension(world::kExtPhysicsNode, world::kExtPhysicsNode));
            const math::Vec3 velocity = node ? node->getVelocity() : math::Vec3();
            // A velocity of length 20 gives 400 * 0.000625 = 0.25; from 40 upward the term stays
            // at 1.
            rootValues.speed = std::min(1.0f, velocity.lengthSquared() * 0.000625f);
            rootValues.largerRadius = physics::isProjectile(root) && services && services->usesLargerRadius(root);
        }
        if (root) {
            m.hasRoot = true;
            m.rootPosition = rootValues.rootPosition;
            m.speed = rootValues.speed;
            m.largerRadius = rootValues.largerRadius;
        }
        m_members.push_back(m);
    }
}

} // namespace game
