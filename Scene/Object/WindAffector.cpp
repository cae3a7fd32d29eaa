/*
 * Computes the wind an emitter gives at a point in the world, from settings kept in a template
 * component. The component stores and saves the settings and makes runtime affectors, each of
 * which holds a reference to it. start ties an affector to its object and registers it with the
 * wind manager, update counts down its blow time, and getWindVector multiplies the direction and
 * strength from computeWind. Expiry, stop and destruction all unregister it.
 */
#include "Scene/Object/WindAffector.h"

#include "Core/Math/Matrix.h"
#include "Core/StringUtils.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IWindManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"

#include <algorithm>

namespace world {

namespace {

// The position in this table is the index that setWindType stores. The loop there and windTypeText
// both use the literal 4, so a new text needs both changed.
const char* const kWindTypeTexts[] = {"Directional", "Point", "RadialDir", "TurbulenceField"};

// a / b limited to 1; a reach of 0 or less (or one that is not a number)
// reaches nothing, so the ratio is 1.
float reachRatio(float a, float b)
{
    if (!(b > 0.0f))
        return 1.0f;
    const float r = a / b;
    // Also false for a ratio that is not a number, which then counts as out of reach.
    return r < 1.0f ? r : 1.0f;
}

void appendVec3(std::string& out, const math::Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(out, values, 3);
}

} // namespace

const char* windTypeText(int index)
{
    return index >= 0 && index < 4 ? kWindTypeTexts[index] : "";
}

// --- the component -----------------------------------------------------------------------

WindAffectorComponent::WindAffectorComponent() = default;
WindAffectorComponent::~WindAffectorComponent() = default;

int WindAffectorComponent::addRef()
{
    return ++m_refCount;
}

int WindAffectorComponent::getRefCount()
{
    return m_refCount;
}

int WindAffectorComponent::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* WindAffectorComponent::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdTemplateComponent ||
        interfaceId == kFamilyIdWindAffector)
        return static_cast<ITemplateComponent*>(this);
    // The saveable is a member object with its own address, so callers must cast the result back
    // to IConsoleSaveable. No reference is added here.
    if (interfaceId == kIdConsoleSaveable)
        return static_cast<IConsoleSaveable*>(&m_consoleSaveable);
    return nullptr;
}

int WindAffectorComponent::getClassId()
{
    return kClassIdWindAffectorComponent;
}

int WindAffectorComponent::getFamilyId()
{
    return kFamilyIdWindAffector;
}

core::IRefCounted* WindAffectorComponent::createRuntimeComponent()
{
    return new WindAffector(this);
}

ITemplateComponent* WindAffectorComponent::castToClass(int classId)
{
    return classId == kClassIdWindAffectorComponent ? this : nullptr;
}

// Case is ignored and an unknown text leaves the type as it was. The text is kept as typed, while
// saving writes the spelling of the table.
void WindAffectorComponent::setWindType(const std::string& text)
{
    for (int i = 0; i < 4; ++i) {
        if (core::equalsNoCase(text, kWindTypeTexts[i])) {
            m_windType = i;
            m_windTypeText = text;
            return;
        }
    }
}

bool WindAffectorComponent::saveConsoleLines(std::ostream& stream)
{
    std::string text = "ObjectTemplate.windType ";
    text += windTypeText(m_windType);
    text += "\nObjectTemplate.windIsDynamic ";
    text += m_windIsDynamic ? '1' : '0';
    text += "\nObjectTemplate.windDirection ";
    appendVec3(text, m_windDirection);
    text += "\nObjectTemplate.windSpeed ";
    io::appendConsoleFloat(text, m_windSpeed);
    text += "\nObjectTemplate.windBlowTime ";
    io::appendConsoleFloat(text, m_windBlowTime);
    text += "\nObjectTemplate.windFalloff ";
    io::appendConsoleFloat(text, m_windFalloff);
    text += "\nObjectTemplate.windRadialFalloff ";
    io::appendConsoleFloat(text, m_windRadialFalloff);
    text += '\n';
    return writeConsoleText(stream, text);
}

// --- the runtime affector ------------------------------------------------------------------

