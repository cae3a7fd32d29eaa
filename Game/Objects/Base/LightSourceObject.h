#pragma once
// The light object: a world object made by a light source template. It copies
// the settings it needs from its template, switches on and off on object
// events, flickers while on, and keeps a frustum for spot and projector
// lights. Without a light manager (none exists on the dedicated server) it
// stays unregistered and off after initialisation.

#include "Core/Math/Bounds.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectConsoleSettings.h"

namespace world {

class LightSourceTemplate;

// The renderer's light manager (the singleton "LightManager").
constexpr int kIdLightManager = 50377;
class ILightManager : public core::IRefCounted {
public:
    virtual void registerLight(IObject* light) = 0;
    virtual void unregisterLight(IObject* light) = 0;
    virtual void activateLight(IObject* light) = 0;
    virtual void deactivateLight(IObject* light) = 0;
    virtual void setSkyLight(IObject* light) = 0;

protected:
    ~ILightManager() override = default;
};

// The flicker factor h = (r / 32767 - 1) x flicker + 1 for a draw r of the
// 15-bit generator (0..32767).
float lightFlickerFactor(int draw, float flicker);
// The next draw (0..32767) of the lights' generator, and its seed.
int nextLightFlickerDraw();
void seedLightFlicker(int seed);

class LightSourceObject final : public Object, public ILightSourceSettings {
public:
    explicit LightSourceObject(LightSourceTemplate* objectTemplate);

    int getClassId() override;
    void initialize() override;
    void destroy(bool calledDirectly) override;
    const math::Mat4& getAbsoluteTransformation() override;
    void setAbsoluteTransformation(const math::Mat4& transformation) override;
    void setTransformation(const math::Mat4& transformation) override;
    // 0 while disabled, else attenuationRange2.
    float getBoundingRadius() override;
    void updateVisual(float, int) override {}
    void handleFrameUpdate(float dt) override;
    void handleEvent(int event, int a, int b) override;

    void setDirection(const math::Vec3& value) override;
    math::Vec3 getDirection() override { return m_direction; }
    math::Vec3 getWorldDirection();
    void setAttenuationRange1(float value) override;
    float getAttenuationRange1() override { return m_attenuationRange1; }
    void setAttenuationRange2(float value) override;
    float getAttenuationRange2() override { return m_attenuationRange2; }
    void setColor(const math::Vec3& value) override { m_color = value; }
    math::Vec3 getColor() override { return m_color; }
    void setSpecColor(const math::Vec3& value) { m_specColor = value; }
    math::Vec3 getSpecColor() const { return m_specColor; }
    void setHDRIntensity(float value) override { m_HDRIntensity = value; }
    float getHDRIntensity() override { return m_HDRIntensity; }
    void setConeAngle1(float value) override;
    float getConeAngle1() override { return m_coneAngle1; }
    void setConeAngle2(float value) override;
    float getConeAngle2() override { return m_coneAngle2; }
    void setEnabled(bool on);
    bool isEnabled() const { return m_isOn; }
    void setFov(float value) override;
    float getFov() override { return m_fov; }
    math::Vec3 getScale() override { return m_scale; }
    void setScale(const math::Vec3& value) override;
    const math::Frustum& getFrustum();
    math::Vec4 getProjectorMask();
    void setAsSkyLight() override;
    // Clamped to 0..1.
    void setIntensityScale(float value);
    float getIntensityScale() const { return m_intensityScale; }
    int getFlashFrames() const { return m_flashFrames; }

protected:
    ~LightSourceObject() override;

private:
    LightSourceTemplate* lightTemplate() const;

    math::Vec3 m_direction;
    math::Vec3 m_worldDirection;
    float m_attenuationRange1 = 0.0f;
    float m_attenuationRange2 = 0.0f;
    math::Vec3 m_color;
    math::Vec3 m_specColor;
    float m_HDRIntensity = 1.0f;
    float m_coneAngle1 = 0.0f;
    float m_coneAngle2 = 0.0f;
    bool m_isOn = false;
    int m_flashFrames = 0;
    float m_fov = 0.0f;
    math::Vec3 m_scale;
    float m_intensityScale = 1.0f;
    math::Frustum m_frustum;
    bool m_frustumDirty = true;
    bool m_transformDirty = true;
    bool m_directionDirty = true;
    ILightManager* m_lightManager = nullptr;
};

} // namespace world
