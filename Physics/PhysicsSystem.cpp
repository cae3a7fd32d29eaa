/*
 * Stores the world's gravity, air velocity and altitude ceiling in a reference-counted object
 * whose count starts at 1. Code that needs gravity or air velocity can ask currentGravity and
 * currentAirVelocity, which also answer while g_physicsSystem is null.
 */
#include "Physics/PhysicsSystem.h"

namespace physics {

PhysicsSystem* g_physicsSystem = nullptr;

PhysicsSystem::PhysicsSystem() = default;
PhysicsSystem::~PhysicsSystem() = default;

int PhysicsSystem::addRef()
{
    return ++m_refCount;
}

int PhysicsSystem::getRefCount()
{
    return m_refCount;
}

int PhysicsSystem::release()
{
    // Copied to a local because the member no longer exists after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* PhysicsSystem::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdPhysicsSystem)
        return this;
    return nullptr;
}

void PhysicsSystem::update(float) {}

void PhysicsSystem::setGravity(float gravity)
{
    m_gravity = gravity;
}

float PhysicsSystem::getGravity()
{
    return m_gravity;
}

void PhysicsSystem::setAirVelocity(const math::Vec3& velocity)
{
    m_airVelocity = velocity;
}

math::Vec3 PhysicsSystem::getAirVelocity()
{
    return m_airVelocity;
}

void PhysicsSystem::setAltitudeCeiling(float ceiling)
{
    m_altitudeCeiling = ceiling;
}

float PhysicsSystem::getAltitudeCeiling()
{
    return m_altitudeCeiling;
}

float currentGravity()
{
    // The sign is part of the value: nodes add it to their y acceleration, so a negative gravity
    // pulls down.
    return g_physicsSystem ? g_physicsSystem->getGravity() : kDefaultGravity;
}

math::Vec3 currentAirVelocity()
{
    return g_physicsSystem ? g_physicsSystem->getAirVelocity() : math::Vec3();
}

} // namespace physics