WindAffector::WindAffector(WindAffectorComponent* component) : m_component(component)
{
    m_component->addRef();
}

WindAffector::~WindAffector()
{
    // The manager may be asked again after stop or expiry already unregistered this, so it has to
    // accept an affector it no longer holds.
    if (g_windManager)
        g_windManager->unregisterWindAffector(this);
    m_component->release();
}

void* WindAffector::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdObjectExtension || interfaceId == kClassIdWindAffector)
        return static_cast<IObjectExtension*>(this);
    return nullptr;
}

void WindAffector::start(IObject* object)
{
    m_object = object;
    m_blowTimer = m_component->getWindBlowTime();
    if (g_windManager)
        g_windManager->registerWindAffector(this);
}

void WindAffector::stop()
{
    if (g_windManager)
        g_windManager->unregisterWindAffector(this);
}

// A blow time of 0 or less never runs out here. With 2 and steps of 0.5 the fourth update reaches
// 0, unregisters the affector and makes it inactive.
void WindAffector::update(float dt)
{
    if (!m_active || !(m_blowTimer > 0.0f))
        return;
    m_blowTimer -= dt;
    if (m_blowTimer <= 0.0f) {
        if (g_windManager)
            g_windManager->unregisterWindAffector(this);
        m_active = false;
    }
}

float WindAffector::getFalloff() const
{
    return m_component->getWindFalloff();
}

math::Vec3 WindAffector::getPosition() const
{
    return m_object ? m_object->getAbsolutePosition() : math::Vec3();
}

math::Vec3 WindAffector::turned(const math::Vec3& v) const
{
    math::Vec3 out = v;
    if (m_object)
        m_object->getAbsoluteTransformation().rotateVector(v, out);
    return out;
}

// An inactive affector leaves direction untouched, and a turbulence field writes neither output,
// so callers set both beforehand, as getWindVector does.
void WindAffector::computeWind(const math::Vec3& point, math::Vec3& direction, float& strength) const
{
    if (!m_active) {
        strength = 0.0f;
        return;
    }
    const WindAffectorComponent& c = *m_component;
    const math::Vec3 position = getPosition();
    const float falloff = c.getWindFalloff();
    switch (c.getWindTypeIndex()) {
    case WTDirectional:
    case WTPoint: {
        if (c.getWindTypeIndex() == WTDirectional) {
            direction = turned(c.getWindDirection());
        } else {
            direction = point - position;
            direction.normalize();
        }
        // Squares on both sides: at distance 5 with a falloff of 10 the ratio is 0.25, so 0.75 of
        // the speed remains, not half.
        const float d2 = math::distanceSquared(point, position);
        strength = (1.0f - reachRatio(d2, falloff * falloff)) * c.getWindSpeed();
        break;
    }
    case WTRadialDir: {
        const math::Vec3 axis = turned(c.getWindDirection());
        const math::Vec3 v = point - position;
        // Splits v into its length t along the axis and the rest r across it, which holds for an
        // axis of length 1.
        const float t = math::Vec3::dot(v, axis);
        strength = (1.0f - reachRatio(t, falloff)) * c.getWindSpeed();
        math::Vec3 r = v - axis * t;
        const float r2 = r.lengthSquared();
        const float radial = c.getWindRadialFalloff();
        if (!(r2 < radial * radial)) {
            strength = 0.0f;
            direction = v;
            break;
        }
        // Blends from mostly along the axis to outward: with a radial falloff of 10 and r2 at 25,
        // k is 0.45; from r2 at 80 on it is 1 and the axis drops out.
        const float k = std::min(r2 / (radial * radial) + 0.2f, 1.0f);
        r.normalize();
        direction = r * k + axis * (1.0f - k);
        break;
    }
    default:
        break; // a turbulence field blows nothing here
    }
}

math::Vec3 WindAffector::getWindVector(const math::Vec3& point) const
{
    if (!m_active)
        return math::Vec3();
    math::Vec3 direction;
    float strength = 0.0f;
    computeWind(point, direction, strength);
    return direction * strength;
}

} // namespace world
