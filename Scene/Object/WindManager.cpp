/*
 * Sums wind from two sources: a global wind kept as speed, direction and their product, and the
 * affectors in m_affectors. The point queries go through findWindAffectors, which fills the shared
 * set m_found with the active affectors in reach, and then add up what each one blows at the
 * point. The manager stores bare affector pointers, so an affector must unregister before it is
 * destroyed.
 */
#include "Scene/Object/WindManager.h"

#include "Scene/Object/WindAffector.h"

#include <cmath>

namespace world {

namespace {

// Contributions whose squared sum stays below this cancel out.
constexpr float kCancelledWind = 1.1920929e-7f;

} // namespace

WindManager::WindManager() = default;

WindManager::~WindManager()
{
    m_affectors.clear();
    m_found.clear();
}

void* WindManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdWindManager)
        return static_cast<IWindManager*>(this);
    return nullptr;
}

void WindManager::update(float dt)
{
    for (auto it = m_affectors.begin(); it != m_affectors.end();) {
        WindAffector* affector = *it;
        ++it; // the affector may unregister itself
        affector->update(dt);
    }
}

const WindAffectorSet& WindManager::getWindAffectors()
{
    return m_affectors;
}

const WindAffectorSet& WindManager::findWindAffectors(const math::Vec3& position, float radius)
{
    // The result lives in m_found and is overwritten by the next search, so a caller must finish
    // with the returned reference before making another query.
    m_found.clear();
    for (WindAffector* affector : m_affectors) {
        if (!affector->isActive())
            continue;
        const float reach = affector->getFalloff() + radius;
        // Compares squares to spare a root. With falloff 10 and radius 5 the reach is 15, so a
        // squared distance of 224 is in and 225 is out.
        if (reach * reach > math::distanceSquared(affector->getPosition(), position))
            m_found.insert(affector);
    }
    return m_found;
}

float WindManager::getGlobalWindSpeed()
{
    return m_globalWindSpeed;
}

void WindManager::setGlobalWindSpeed(float speed)
{
    m_globalWindSpeed = speed;
    recomputeGlobalWind();
}

const math::Vec3& WindManager::getGlobalWindDirection()
{
    return m_globalWindDirection;
}

void WindManager::setGlobalWindDirection(const math::Vec3& direction)
{
    m_globalWindDirection = direction;
    recomputeGlobalWind();
}

const math::Vec3& WindManager::getGlobalWind()
{
    return m_globalWind;
}

float WindManager::getWindSpeedAt(const math::Vec3& position)
{
    math::Vec3 wind;
    getWindVectorAt(wind, position);
    return wind.length();
}

const math::Vec3& WindManager::getWindDirectionAt(const math::Vec3&)
{
    return m_globalWindDirection;
}

void WindManager::getWindAt(const math::Vec3& position, math::Vec3& direction, float& speed)
{
    const WindAffectorSet& found = findWindAffectors(position, 0.0f);
    if (!found.empty()) {
        math::Vec3 sum;
        for (WindAffector* affector : found) {
            math::Vec3 d;
            // Starts at 0 because a turbulence field writes neither value and must then add
            // nothing to the sum.
            float s = 0.0f;
            affector->computeWind(position, d, s);
            sum += d * s;
        }
        if (std::fabs(sum.lengthSquared()) >= kCancelledWind) {
            math::Vec3 total = sum + m_globalWind;
            speed = total.length();
            total.normalize();
            direction = total;
            return;
        }
    }
    // Reached with no affector in reach or when their winds cancel out; gives the stored direction
    // and speed as they were set, without normalizing.
    direction = m_globalWindDirection;
    speed = m_globalWindSpeed;
}

math::Vec3 WindManager::getWindVectorAt(math::Vec3& out, const math::Vec3& position)
{
    out = m_globalWind;
    for (WindAffector* affector : findWindAffectors(position, 0.0f))
        out += affector->getWindVector(position);
    return out;
}

void WindManager::registerWindAffector(WindAffector* affector)
{
    if (affector)
        m_affectors.insert(affector);
}

void WindManager::unregisterWindAffector(WindAffector* affector)
{
    m_affectors.erase(affector);
    // The last search result may still hold the pointer, so it is dropped there too.
    m_found.erase(affector);
}

void WindManager::recomputeGlobalWind()
{
    // Must follow every change of speed or direction, since the queries read the stored product.
    // Speed 5 along 0/0/1 gives 0/0/5.
    m_globalWind = m_globalWindDirection * m_globalWindSpeed;
}

} // namespace world
