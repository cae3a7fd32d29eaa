#pragma once
// The wind manager's interface (50411): the level's global wind and the wind
// affectors that blow locally. The wind manager (class 50013) implements it
// and is published in g_windManager as the singleton "WindManager"; while
// none is published the wind console commands are inactive.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <set>

namespace world {

class WindAffector;
using WindAffectorSet = std::set<WindAffector*>;

constexpr int kIdWindManager = 50411;
constexpr int kClassIdWindManager = 50013;

class IWindManager : public core::IRefCounted {
public:
    virtual void update(float dt) = 0;
    virtual const WindAffectorSet& getWindAffectors() = 0;
    virtual const WindAffectorSet& findWindAffectors(const math::Vec3& position, float radius) = 0;
    virtual float getGlobalWindSpeed() = 0;
    virtual void setGlobalWindSpeed(float speed) = 0;
    virtual const math::Vec3& getGlobalWindDirection() = 0;
    virtual void setGlobalWindDirection(const math::Vec3& direction) = 0;
    virtual const math::Vec3& getGlobalWind() = 0;
    virtual float getWindSpeedAt(const math::Vec3& position) = 0;
    virtual const math::Vec3& getWindDirectionAt(const math::Vec3& position) = 0;
    virtual void getWindAt(const math::Vec3& position, math::Vec3& direction, float& speed) = 0;
    virtual math::Vec3 getWindVectorAt(math::Vec3& out, const math::Vec3& position) = 0;
    virtual void registerWindAffector(WindAffector* affector) = 0;
    virtual void unregisterWindAffector(WindAffector* affector) = 0;

protected:
    ~IWindManager() override = default;
};

// The program's wind manager; null until one is published.
extern IWindManager* g_windManager;

} // namespace world
