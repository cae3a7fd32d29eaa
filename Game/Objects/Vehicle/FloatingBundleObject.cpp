/*
 * Runs a floating hull: it creates the buoyancy node, serves the template's lift settings through
 * the hull interface and passes a depth offset to the node on each update.
 */
#include "Game/Objects/Vehicle/FloatingBundleObject.h"

#include "Game/Objects/Vehicle/FloatingBundleTemplate.h"
#include "Game/Objects/Vehicle/PartPhysicsNodes.h"
#include "Physics/FloatingBundlePhysicsNode.h"

namespace game {

FloatingBundleObject::FloatingBundleObject(FloatingBundleTemplate* objectTemplate)
    : RotationalBundle(objectTemplate), m_template(objectTemplate)
{
    attachPartPhysicsNode(this, new physics::FloatingBundlePhysicsNode(this), *objectTemplate, false);
}

float FloatingBundleObject::getHullHeight()
{
    return m_template->m_hullHeight;
}

float FloatingBundleObject::getFloatMaxLift()
{
    return m_template->m_floatMaxLift;
}

float FloatingBundleObject::getFloatMinLift()
{
    return m_template->m_floatMinLift;
}

void FloatingBundleObject::update(float dt, int)
{
    // The cast relies on the constructor having attached a node of exactly this type.
    auto* node = static_cast<physics::FloatingBundlePhysicsNode*>(physics::getPhysicsNode(this));
    if (!node)
        return;
    // Without a parent or a positive limit the offset keeps its last value, 0 at first. Otherwise
    // a rotation of 5 gives an offset of -5.
    if (getParent() && m_template->m_maxRotation.y > 0.0f) {
        updateAxis(1, dt);
        m_buoyancyOffset = -m_rotation.y;
    }
    node->setDepthOffset(m_buoyancyOffset);
}

} // namespace game
