// Putting soldiers on a ladder and taking them off: the rule by which a
// soldier walking into a ladder starts climbing it, and the ladder
// container created for the climb and destroyed at its end.

#include "Game/Objects/Game/Ladder.h"

#include "Core/DebugMessage.h"
#include "Game/Common/PhysicsUpdate.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Game/Objects/Game/LadderClimb.h"
#include "Game/Objects/Game/LadderContainer.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>

namespace game {

namespace {

// The name of the template every climb's container is made from.
constexpr const char* kLadderContainerTemplateName = "LadderContainer";
// Below this distance from the top a climber must look down to attach.
constexpr float kLadderNearTop = 1.2f;

math::Vec3 ladderAttachUnit(const math::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector stays zero here, so a dot product with it is 0 rather than not a number.
    return length > 0.0f ? math::Vec3(v.x / length, v.y / length, v.z / length) : math::Vec3(0.0f, 0.0f, 0.0f);
}

float ladderAttachDot(const math::Vec3& a, const math::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

world::IPlayerControlObject* ladderAttachControl(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

} // namespace

// Each condition that fails hands the hit unchanged to the base class; a hit that passes them all
// starts a climb and is answered with false. The order runs from the soldier's state over its
// direction and view to the ray casts and the placement test.
bool Ladder::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                   const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
                   const world::CollisionHit* otherHit)
{
    const auto passOn = [&] {
        return SimpleObject::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
    };
    // 1. A soldier not below the ladder, with a view.
    ISoldier* soldier = asGameSoldier(other);
    world::IPlayerControlObject* control = ladderAttachControl(other);
    // A soldier already on this ladder keeps touching it, so its hits must not attach it again.
    if (!soldier || !control || soldier->getLadderId() == m_ladderId)
        return passOn();
    const math::Mat4 soldierTransform = other->getAbsoluteTransformation();
    const math::Vec3 position = soldierTransform.getTranslation();
    if (position.y < getBottom() || !control->getCamera())
        return passOn();
    // 2.
    const math::Vec3 l = getAbsolutePosition();
    // The attach point takes its height from the soldier and its x and z from the ladder.
    math::Vec3 c = clampToLadder(position);
    c.x = l.x;
    c.z = l.z;
    // 3. Facing the ladder from either side.
    const math::Vec3 ladderZ = ladderAttachUnit(getAbsoluteTransformation().getRow(2));
    // s compares the soldier's facing with the ladder's z axis, and o tells on which side it
    // stands. With the ladder at the origin and the axis (0, 0, 1), a soldier at z -1 has o above
    // 0 and must face +z; at z +1 it must face -z. The bound of 0.5 allows 60 degrees to either
    // side.
    const float s = ladderAttachDot(ladderAttachUnit(soldierTransform.getRow(2)), ladderZ);
    const float o = ladderAttachDot(ladderAttachUnit(math::Vec3(l.x - position.x, l.y - position.y, l.z - position.z)),
                                    ladderZ);
    if (!((o > 0.0f && s >= 0.5f) || (o <= 0.0f && s <= -0.5f)))
        return passOn();
    // 4. Near the top a climber looks down onto the ladder; elsewhere up.
    const float lookDown = -soldier->getPitch();
    // The clamped height is already one unit below the soldier, so with the top at 15 this holds
    // above 13.8, which is a soldier height above 14.8.
    const bool nearTop = getTop() - kLadderNearTop < c.y;
    if (nearTop ? lookDown < ladderVar("ladder-down-angle-limit") : !(lookDown < 0.0f))
        return passOn();
    // 5.
    if (!control->getOccupingPlayer())
        return passOn();
    // With both directions false only the ground test can report, so this refuses a soldier whose
    // position lies under the ground height.
    if (!nearTop && checkLimits(soldierTransform, false, false) != LLFree)
        return passOn();
    // Without a climber there is no direction of movement yet, so the rays for both directions are
    // cast, and a hit of either kind refuses the climb.
    if (ladderExitRayTest(*this, soldierTransform, nullptr, nullptr) != 0)
        return passOn();
    // 6. Room at the side of the ladder.
    math::Mat4 entry = soldierTransform;
    // Keeps the soldier's rotation and moves only its place, to the side exit at the attach
    // height. An empty placement test counts as room.
    entry.setTranslation(getExitPosition(this, c, LESide));
    const LadderPlacementTest canPlace = ladderSoldierPlacementTest(other);
    if (canPlace && !canPlace(entry))
        return passOn();
    // 7.
    if (ladderVar("ladder-ray-debug2") >= 1.0f)
        return passOn();
    attachSoldier(other);
    return false;
}

void Ladder::attachSoldier(world::IObject* soldierObject)
{
    ISoldier* soldier = asGameSoldier(soldierObject);
    world::IPlayerControlObject* control = ladderAttachControl(soldierObject);
    world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr;
    // The player's vehicle must be both its default one and this very soldier, so a player
    // controlling something else is not pulled onto a ladder.
    if (!soldier || !player || player->getVehicle() != player->getDefaultVehicle() ||
        player->getVehicle() != soldierObject || soldier->getLadderId() == m_ladderId)
        return;
    // The old climb ends before a new container is made, because releaseSoldier finds the old
    // container through the soldier's parent.
    if (Ladder* previous = findLadder(soldier->getLadderId()))
        previous->releaseSoldier(soldierObject);
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectManager* objects = world::g_objectManager;
    world::IObjectTemplate* containerTemplate =
        templates ? templates->findTemplate(kLadderContainerTemplateName, kClassIdLadderContainerTemplate) : nullptr;
    if (!containerTemplate || !objects) {
        QV_LOG << "Error: ladder: no \"" << kLadderContainerTemplateName
               << "\" template to climb with; the soldier stays off the ladder";
        return;
    }
    const math::Mat4 transform = getAbsoluteTransformation();
    // The cast gives null both when no object was made and when the template makes another class.
    auto* container = dynamic_cast<LadderContainer*>(objects->createObject(containerTemplate, 0, &transform));
    if (!container) {
        QV_LOG << "Error: ladder: the \"" << kLadderContainerTemplateName << "\" template made no ladder container";
        return;
    }
    container->setLadder(this);
    disableObjectTreePhysics(container, false);
    container->updateFlags(world::OFHasCollision, 0);
    // On a refused entry only the container has to be undone, since the soldier is told of this
    // ladder further down.
    if (!container->enter(player)) {
        container->destroy(true);
        return;
    }
    soldier->enterLadder(m_ladderId);
    // The start position is measured on the container, which carries the climb from here on, and
    // not on the place where the soldier touched the ladder.
    soldier->setLadderPosition(getClimbFraction(container));
}

void Ladder::releaseSoldier(world::IObject* soldierObject)
{
    ISoldier* soldier = asGameSoldier(soldierObject);
    // A call for a soldier on another ladder, or on none, changes nothing.
    if (!soldier || soldier->getLadderId() != m_ladderId)
        return;
    auto* container = dynamic_cast<LadderContainer*>(soldierObject->getParent());
    // The soldier leaves the container before it is destroyed. Without a container the ladder
    // state is still cleared below.
    if (container) {
        container->exit();
        container->destroy(true);
    }
    disableObjectTreePhysics(soldierObject, false);
    soldier->leaveLadder();
}

} // namespace game
