#pragma once
// Wind affectors: the template component "WindAffector" that makes the
// objects of a template blow wind near them (a directional blow, a point
// source, a radial jet along an axis, or a turbulence field), and the runtime
// affector each such object carries as an extension, which registers with the
// wind manager while its object runs.

#include "Core/Math/Vector.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

#include <string>

namespace world {

constexpr int kClassIdWindAffectorComponent = 19381293;
constexpr int kFamilyIdWindAffector = 19381223;
constexpr int kClassIdWindAffector = 19381221; // also its extension id
constexpr int kWindAffectorSecondId = 19381290;

enum WindType { WTDirectional = 0, WTPoint = 1, WTRadialDir = 2, WTTurbulenceField = 3 };

// The text of a wind type index ("Directional", "Point", "RadialDir",
// "TurbulenceField"); "" outside 0..3.
const char* windTypeText(int index);

class WindAffectorComponent final : public ITemplateComponent {
public:
    WindAffectorComponent();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    // Answers 1, 50379 and 19381223; 923378943 gives its console-save part.
    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    int getFamilyId() override;
    // A new runtime affector (active, without object).
    core::IRefCounted* createRuntimeComponent() override;
    void attachToObject(IObject*) override {}
    void detachFromObject(IObject*) override {}
    void setOwnerTemplate(IObjectTemplate*) override {}
    ITemplateComponent* castToClass(int classId) override;

    // Matches the four type texts without regard to case; keeps the text as
    // given. Unknown text changes nothing.
    void setWindType(const std::string& text);
    const std::string& getWindType() const { return m_windTypeText; }
    int getWindTypeIndex() const { return m_windType; }
    void setWindIsDynamic(bool value) { m_windIsDynamic = value; }
    bool getWindIsDynamic() const { return m_windIsDynamic; }
    void setWindDirection(const math::Vec3& value) { m_windDirection = value; }
    const math::Vec3& getWindDirection() const { return m_windDirection; }
    void setWindSpeed(float value) { m_windSpeed = value; }
    float getWindSpeed() const { return m_windSpeed; }
    void setWindFalloff(float value) { m_windFalloff = value; }
    float getWindFalloff() const { return m_windFalloff; }
    void setWindRadialFalloff(float value) { m_windRadialFalloff = value; }
    float getWindRadialFalloff() const { return m_windRadialFalloff; }
    void setWindBlowTime(float value) { m_windBlowTime = value; }
    float getWindBlowTime() const { return m_windBlowTime; }

    // Every property line, in its order; false when the stream refuses bytes.
    bool saveConsoleLines(std::ostream& stream);

private:
    ~WindAffectorComponent() override;

    int m_refCount = 1;
    bool m_windIsDynamic = true;
    int m_windType = WTDirectional;
    std::string m_windTypeText = "Directional";
    math::Vec3 m_windDirection{0.0f, -1.0f, 0.0f};
    float m_windSpeed = 0.0f;
    float m_windFalloff = 10.0f;
    float m_windRadialFalloff = 1.0f;
    float m_windBlowTime = -1.0f;
    ConsoleSaveableOf<WindAffectorComponent> m_consoleSaveable{*this};
};

// The runtime affector of one object (its extension 19381221).
class WindAffector final : public core::RefCounted<IObjectExtension> {
public:
    explicit WindAffector(WindAffectorComponent* component);

    // Answers 1, 50043 and 19381221.
    void* queryInterface(int interfaceId) override;
    int getClassId() override { return kClassIdWindAffector; }
    // Sets the object and the blow timer and registers with the wind manager.
    void start(IObject* object) override;
    // Unregisters from the wind manager.
    void stop() override;
    void setObject(IObject* object) override { m_object = object; }
    IObject* getObject() const { return m_object; }
    bool needsUpdate() override { return false; }
    int getSecondId() const { return kWindAffectorSecondId; }

    // Counts an active blow timer down; when it runs out the affector
    // unregisters and turns inactive. A blow time of 0 or less never runs out.
    void update(float dt);
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    float getFalloff() const;
    // The object's absolute position (0/0/0 without object).
    math::Vec3 getPosition() const;
    // The wind this affector blows at the point: a direction and a strength.
    // Inactive affectors give strength 0 and leave the direction alone; a
    // turbulence field writes neither.
    void computeWind(const math::Vec3& point, math::Vec3& direction, float& strength) const;
    // direction x strength; zero when inactive.
    math::Vec3 getWindVector(const math::Vec3& point) const;
    float getBlowTimer() const { return m_blowTimer; }

private:
    ~WindAffector() override;
    math::Vec3 turned(const math::Vec3& v) const;

    WindAffectorComponent* m_component;
    IObject* m_object = nullptr;
    bool m_active = true;
    float m_blowTimer = 0.0f;
};

} // namespace world
