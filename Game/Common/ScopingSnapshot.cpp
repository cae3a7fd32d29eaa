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

void ScopingSnapshot::build(const Groups& groups, IGhostingServices* services)
{
    clear();
    m_groups.reserve(groups.size());
    for (const auto& [key, members] : groups) {
        (void)key;
        m_groups.push_back({static_cast<std::uint32_t>(m_members.size()), static_cast<std::uint32_t>(members.size())});
        for (const OwnerGroupMember& item : members) {
            ScopingMember m;
            m.entry = item.entry;
            if (services) {
                m.hasOwnerPlayer = true;
                m.ownerPlayer = services->getOwnerPlayerIndex(item.owner);
            }
            if (item.entry) {
                NetworkableBase* first = item.entry->first();
                m.basePriority = first ? first->priority : 0.0f;
                m.object = item.entry->object();
            }
            m.projectile = physics::isProjectile(m.object);
            m.soldier = world::isSoldier(m.object);
            if (world::IObject* root = world::getRoot(m.object)) {
                m.hasRoot = true;
                m.rootPosition = root->getAbsolutePosition();
                auto* node =
                    static_cast<physics::IPhysicsNode*>(root->getExtension(world::kExtPhysicsNode, world::kExtPhysicsNode));
                const math::Vec3 velocity = node ? node->getVelocity() : math::Vec3();
                m.speed = std::min(1.0f, velocity.lengthSquared() * 0.000625f);
                m.largerRadius = physics::isProjectile(root) && services && services->usesLargerRadius(root);
            }
            m_members.push_back(m);
        }
    }
}

} // namespace game
