/*
 * Describes a light as a set of values with getters and setters, on top of the reference counting,
 * class casting and object creation of an object template. The console's light properties find the
 * active light template, call these setters and read back through the matching getters. Most
 * inline setters store what they are given, while the light type, direction, flicker and projector
 * texture are checked or adjusted on the way in. The dynamic shadow switch lives in the inherited
 * flags and the other settings are members with defaults, so a new template already describes a
 * white point light.
 */
#pragma once
// The light source template (type "LightSource"): the light's kind, colours,
// ranges, cone, projector and shadow settings. Its objects are light objects
// (LightSourceObject.h), created outside the object grid.

#include "Core/Math/Vector.h"
#include "Scene/Object/ObjectTemplate.h"

#include <string>

namespace world {

// activeLight in the property commands asks for the active template under this id and casts the
// answer straight to LightSourceTemplate, so no other template class may use the same number.
constexpr int kClassIdLightSourceTemplate = 38087;
// The projector object a SpotProjector light asks the class manager for.
constexpr int kClassIdLightProjector = 822323004;
constexpr int kIdLightProjector = 255786235;

// Held as a plain int in m_lightType, so the compiler will not catch a value outside 0 to 3;
// lightTypeText turns the index back into text.
enum LightType { LTDirectional = 0, LTPoint = 1, LTSpot = 2, LTSpotProjector = 3 };

// Limits applied where the values are stored.
constexpr float kMaxAttenuationRange = 100.0f;
// A half turn, which puts the cone angles in degrees; the projector's field of view is kept in
// radians instead.
constexpr float kMaxLightAngle = 180.0f;

// The projector object of a SpotProjector light (a renderer's class).
class ILightProjector : public core::IRefCounted {
public:
    virtual void setTexture(const std::string& name) = 0;

protected:
    // Protected so that a holder cannot delete the projector through this interface; it gives up
    // its reference with release.
    ~ILightProjector() override = default;
};

class LightSourceTemplate final : public ObjectTemplate {
public:
    LightSourceTemplate();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    // A light template has no binary form.
    bool write(io::IStream& stream) override;
    bool read(io::IStream& stream) override;
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    math::Vec3 getAnchorPoint() override { return math::Vec3(); }

    // Matches "Directional", "Point", "Spot", "SpotProjector" without regard
    // to case; keeps the name as given. Unknown names change nothing.
    void setLightType(const std::string& name);
    // Empty until a known name has been set, although the type is LTPoint from the start. The
    // spelling is the caller's: after setting "spot" this gives "spot", and getLightType gives 2.
    const std::string& getLightTypeName() const { return m_lightTypeName; }
    int getLightType() const { return m_lightType; }

