// The game logic's target-object registry and the choice of the best target
// for a weapon: the nearest target in the aim direction of the kind asked
// for, optionally not of the shooter's team and in free line of sight.

#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Line-of-sight obstacles: collidable objects outside two object trees.
class TargetSearchObstacleFilter final : public world::ObjectFilter {
public:
    TargetSearchObstacleFilter(world::IObject* first, world::IObject* second)
        : world::ObjectFilter(world::OFHasCollision), m_first(first), m_second(second)
    {
    }
    bool test(world::IObject* object) override
    {
        if (!testFlags(object))
            return false;
        world::IObject* root = world::getRoot(object);
        // Comparing roots leaves out each part of the two trees, not just the root objects.
        return root != m_first && root != m_second;
    }

private:
    // Both roots are borrowed pointers; the filter is built for a single line query and dropped
    // after it.
    world::IObject* m_first;
    world::IObject* m_second;
};

world::IPlayerControlObject* targetSearchControlPart(world::IObject* object)
{
    // Stays null when the search finds no control, which callers read as having no team.
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control;
}

} // namespace

// The registry keeps plain pointers, so a target has to be removed before it is destroyed. Adding
// a second target with the same id replaces the first.
void GameLogic::addTargetObject(ITargetObject* target)
{
    if (target)
        m_targetObjects[target->getTargetId()] = target;
}

void GameLogic::removeTargetObject(ITargetObject* target)
{
    if (!target)
        return;
    const auto found = m_targetObjects.find(target->getTargetId());
    // The pointer is compared as well, so a target whose id has been taken over by another does
    // not remove its successor.
    if (found != m_targetObjects.end() && found->second == target)
        m_targetObjects.erase(found);
}

ITargetObject* GameLogic::findTargetObject(int targetId) const
{
    const auto found = m_targetObjects.find(targetId);
    return found == m_targetObjects.end() ? nullptr : found->second;
}

// Runs the cheap tests on kind, team, distance and angle first and the two line-of-sight tests
// last, so rays are spent only on targets that could win. The lowest score wins, a tie keeps the
// target met first, and null means that none passed.
ITargetObject* GameLogic::findBestTarget(const TargetQuery& q) const
{
    ITargetObject* best = nullptr;
    // Also an upper limit: a target scoring 9999 or more is never chosen.
    float bestScore = 9999.0f;
    world::IPlayerControlObject* shooterControl = q.checkTeam ? targetSearchControlPart(q.shooter) : nullptr;
    const math::Vec3 aim = math::normalised(q.direction);
    for (const auto& entry : m_targetObjects) {
        ITargetObject* target = entry.second;
        world::IObject* object = target->getTargetWorldObject();
        if (!object || target->getTargetKind() != q.kind || !target->isTargetActive())
            continue;
        // The firearm's own target lock comes with the firearms; until then
        // no such target is offered.
        if (q.kind == kTargetKindFireArmTarget)
            continue;
        world::IObject* root = world::getRoot(object);
        if (q.shooter && root == q.shooter)
            continue;
        if (q.checkTeam) {
            world::IPlayerControlObject* targetControl = targetSearchControlPart(root);
            // The shooter's own control decides the team when there is one. Otherwise q.team is
            // used, and a value below 1 rules nobody out. A target without a control passes in
            // both cases.
            if (shooterControl) {
                if (targetControl && targetControl->getTeam() == shooterControl->getTeam())
                    continue;
            } else if (targetControl && q.team >= 1 && q.team == targetControl->getTeam()) {
                continue;
            }
        }
        const math::Vec3 position = object->getAbsolutePosition();
        const math::Vec3 toTarget = position - q.origin;
        const float distance = toTarget.length();
        if (distance > q.maxDistance)
            continue;
        // Both vectors have unit length, so their dot product is the cosine of the angle off the
        // aim, which comes out in radians.
        const float angle = clampedAcos(math::Vec3::dot(math::normalised(toTarget), aim));
        if (angle > q.maxAngle)
            continue;
        if (q.checkTerrain && physics::g_heightmapCluster) {
            math::Vec3 hit, normal;
            float end = 0.0f;
            std::uint8_t material = 0;
            // A ground hit less than 0.1 from the target is taken as the ground it stands on. A
            // hit 0.05 away lets it pass, one 5 away hides it.
            if (physics::g_heightmapCluster->rayTest(q.origin, position, hit, end, normal, material, false) &&
                (hit - position).length() >= 0.1f)
                continue;
        }
        if (q.checkObjects && world::g_objectManager) {
            world::IObject* ignoredRoot = q.ignoreObject ? world::getRoot(q.ignoreObject) : nullptr;
            // The target's own tree must be left out, or the target would count as an obstacle to
            // itself.
            TargetSearchObstacleFilter filter(ignoredRoot, root);
            world::ObjectList obstacles;
            world::g_objectManager->queryLine(q.origin, toTarget, obstacles, &filter, true, 8, true);
            if (!obstacles.empty())
                continue;
        }
        // Weight 0 ranks by distance alone, weight 1 by angle alone. At 0.5, a target 100 away and
        // 0.1 off the aim scores 50 + 25 = 75 and beats one 60 away and 0.3 off, which scores 30 +
        // 75 = 105.
        const float score = (1.0f - q.weight) * distance + q.weight * angle * 500.0f;
        if (score < bestScore) {
            bestScore = score;
            best = target;
        }
    }
    return best;
}

} // namespace game
