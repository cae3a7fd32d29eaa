#pragma once
// Settings of particular object classes that the Object.* console commands
// read and write on the active object. The classes that have them derive
// from these interfaces; the commands are active only while the active
// object does.

#include "Core/Math/Vector.h"

namespace world {

// The glow of a simple object (its own values; -1 means "the template's").
class IObjectGlow {
public:
    virtual bool getHasGlow() = 0;
    virtual void setHasGlow(bool value) = 0;
    virtual float getGlowFrequency() = 0;
    virtual void setGlowFrequency(float value) = 0;
    virtual int getGlowType() = 0;
    virtual void setGlowType(int value) = 0;
    virtual float getGlowOffset() = 0;
    virtual void setGlowOffset(float value) = 0;

protected:
    ~IObjectGlow() = default;
};

// The light object (class kClassIdLightSourceObject). Setters apply the
// light's own limits.
class ILightSourceSettings {
public:
    virtual math::Vec3 getDirection() = 0;
    virtual void setDirection(const math::Vec3& value) = 0;
    virtual math::Vec3 getScale() = 0;
    virtual void setScale(const math::Vec3& value) = 0;
    virtual float getAttenuationRange1() = 0;
    virtual void setAttenuationRange1(float value) = 0;
    virtual float getAttenuationRange2() = 0;
    virtual void setAttenuationRange2(float value) = 0;
    virtual math::Vec3 getColor() = 0;
    virtual void setColor(const math::Vec3& value) = 0;
    virtual float getHDRIntensity() = 0;
    virtual void setHDRIntensity(float value) = 0;
    virtual float getConeAngle1() = 0;
    virtual void setConeAngle1(float value) = 0;
    virtual float getConeAngle2() = 0;
    virtual void setConeAngle2(float value) = 0;
    virtual float getFov() = 0;
    virtual void setFov(float value) = 0;
    virtual void setAsSkyLight() = 0;

protected:
    ~ILightSourceSettings() = default;
};

} // namespace world
