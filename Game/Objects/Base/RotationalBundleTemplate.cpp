/*
 * Builds rotating objects from a template and turns the template's settings back into console
 * lines. createObject first asks whether the object tree may be made at all, then prepares the
 * materials and constructs the object. Saving lets the bundle template write its lines first and
 * then gathers its own in one string, through small helpers that leave out a setting at its
 * neutral value. A saved template therefore shows only what was changed among the settings it
 * writes.
 */
#include "Game/Objects/Base/RotationalBundleTemplate.h"

#include "Game/Objects/Base/RotationalBundle.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cmath>

namespace world {

namespace {

void vectorLine(std::string& text, const char* command, const math::Vec3& v)
{
    // One non-zero component is enough to write all three: 0, 0, 45 gives a line, 0, 0, 0 gives
    // none.
    if (!anyNonZero(v))
        return;
    text += "ObjectTemplate.";
    text += command;
    text += ' ';
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(text, values, 3);
    text += '\n';
}

void inputLine(std::string& text, const char* command, int action)
{
    // Each axis starts with this action, so an axis nobody bound leaves no line.
    if (action == kNoPlayerInput)
        return;
    text += "ObjectTemplate.";
    text += command;
    text += ' ';
    io::appendPlayerInputAction(text, action);
    text += '\n';
}

void flagLine(std::string& text, const char* command, bool value)
{
    if (!value)
        return;
    text += "ObjectTemplate.";
    text += command;
    text += " 1\n";
}

} // namespace

bool anyNonZero(const math::Vec3& v)
{
    // An exact comparison without tolerance: 1e-9 counts as set, and so does NaN.
    return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f;
}

RotationalBundleTemplate::RotationalBundleTemplate() = default;

int RotationalBundleTemplate::getClassId()
{
    return kClassIdRotationalBundleTemplate;
}

void RotationalBundleTemplate::postCreate()
{
    BundleTemplate::postCreate();
    // The "RotationRpm" sound joins the children; its 3D switch and its two
    // fixed settings belong to the sound template kind, which plays nothing
    // on this server.
    createSubTemplate("RotationRpm");
}

IObjectTemplate* RotationalBundleTemplate::castToClass(int classId)
{
    if (classId == kClassIdRotationalBundleTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

IObject* RotationalBundleTemplate::createObject()
{
    // A refused tree ends here with null, before anything is constructed, so callers have to
    // expect null.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new RotationalBundle(this);
}

void RotationalBundleTemplate::setLesserYawAtSpeed(float value)
{
    // Written as a negation so that NaN is refused as well. A refused value leaves the earlier
    // value and its set mark untouched.
    if (!(value > 0.0f))
        return;
    m_lesserYawAtSpeed = value;
    m_lesserYawAtSpeedSet = true;
}

int RotationalBundleTemplate::getInputOfAxis(int axis) const
{
    // Anything but 0 and 1 yields the roll action; there is no range check.
    return axis == 0 ? m_inputToYaw : axis == 1 ? m_inputToPitch : m_inputToRoll;
}

bool RotationalBundleTemplate::saveConsoleLines(std::ostream& stream)
{
    // If the base lines fail, nothing of this class reaches the stream.
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    vectorLine(text, "setMinRotation", m_minRotation);
    vectorLine(text, "setMaxRotation", m_maxRotation);
    vectorLine(text, "setPivotPosition", m_pivotPosition);
    vectorLine(text, "setMaxSpeed", m_maxSpeed);
    vectorLine(text, "setMaxResetSpeed", m_maxResetSpeed);
    vectorLine(text, "setAcceleration", m_acceleration);
    vectorLine(text, "setDeAcceleration", m_deAcceleration);
    vectorLine(text, "setContinousRotationSpeed", m_continousRotationSpeed);
    inputLine(text, "setInputToYaw", m_inputToYaw);
    inputLine(text, "setInputToPitch", m_inputToPitch);
    inputLine(text, "setInputToRoll", m_inputToRoll);
    flagLine(text, "setAutomaticReset", m_automaticReset);
    flagLine(text, "snapToZeroOnNoInput", m_snapToZeroOnNoInput);
    flagLine(text, "setUseDeAcceleration", m_useDeAcceleration);
    flagLine(text, "automaticYawStabilization", m_automaticYawStabilization);
    flagLine(text, "automaticPitchStabilization", m_automaticPitchStabilization);
    if (std::fabs(m_lesserYawAtSpeed) > math::kEpsilon) {
        text += "ObjectTemplate.setLesserYawAtSpeed ";
        io::appendConsoleFloat(text, m_lesserYawAtSpeed);
        text += '\n';
    }
    flagLine(text, "rememberExcessInput", m_rememberExcessInput);
    flagLine(text, "startAutoRotateOnEnter", m_startAutoRotateOnEnter);
    vectorLine(text, "regulateVECTOR", m_regulateVector);
    // Only -1 means unset, so 0 is written like any other value.
    if (m_regulateFromParent != -1) {
        text += "ObjectTemplate.regulateFromParent ";
        io::appendConsoleInt(text, m_regulateFromParent);
        text += '\n';
    }
    vectorLine(text, "offset", m_offset);
    // The neutral factor is 1, so a factor of 0 does get a line.
    if (m_multiply != 1.0f) {
        text += "ObjectTemplate.multiply ";
        io::appendConsoleFloat(text, m_multiply);
        text += '\n';
    }
    flagLine(text, "restoreRotationOnExit", m_restoreRotationOnExit);
    vectorLine(text, "ignoreParentRotation", m_ignoreParentRotation);
    flagLine(text, "ignoreParentRotationAlways", m_ignoreParentRotationAlways);
    flagLine(text, "capMaxSpeed", m_capMaxSpeed);
    vectorLine(text, "surpressPlayerInputVector", m_surpressPlayerInputVector);
    return writeConsoleText(stream, text);
}

} // namespace world
