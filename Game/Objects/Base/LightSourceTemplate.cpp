/*
 * Holds the settings of a light source, creates light objects from them and writes them out as
 * console lines. The setters limit or normalise values on entry, so the objects and
 * saveConsoleLines read values already in range at the upper end. Choosing the light type also
 * creates or drops the projector, which the template owns and which receives the texture name. The
 * type and the texture may be set in either order.
 */
#include "Game/Objects/Base/LightSourceTemplate.h"

#include "Core/ClassManager.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Base/LightSourceObject.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace world {

namespace {

// The position in this table is the stored type number, so the order must agree with the light
// type constants, and the 4 in lightTypeText and setLightType with its length.
const char* const kLightTypeTexts[] = {"Directional", "Point", "Spot", "SpotProjector"};

void appendVec3(std::string& out, const math::Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(out, values, 3);
}

} // namespace

const char* lightTypeText(int type)
{
    return type >= 0 && type < 4 ? kLightTypeTexts[type] : "";
}

LightSourceTemplate::LightSourceTemplate()
{
    // Adds to the flags the base constructor left. During construction a virtual call does not
    // reach an override in a derived class, so such a class would have to add its own defaults.
    m_flags |= getDefaultFlags();
}

LightSourceTemplate::~LightSourceTemplate()
{
    if (m_projector)
        m_projector->release();
}

int LightSourceTemplate::addRef()
{
    return ++m_refCount;
}

int LightSourceTemplate::getRefCount()
{
    return m_refCount;
}

