#pragma once
// What a projectile template answers through its projectile-template
// interface (kIdProjectileTemplate 38082, reached through the template's
// queryInterface; it shares the template's reference count): the time-to-live
// distribution, whether man-down soldiers are damaged, the tracer settings,
// local prediction on clients, the hit impact modifier and whether the
// projectile collides as an object.

#include <string>

namespace math {
struct RandomDistribution;
}

namespace world {
class IObjectTemplate;
}

namespace game {

constexpr int kIdProjectileTemplate = 38082;

class IProjectileTemplate {
public:
    virtual const math::RandomDistribution& getTimeToLive() = 0;
    virtual void setDamageMandownSoldiers(bool value) = 0;
    virtual bool getDamageMandownSoldiers() = 0;
    // Setting the name drops the resolved tracer template.
    virtual void setTracerTemplate(const std::string& name) = 0;
    virtual const std::string& getTracerTemplateName() = 0;
    // The resolved tracer template; null while none was resolved.
    virtual world::IObjectTemplate* getTracerTemplate() = 0;
    virtual void setTracerInterval(int value) = 0;
    virtual int getTracerInterval() = 0;
    virtual void setLocalPredictOnClient(bool value) = 0;
    virtual bool getLocalPredictOnClient() = 0;
    virtual void setHitImpactModifier(float value) = 0;
    virtual float getHitImpactModifier() = 0;
    virtual void setUseObjectCollision(bool value) = 0;
    virtual bool getUseObjectCollision() = 0;

protected:
    ~IProjectileTemplate() = default;
};

} // namespace game
