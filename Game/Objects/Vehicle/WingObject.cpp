/*
 * Turns a wing's pitch input into two angles each update: the flap angle, which becomes the
 * object's own transformation, and the lift angle, which goes to the physics node as the
 * orientation of the lifting surface. With lift regulation the input comes from setRegulation
 * instead and takes effect at the next update. The node can also ask, through getRegulatorLift,
 * what lift a trial pitch would give without moving the wing.
 */
#include "Game/Objects/Vehicle/WingObject.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Vehicle/PartPhysicsNodes.h"
#include "Game/Objects/Vehicle/WingTemplate.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/VehiclePartForces.h"
#include "Physics/WingPhysicsNode.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr int kWingEventPlayerEnters = 4;

// Limits rather than wraps: 400 becomes 360, not 40. NaN and infinity become 0.
float wingClampAngle(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    return degrees < -360.0f ? -360.0f : degrees > 360.0f ? 360.0f : degrees;
}

} // namespace

WingObject::WingObject(WingTemplate* objectTemplate) : RotationalBundle(objectTemplate), m_template(objectTemplate)
{
    attachPartPhysicsNode(this, new physics::WingPhysicsNode(this), *objectTemplate, false);
}

void WingObject::initialize()
{
    RotationalBundle::initialize();
    world::IObject* root = world::getRoot(this);
    // Clears the update flag for a wing whose root is a player control object; handleEvent sets it
    // again when a player enters. Other wings keep the flags they have.
    if (root && root->queryInterface(world::kIdPlayerControlObject))
        updateFlags(0, world::OFHasUpdate);
}

void WingObject::handleEvent(int event, int a, int b)
{
    if (event == kWingEventPlayerEnters && physics::getPhysicsNode(this))
        updateFlags(world::OFHasUpdate, 0);
    RotationalBundle::handleEvent(event, a, b);
}

// Applies the turn first, then the wing's child matrix, then the parent's world transformation.
// Without a parent the local result is the world one.
math::Mat4 WingObject::surfaceOrientation(float degrees)
{
    math::Mat4 turn;
    turn.setRotationX(wingClampAngle(degrees));
    math::Mat4 local;
    local.multiplyAffine(turn, getChildMatrix());
    math::Mat4 world;
    if (world::IObject* parent = getParent())
        world.multiplyAffine(local, parent->getAbsoluteTransformation());
    else
        world = local;
    return world;
}

void WingObject::update(float dt, int)
{
    auto* node = dynamic_cast<physics::WingPhysicsNode*>(physics::getPhysicsNode(this));
    if (!node)
        return;
    // Has to come before updateAxis, which works out the new rotation from the input.
    if (m_template->m_liftRegulated)
        m_input.y = m_regulatedInput;
    updateAxis(1, dt);
    const float p = m_rotation.y;
    const float flap = m_template->m_multiply * p + m_template->m_offset.y;
    const float sum = m_template->m_wingLift + m_template->m_flapLift;
    float share = 0.0f;
    // A sum of 0 would divide by zero. The share then stays 0, the lift angle is just minus the
    // pitch offset, and the message is logged once per wing.
    if (std::fabs(sum) > 0.0f) {
        share = m_template->m_flapLift / sum;
    } else if (!m_reportedNoLift) {
        m_reportedNoLift = true;
        QV_LOG << "Error: wing template " << m_template->getName()
               << ": wingLift and flapLift add up to 0; the flap does not turn the lifting surface";
    }
    // A flap of 20 with wingLift 3 and flapLift 1 has a share of 0.25, giving 5; a pitch offset of
    // 2 leaves 3.
    m_liftAngle = wingClampAngle(flap * share - m_template->m_pitchOffset);
    math::Mat4 surface = surfaceOrientation(m_liftAngle);
    // The node gets the orientation alone, without the wing's place in the world.
    surface.setTranslation(math::Vec3());
    node->setWingMatrix(surface);
    m_flapAngle = wingClampAngle(flap);
    math::Mat4 turn;
    turn.setRotationX(m_flapAngle);
    math::Mat4 local;
    local.multiplyAffine(turn, getChildMatrix());
    setTransformation(local);
}

math::Vec3 WingObject::getPositionOffset()
{
    return m_template->m_positionOffset;
}

float WingObject::getPitchOffset()
{
    return m_template->m_pitchOffset;
}

bool WingObject::isLiftRegulated()
{
    return m_template->m_liftRegulated;
}

float WingObject::getRegulateToLift()
{
    return m_template->getRegulateToLift();
}

float WingObject::getWingToRegulatorRatio()
{
    return m_template->m_wingToRegulatorRatio;
}

float WingObject::getStartDelay()
{
    return m_template->m_startDelay;
}

float WingObject::getLiftSum()
{
    return m_template->m_wingLift + m_template->m_flapLift;
}

// Row 1 is the surface's y axis after the trial pitch. A result that is not finite is returned as
// 0.
float WingObject::getRegulatorLift(const math::Vec3& velocity, float pitch)
{
    const math::Mat4 surface = surfaceOrientation(pitch);
    const float scale = getLiftSum() * physics::currentGravity() * -physics::kGravityToForce;
    const float lift = physics::wingLift(velocity, surface.getRow(1), scale);
    return std::isfinite(lift) ? lift : 0.0f;
}

void WingObject::setRegulation(float value)
{
    // A NaN or infinite value is ignored and the last good input stays in force.
    if (std::isfinite(value))
        m_regulatedInput = value;
}

} // namespace game