    void setIsDynamic(bool v) { m_isDynamic = v; }
    bool getIsDynamic() const { return m_isDynamic; }
    void setCastsStaticShadow(bool v) { m_castsStaticShadow = v; }
    bool getCastsStaticShadow() const { return m_castsStaticShadow; }
    // The light's dynamic shadow is the template flag castsDynamicShadow:
    // the console has one name for both, so they are one value.
    void setCastsDynamicShadow(bool v)
    {
        const std::uint32_t flag = TFCastsDynamicShadow;
        // The first argument holds bits to set and the second bits to clear. True passes (flag, 0)
        // and false passes (0, flag), so the template's other flags stay as they are either way.
        updateFlags(v ? flag : 0u, v ? 0u : flag);
    }
    bool getCastsDynamicShadow() const { return (m_flags & TFCastsDynamicShadow) != 0; }
    void setSelfLights(bool v) { m_selfLights = v; }
    bool getSelfLights() const { return m_selfLights; }
    void setSelfShadows(bool v) { m_selfShadows = v; }
    bool getSelfShadows() const { return m_selfShadows; }
    void setSupportsPerVertex(bool v) { m_supportsPerVertex = v; }
    bool getSupportsPerVertex() const { return m_supportsPerVertex; }
    void setSupportsPerPixel(bool v) { m_supportsPerPixel = v; }
    bool getSupportsPerPixel() const { return m_supportsPerPixel; }
    void setSupportsGlow(bool v) { m_supportsGlow = v; }
    bool getSupportsGlow() const { return m_supportsGlow; }
    void setSupportsEmitter(bool v) { m_supportsEmitter = v; }
    bool getSupportsEmitter() const { return m_supportsEmitter; }
    void setAffectLightmappedObjects(bool v) { m_affectLightmappedObjects = v; }
    bool getAffectLightmappedObjects() const { return m_affectLightmappedObjects; }
    void setAffectingType(int v) { m_affectingType = v; }
    int getAffectingType() const { return m_affectingType; }
    // Normalised when set (a zero vector stays zero).
    void setDirection(const math::Vec3& v);
    math::Vec3 getDirection() const { return m_direction; }
    void setAttenuationRange1(float v);
    float getAttenuationRange1() const { return m_attenuationRange1; }
    void setAttenuationRange2(float v);
    float getAttenuationRange2() const { return m_attenuationRange2; }
    void setColor(const math::Vec3& v) { m_color = v; }
    math::Vec3 getColor() const { return m_color; }
    void setSpecColor(const math::Vec3& v) { m_specColor = v; }
    math::Vec3 getSpecColor() const { return m_specColor; }
    void setHDRIntensity(float v) { m_HDRIntensity = v; }
    float getHDRIntensity() const { return m_HDRIntensity; }
    void setConeAngle1(float v);
    float getConeAngle1() const { return m_coneAngle1; }
    void setConeAngle2(float v);
    float getConeAngle2() const { return m_coneAngle2; }
    // An empty name or the current one changes nothing.
    void setProjectorTexture(const std::string& name);
    const std::string& getProjectorTexture() const { return m_projectorTexture; }
    void setProjectorFov(float v) { m_projectorFov = v; }
    float getProjectorFov() const { return m_projectorFov; }
    void setProjectorAspect(float v) { m_projectorAspect = v; }
    float getProjectorAspect() const { return m_projectorAspect; }
    void setProjectorNear(float v) { m_projectorNear = v; }
    float getProjectorNear() const { return m_projectorNear; }
    void setProjectorFar(float v) { m_projectorFar = v; }
    float getProjectorFar() const { return m_projectorFar; }
    void setProjectorApplyMask(bool v) { m_projectorApplyMask = v; }
    bool getProjectorApplyMask() const { return m_projectorApplyMask; }
    void setProjectorMask(const math::Vec3& v) { m_projectorMask = v; }
    math::Vec3 getProjectorMask() const { return m_projectorMask; }
    void setFov(float v);
    float getFov() const { return m_fov; }
    void setObjectShadows(bool v) { m_objectShadows = v; }
    bool getObjectShadows() const { return m_objectShadows; }
    void setShadowIntensity(float v) { m_shadowIntensity = v; }
    float getShadowIntensity() const { return m_shadowIntensity; }
    void setSoftness(float v) { m_softness = v; }
    float getSoftness() const { return m_softness; }
    void setIntensity(float v) { m_intensity = v; }
    float getIntensity() const { return m_intensity; }
    math::Vec3 getScale() const { return m_scale; }
    void setScale(const math::Vec3& v) { m_scale = v; }
    // Clamped to 0..1.
    void setFlicker(float v);
    float getFlicker() const { return m_flicker; }
    void setEnabled(bool v) { m_enabled = v; }
    bool getEnabled() const { return m_enabled; }
    // Null until a projector has been obtained. No reference is added for the caller, so one who
    // keeps the pointer needs an addRef of their own.
    ILightProjector* getProjector() const { return m_projector; }
    void setGeometry(const std::string& name) { m_geometry = name; }
    const std::string& getGeometry() const { return m_geometry; }

    bool saveConsoleLines(std::ostream& stream) override;
    std::uint32_t getDefaultFlags() const override { return TFCreateNotInGrid; }

private:
    // Private, so a template cannot be a local variable or be deleted from outside; its life ends
    // from within the class, through the reference count.
    ~LightSourceTemplate() override;

    // A new template already counts one reference, which belongs to whoever created it and has to
    // be given back with release.
    int m_refCount = 1;
    bool m_isDynamic = false;
    bool m_castsStaticShadow = false;
    bool m_selfShadows = false;
    bool m_selfLights = true;
    bool m_supportsPerVertex = true;
    bool m_supportsPerPixel = false;
    bool m_supportsGlow = true;
    bool m_supportsEmitter = true;
    bool m_affectLightmappedObjects = true;
    int m_lightType = LTPoint;
    std::string m_lightTypeName;
    int m_affectingType = 0;
    // Already of unit length, so the direction is normalised even if setDirection is never called.
    math::Vec3 m_direction{0.0f, 0.0f, 1.0f};
    float m_attenuationRange1 = 4.0f;
    float m_attenuationRange2 = 5.0f;
    math::Vec3 m_color{1.0f, 1.0f, 1.0f};
    math::Vec3 m_specColor{1.0f, 1.0f, 1.0f};
    math::Vec3 m_scale{1.0f, 1.0f, 1.0f};
    float m_HDRIntensity = 1.0f;
    float m_coneAngle1 = 20.0f;
    float m_coneAngle2 = 22.5f;
    float m_fov = 8.0f;
    float m_flicker = 0.0f;
    bool m_enabled = true;
    // Because setProjectorTexture ignores an empty name, a texture can be replaced through it but
    // not taken away again.
    std::string m_projectorTexture;
    // This is pi / 3, or 60 degrees in radians.
    float m_projectorFov = 1.0471976f;
    float m_projectorAspect = 1.0f;
    float m_projectorNear = 0.001f;
    float m_projectorFar = 5.0f;
    bool m_projectorApplyMask = false;
    math::Vec3 m_projectorMask{1.0f, 1.0f, 1.0f};
    ILightProjector* m_projector = nullptr;
    bool m_objectShadows = true;
    float m_shadowIntensity = 0.85f;
    float m_softness = 0.0f;
    float m_intensity = 0.7f;
    std::string m_geometry;
};

// The text of a light type index ("Directional" ... "SpotProjector").
const char* lightTypeText(int type);

} // namespace world