int LightSourceTemplate::release()
{
    // Kept in a local because the member cannot be read after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* LightSourceTemplate::queryInterface(int interfaceId)
{
    return ObjectTemplate::queryInterface(interfaceId);
}

int LightSourceTemplate::getClassId()
{
    return kClassIdLightSourceTemplate;
}

// The stream is left untouched in both directions; the settings are written as text by
// saveConsoleLines instead.
bool LightSourceTemplate::write(io::IStream&)
{
    return false;
}

bool LightSourceTemplate::read(io::IStream&)
{
    return false;
}

IObjectTemplate* LightSourceTemplate::castToClass(int classId)
{
    // Also answers the base template's id, so code that asks for a general object template accepts
    // this one.
    return classId == kClassIdLightSourceTemplate || classId == kClassIdObjectTemplate ? this : nullptr;
}

IObject* LightSourceTemplate::createObject()
{
    return new LightSourceObject(this);
}

// Matches the name without regard to case; an unknown name changes nothing, so the earlier type
// and projector stay. The given spelling is kept in m_lightTypeName, but saving uses the table:
// "spot" is written back as "Spot".
void LightSourceTemplate::setLightType(const std::string& name)
{
    for (int i = 0; i < 4; ++i) {
        if (!core::equalsNoCase(name, kLightTypeTexts[i]))
            continue;
        m_lightType = i;
        m_lightTypeName = name;
        // The old projector goes on each successful match, even when the same type is set again,
        // so a reference is never overwritten without being released.
        if (m_projector) {
            m_projector->release();
            m_projector = nullptr;
        }
        if (i == LTSpotProjector && core::g_classManager) {
            m_projector = static_cast<ILightProjector*>(
                core::g_classManager->createObject(kClassIdLightProjector, kIdLightProjector));
            // Passes on a texture name that was set before the projector existed. Without a class
            // manager or a created projector the type is still stored and m_projector stays null.
            if (m_projector)
                m_projector->setTexture(m_projectorTexture);
        }
        return;
    }
}

void LightSourceTemplate::setDirection(const math::Vec3& v)
{
    m_direction = v;
    m_direction.normalize();
}

void LightSourceTemplate::setAttenuationRange1(float v)
{
    // Only the upper end is limited, here as in the cone angle and fov setters; a negative value
    // is stored as given.
    m_attenuationRange1 = std::min(v, kMaxAttenuationRange);
}

void LightSourceTemplate::setAttenuationRange2(float v)
{
    m_attenuationRange2 = std::min(v, kMaxAttenuationRange);
}

void LightSourceTemplate::setConeAngle1(float v)
{
    m_coneAngle1 = std::min(v, kMaxLightAngle);
}

void LightSourceTemplate::setConeAngle2(float v)
{
    m_coneAngle2 = std::min(v, kMaxLightAngle);
}

void LightSourceTemplate::setFov(float v)
{
    m_fov = std::min(v, kMaxLightAngle);
}

// Keeps flicker within 0..1, so the factor from lightFlickerFactor cannot fall below zero: 1.5 is
// stored as 1, which lets the range drop to 0 at the lowest draw.
void LightSourceTemplate::setFlicker(float v)
{
    // A value that is not a number counts as no flicker.
    m_flicker = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

void LightSourceTemplate::setProjectorTexture(const std::string& name)
{
    // An empty name is ignored, so a texture once set can be replaced but not cleared.
    if (name.empty() || name == m_projectorTexture)
        return;
    m_projectorTexture = name;
    // Without a projector the name is only remembered; setLightType hands it over when it creates
    // one.
    if (m_projector)
        m_projector->setTexture(name);
}

bool LightSourceTemplate::saveConsoleLines(std::ostream& stream)
{
    // The base settings come first, and a failure there ends the save before any line of this
    // class is written.
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Writes only the start of a line, up to the space; the caller must add the value and the line
    // break. The helpers below all append to the same text.
    auto line = [&text](const char* name) {
        text += "ObjectTemplate.";
        text += name;
        text += ' ';
    };
    auto boolLine = [&](const char* name, bool value) {
        line(name);
        text += value ? "1\n" : "0\n";
    };
    auto floatLine = [&](const char* name, float value) {
        line(name);
        io::appendConsoleFloat(text, value);
        text += '\n';
    };
    auto vecLine = [&](const char* name, const math::Vec3& value) {
        line(name);
        appendVec3(text, value);
        text += '\n';
    };
    line("lightType");
    text += lightTypeText(m_lightType);
    text += '\n';
    boolLine("isDynamic", m_isDynamic);
    boolLine("castsStaticShadow", m_castsStaticShadow);
    boolLine("castsDynamicShadow", getCastsDynamicShadow());
    boolLine("selfLights", m_selfLights);
    boolLine("selfShadows", m_selfShadows);
    boolLine("supportsPerVertex", m_supportsPerVertex);
    boolLine("supportsPerPixel", m_supportsPerPixel);
    boolLine("supportsGlow", m_supportsGlow);
    boolLine("supportsEmitter", m_supportsEmitter);
    boolLine("affectLightmappedObjects", m_affectLightmappedObjects);
    line("affectingType");
    io::appendConsoleInt(text, m_affectingType);
    text += '\n';
    floatLine("attenuationRange1", m_attenuationRange1);
    floatLine("attenuationRange2", m_attenuationRange2);
    vecLine("color", m_color);
    vecLine("speccolor", m_specColor);
    floatLine("HDRIntensity", m_HDRIntensity);
    floatLine("coneAngle1", m_coneAngle1);
    floatLine("coneAngle2", m_coneAngle2);
    line("projectorTexture");
    text += m_projectorTexture;
    text += '\n';
    floatLine("projectorFov", m_projectorFov);
    floatLine("projectorAspect", m_projectorAspect);
    floatLine("projectorNear", m_projectorNear);
    floatLine("projectorFar", m_projectorFar);
    boolLine("enabled", m_enabled);
    floatLine("fov", m_fov);
    boolLine("objectShadows", m_objectShadows);
    floatLine("shadowIntensity", m_shadowIntensity);
    floatLine("softness", m_softness);
    floatLine("intensity", m_intensity);
    floatLine("flicker", m_flicker);
    vecLine("scale", m_scale);
    // The lines are collected first and written in one go, so this one result covers the whole
    // block. Values equal to their defaults are written as well.
    return writeConsoleText(stream, text);
}

} // namespace world
