/*
 * Builds Camera objects from a set of plain settings, answers which view modes those settings
 * allow, and writes the settings back as console script. The save collects its lines in one string
 * through the small helpers at the top and hands that string to the stream in a single call at the
 * end. The lines carry no template name, so the base class lines come first, and a failure there
 * stops the save before any camera line is written. Many settings are written only when they
 * differ from their default, so the defaults in the class and the tests here have to change
 * together.
 */
#include "Game/Objects/Base/CameraTemplate.h"

#include "Game/Objects/Base/Camera.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cmath>

namespace world {

namespace {

// Leaves the line open after the space; the caller adds the value and the newline. For CameraId it
// appends "ObjectTemplate.CameraId " and intLine completes it.
void begin(std::string& text, const char* command)
{
    text += "ObjectTemplate.";
    text += command;
    text += ' ';
}

void floatLine(std::string& text, const char* command, float value)
{
    begin(text, command);
    io::appendConsoleFloat(text, value);
    text += '\n';
}

void intLine(std::string& text, const char* command, int value)
{
    begin(text, command);
    io::appendConsoleInt(text, value);
    text += '\n';
}

void boolLine(std::string& text, const char* command, bool value)
{
    begin(text, command);
    text += value ? "1\n" : "0\n";
}

void vectorLine(std::string& text, const char* command, const math::Vec3& v)
{
    begin(text, command);
    // appendConsoleFloats takes a pointer and a count, so the components are copied into an array
    // in x, y, z order.
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(text, values, 3);
    text += '\n';
}

} // namespace

CameraTemplate::CameraTemplate() = default;

int CameraTemplate::getClassId()
{
    return kClassIdCameraTemplate;
}

IObjectTemplate* CameraTemplate::castToClass(int classId)
{
    // Only the own id is answered here. Other ids go up the class chain, so the template can also
    // be asked for as one of its base kinds.
    if (classId == kClassIdCameraTemplate)
        return this;
    return RotationalBundleTemplate::castToClass(classId);
}

IObject* CameraTemplate::createObject()
{
    // A refusal by admitTree gives null, so callers must check the result. Materials are prepared
    // only after admission and before the Camera is constructed.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Camera(this);
}

// The first-person and inside modes share one flag, and an unknown mode counts as not offered.
// With the default flags CVMChase gives true and CVMNose gives false.
bool CameraTemplate::offersViewMode(int mode) const
{
    switch (mode) {
    case CVMFirstPerson:
    case CVMInside:
        return m_CVMInside;
    case CVMNose:
        return m_CVMNose;
    case CVMChase:
        return m_CVMChase;
    case CVMFrontChase:
        return m_CVMFrontChase;
    case CVMFlyBy:
        return m_CVMFlyBy;
    case CVMTrace:
        return m_CVMTrace;
    case CVMExternTrace:
        return m_CVMExternTrace;
    default:
        return false;
    }
}

bool CameraTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!RotationalBundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Flags that default to false are written only as 1 and flags that default to true only as 0,
    // so an untouched template adds none of these lines.
    if (m_hasTarget)
        text += "ObjectTemplate.setHasTarget 1\n";
    if (m_toggleMouseLook)
        text += "ObjectTemplate.toggleMouseLook 1\n";
    if (m_cameraId != 0)
        intLine(text, "CameraId", m_cameraId);
    if (!m_CVMInside)
        text += "ObjectTemplate.CVMInside 0\n";
    if (!m_CVMChase)
        text += "ObjectTemplate.CVMChase 0\n";
    if (!m_CVMFrontChase)
        text += "ObjectTemplate.CVMFrontChase 0\n";
    if (!m_CVMFlyBy)
        text += "ObjectTemplate.CVMFlyBy 0\n";
    if (m_CVMTrace)
        text += "ObjectTemplate.CVMTrace 1\n";
    if (m_CVMExternTrace)
        text += "ObjectTemplate.CVMExternTrace 1\n";
    if (m_CVMNose)
        text += "ObjectTemplate.CVMNose 1\n";
    // The exact comparison holds because the default is the same float literal, 0.1f; an untouched
    // value matches it bit for bit.
    if (m_cameraShakeSensitivity != 0.1f)
        floatLine(text, "cameraShakeSensitivity", m_cameraShakeSensitivity);
    // The start speed decides for both speeds, so they are written as a pair or not at all.
    if (m_cameraShakeStartSpeed != 0.0f) {
        floatLine(text, "cameraShakeStartSpeed", m_cameraShakeStartSpeed);
        floatLine(text, "cameraShakeMaxSpeed", m_cameraShakeMaxSpeed);
    }
    // A bounce length of zero leaves out the whole bounce group. Within the group only the
    // sensitivity has a default test of its own.
    if (m_bounceLength != 0.0f) {
        floatLine(text, "bounceLength", m_bounceLength);
        if (m_bounceSensitivity != 1.0f)
            floatLine(text, "bounceSensitivity", m_bounceSensitivity);
        floatLine(text, "bounceStrength", m_bounceStrength);
        floatLine(text, "bounceDamping", m_bounceDamping);
    }
    // Each component is tested on its own against a small tolerance: a position of (0, 0.00005, 0)
    // counts as zero and is not written.
    if (std::fabs(m_nosePos.x) > 0.0001f || std::fabs(m_nosePos.y) > 0.0001f || std::fabs(m_nosePos.z) > 0.0001f)
        vectorLine(text, "nosePos", m_nosePos);
    if (m_followStiffness != 1.0f)
        floatLine(text, "followStiffness", m_followStiffness);
    // The default is -1, not 0, so a chase distance of 0 is a real setting and is written.
    if (m_chaseDistance != -1.0f)
        floatLine(text, "chaseDistance", m_chaseDistance);
    if (m_chaseAngle != 0.3f)
        floatLine(text, "chaseAngle", m_chaseAngle);
    if (m_chaseOffset.length() > 0.0f)
        vectorLine(text, "chaseOffset", m_chaseOffset);
    if (m_chaseParentIndex != -1)
        intLine(text, "chaseParentIndex", m_chaseParentIndex);
    // From here to takeOverInput the lines are written unconditionally, so even an untouched
    // template states its fields of view and inside lighting.
    floatLine(text, "worldFOV", m_worldFOV);
    floatLine(text, "insideFOV", m_insideFOV);
    boolLine(text, "allowInsideDynamicLights", m_allowInsideDynamicLights);
    boolLine(text, "allowInsideStaticSun", m_allowInsideStaticSun);
    vectorLine(text, "insideStaticSunDirection", m_insideStaticSunDirection);
    vectorLine(text, "insideStaticSunColor", m_insideStaticSunColor);
    vectorLine(text, "insideStaticSunDamageColor", m_insideStaticSunDamageColor);
    floatLine(text, "insideDamageFrequency", m_insideDamageFrequency);
    floatLine(text, "insideDamageThreshold", m_insideDamageThreshold);
    vectorLine(text, "insideStaticSunAmbientColor", m_insideStaticSunAmbientColor);
    boolLine(text, "takeOverInput", m_takeOverInput);
    if (m_insideViewInterpolate != 1.0f)
        floatLine(text, "insideViewInterpolate", m_insideViewInterpolate);
    if (m_cockpitLod != -1)
        intLine(text, "cockpitLod", m_cockpitLod);
    if (m_cockpitSubGeom != -1)
        intLine(text, "cockpitSubGeom", m_cockpitSubGeom);
    if (m_colorTransform != math::Vec3(1.0f, 1.0f, 1.0f))
        vectorLine(text, "colorTransform", m_colorTransform);
    if (m_saturation != 1.0f)
        floatLine(text, "saturation", m_saturation);
    if (m_useColorTransform)
        text += "ObjectTemplate.useColorTransform 1\n";
    return writeConsoleText(stream, text);
}

} // namespace world
