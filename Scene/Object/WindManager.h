#pragma once
// The wind manager: the level's global wind (a speed along a direction) and
// the wind affectors registered with it, which add local wind near their
// objects. Published as the singleton "WindManager" (g_windManager).

#include "Scene/Object/IWindManager.h"

namespace world {

class WindManager final : public core::RefCounted<IWindManager> {
public:
    WindManager();

    // Answers 1 and 50411.
    void* queryInterface(int interfaceId) override;
    // Updates every registered affector; an affector may unregister itself
    // from its own update.
    void update(float dt) override;
    const WindAffectorSet& getWindAffectors() override;
    // The active affectors whose reach (falloff + radius) passes the point.
    const WindAffectorSet& findWindAffectors(const math::Vec3& position, float radius) override;
    float getGlobalWindSpeed() override;
    void setGlobalWindSpeed(float speed) override;
    const math::Vec3& getGlobalWindDirection() override;
    // Stored as given: a direction that is not of unit length scales the
    // global wind.
    void setGlobalWindDirection(const math::Vec3& direction) override;
    const math::Vec3& getGlobalWind() override;
    float getWindSpeedAt(const math::Vec3& position) override;
    const math::Vec3& getWindDirectionAt(const math::Vec3& position) override;
    void getWindAt(const math::Vec3& position, math::Vec3& direction, float& speed) override;
    math::Vec3 getWindVectorAt(math::Vec3& out, const math::Vec3& position) override;
    void registerWindAffector(WindAffector* affector) override;
    void unregisterWindAffector(WindAffector* affector) override;

protected:
    ~WindManager() override;

private:
    void recomputeGlobalWind();

    WindAffectorSet m_affectors;
    WindAffectorSet m_found;
    float m_globalWindSpeed = 0.0f;
    math::Vec3 m_globalWindDirection{0.0f, 0.0f, 1.0f};
    math::Vec3 m_globalWind;
};

} // namespace world
