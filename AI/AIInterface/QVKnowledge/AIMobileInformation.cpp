/*
 * Reports how an AI object moves and how far its noise carries. refresh caches the object's
 * physics node and asks the courier to place the object on the paths. The motion vectors then read
 * that node live, while the driving settings come from the plug-in. Until refresh has found a
 * node, velocity, acceleration and angular velocity all come back as default vectors. The sound
 * radius joins both sources, blending two plug-in radii by the node's speed.
 */
#include "AI/AIInterface/QVKnowledge/AIMobileInformation.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IInformationFactory.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace ai {

IAIObjectComponent* MobilePlugIn::createComponent(IAIObject* aiObject)
{
    // The new component holds the plug-in by plain pointer and reads it on each getter call, so
    // the plug-in has to stay alive as long as the component.
    return new AIMobileInformation(aiObject, this);
}

AIMobileInformation::AIMobileInformation(IAIObject* aiObject, MobilePlugIn* plugIn)
    : m_aiObject(aiObject), m_plugIn(plugIn)
{
}

void AIMobileInformation::createRecord(int handle, bool own)
{
    if (auto* f = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory))
        f->createComponent(handle, Mobile, own);
}

void AIMobileInformation::refresh()
{
    world::IObject* object = m_aiObject ? m_aiObject->getObject() : nullptr;
    // The node is kept as a plain pointer, so refresh has to run again whenever the object's node
    // is replaced or goes away. Losing the object clears it.
    m_physicsNode = object ? physics::getPhysicsNode(object) : nullptr;
    placeOnNavigationData();
}

void AIMobileInformation::placeOnNavigationData()
{
    // Without a courier the object is simply not placed, and nothing reports it.
    if (auto* courier = AIInterfaceCache::get<IAIInformationCourier>(AIInterfaceCache::IAIInformationCourier))
        courier->placeObjectOnPaths(m_aiObject);
}

math::Vec3 AIMobileInformation::getMotionVector1()
{
    return m_physicsNode ? m_physicsNode->getVelocity() : math::Vec3();
}

math::Vec3 AIMobileInformation::getMotionVector2()
{
    return m_physicsNode ? m_physicsNode->getAcceleration() : math::Vec3();
}

math::Vec3 AIMobileInformation::getMotionVector3()
{
    return m_physicsNode ? m_physicsNode->getAngularVelocity() : math::Vec3();
}

int AIMobileInformation::vehicleNumber() { return m_plugIn->getVehicleNumber(); }
float AIMobileInformation::maxSpeed() { return m_plugIn->maxSpeed; }
float AIMobileInformation::spaceNeededTweak() { return m_plugIn->spaceNeededTweak; }
float AIMobileInformation::speedAtZeroSpace() { return m_plugIn->speedAtZeroSpace; }
float AIMobileInformation::backingSpeed() { return m_plugIn->backingSpeed; }
float AIMobileInformation::brakeDistance() { return m_plugIn->brakeDistance; }
float AIMobileInformation::maxBrakePercentage() { return m_plugIn->maxBrakePercentage; }
float AIMobileInformation::lookAheadTime() { return m_plugIn->lookAheadTime; }
float AIMobileInformation::minSpeedForLookAhead() { return m_plugIn->minSpeedForLookAhead; }
float AIMobileInformation::minAngleDiffForSlowDown() { return m_plugIn->minAngleDiffForSlowDown; }
float AIMobileInformation::angleSlowDownScale() { return m_plugIn->angleSlowDownScale; }
float AIMobileInformation::maxAngleDiffSlowDown() { return m_plugIn->maxAngleDiffSlowDown; }
float AIMobileInformation::soundSphereRadiusA() { return m_plugIn->soundSphereRadiusA; }
float AIMobileInformation::soundSphereRadiusB() { return m_plugIn->soundSphereRadiusB; }
float AIMobileInformation::hearingProbabilityB() { return m_plugIn->hearingProbabilityB; }
float AIMobileInformation::hearingProbabilityA() { return m_plugIn->hearingProbabilityA; }
float AIMobileInformation::mobileTuning() { return m_plugIn->mobileTuning; }

float AIMobileInformation::getSoundSphereRadius()
{
    // A disabled node stands still.
    const float v = m_physicsNode && !m_physicsNode->isDisabled() ? m_physicsNode->getVelocity().length() : 0.0f;
    const float m = m_plugIn->maxSpeed;
    // At or above top speed the radius stays at B. A maxSpeed of 0 also ends here, since 0 >= 0,
    // which keeps the division below from dividing by zero.
    if (v >= m)
        return m_plugIn->soundSphereRadiusB;
    // Linear blend from A at rest to B at top speed. With maxSpeed 20, A 10, B 50 and a speed of
    // 5, t is 0.25 and the radius is 7.5 + 12.5 = 20.
    const float t = v / m;
    return (1.0f - t) * m_plugIn->soundSphereRadiusA + t * m_plugIn->soundSphereRadiusB;
}

float AIMobileInformation::getSoldierControlValue()
{
    world::IObject* object = m_aiObject ? m_aiObject->getObject() : nullptr;
    // Other objects may have a control value too, but just soldiers report it here. The rest
    // answer 0, as does a soldier without a player control interface.
    if (!object || !object->queryInterface(world::kIdSoldier))
        return 0.0f;
    auto* control = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
    return control ? static_cast<float>(control->getControlValue()) : 0.0f;
}

int AIMobileInformation::applyNavigationRecord(int kind, int value)
{
    // Kind 0 stores the value and returns it; other kinds return the kind itself. Kind 1 also
    // resets the stored value to -1, its initial state. So (0, 7) stores 7 and returns 7, (1, 7)
    // stores -1 and returns 1, and (3, 7) changes nothing and returns 3.
    if (kind != 0) {
        if (kind == 1)
            m_navigationValue = -1;
        return kind;
    }
    m_navigationValue = value;
    return value;
}

} // namespace ai
