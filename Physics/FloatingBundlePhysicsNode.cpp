/*
 * Applies the water's lift and damping for one hull part to the vehicle that carries it. Each
 * update first advances the level offset and matches the vehicle's sleep state, then gathers
 * heights, mass, drag and footprint into one input, and passes the resulting vertical force to the
 * vehicle's node.
 */
#include "Physics/FloatingBundlePhysicsNode.h"

#include "Core/DebugMessage.h"
#include "Core/Math/Bounds.h"
#include "Physics/ICollisionMesh.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/PhysicsSystem.h"
#include "Physics/VehiclePartForces.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

namespace physics {

namespace {

// x size times z size of the collision box of the object at its own
// collision level; 0 without one.
float collisionFootprint(world::IObject* object)
{
    ICollisionMesh* mesh = getCollisionMeshWithLod(object, 1);
    if (!mesh)
        return 0.0f;
    const math::Vec3& size = mesh->getBoundingBox(1).getSize();
    return size.x * size.z;
}

} // namespace

// The settings are borrowed, not freed here, and must outlive the node. With null settings update
// applies no force.
FloatingBundlePhysicsNode::FloatingBundlePhysicsNode(IFloatingHullSettings* settings) : m_settings(settings) {}

FloatingBundlePhysicsNode::~FloatingBundlePhysicsNode() = default;

void FloatingBundlePhysicsNode::update(float)
{
    IPhysicsNode* parent = getParentNode();
    // Waking comes before the sleep counter is copied, so when the parent is also the vehicle this
    // node follows it in the same step.
    if (m_depthOffset != 0.0f && parent)
        parent->wakeUp();
    if (m_levelRate != 0.0f) {
        m_levelOffset += m_levelRate;
        if (parent)
            parent->wakeUp();
    }
    IPhysicsNode* vehicle = getReferenceNode();
    if (vehicle && vehicle != this)
        setSleepCounter(vehicle->getSleepCounter());
    if (isSleeping() || !vehicle || !m_object || !m_settings || !g_heightmapCluster)
        return;

    FloatInput in;
    in.hullHeight = m_settings->getHullHeight();
    // Written as a negated comparison so that NaN is turned away too.
    if (!(in.hullHeight > 0.0f)) {
        if (!m_hullHeightReported) {
            m_hullHeightReported = true;
            world::IObjectTemplate* t = m_object->getTemplate();
            core::DebugMessage(core::DLLog, __FILE__, __LINE__, "hullHeight > 0").stream()
                << "A floating hull with hullHeight " << in.hullHeight
                << " gets no buoyancy (object template: " << (t ? t->getName() : std::string("none")) << ")";
        }
        return;
    }
    const math::Vec3 p = m_object->getAbsolutePosition();
    in.partHeight = p.y;
    in.waterHeight = g_heightmapCluster->getWaterHeight(p.x, p.z);
    in.levelOffset = m_levelOffset;
    in.depthOffset = m_depthOffset;
    in.floatMaxLift = m_settings->getFloatMaxLift();
    in.floatMinLift = m_settings->getFloatMinLift();
    in.gravity = currentGravity();
    // With the part at 10, hull height 2 and water at 9 the sum is -1 and the hull floats; a level
    // offset of 1.5 makes it 0.5, which counts as clear.
    if (!(in.partHeight - in.hullHeight - in.waterHeight + in.levelOffset < 0.0f))
        return; // the hull is clear of the water
    // The footprint is the root object's, so hull parts under one root all pass the same area.
    in.area = collisionFootprint(world::getRoot(m_object));
    in.drag = vehicle->getDrag();
    in.mass = vehicle->getMass();
    in.verticalVelocity = vehicle->getVelocityAtPoint(p).y;
    const FloatResult r = floatForce(in);
    const math::Vec3 force(0.0f, r.force, 0.0f);
    // The finite check keeps a NaN or infinite force from entering the vehicle's motion.
    if (r.submerged && isFinite(force))
        vehicle->addForceAtPosition(p, force);
}

} // namespace physics
