/*
 * Builds and edits the settings of a force part and writes them back as console script text.
 * Setters store values on the template, and those for regulator gains also raise a shared changed
 * flag, through which a running part learns that it must take the gains over. Saving runs the base
 * class first, then gathers this class's lines in one string and hands it to the stream in a
 * single call. Settings still at their defaults are mostly left out, so the tests in the save must
 * agree with the initialisers in the header.
 */
#include "Game/Objects/Vehicle/ForceObjectTemplate.h"

#include "Game/Objects/Vehicle/ForceObjectRuntime.h"
#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

void forceObjectLine(std::string& text, const char* name, const std::string& value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    text += value;
    text += '\n';
}

// "x/y" when the two values together lie farther than the epsilon from 0.
void forceObjectPairLine(std::string& text, const char* name, const math::Vec2& value)
{
    // The absolute values are summed so that opposite signs cannot cancel: (2, -2) gives 4 and is
    // written, not 0.
    if (std::fabs(value.x) + std::fabs(value.y) <= math::kEpsilon)
        return;
    std::string numbers;
    const float values[2] = {value.x, value.y};
    io::appendConsoleFloats(numbers, values, 2);
    forceObjectLine(text, name, numbers);
}

// Tests each component alone, unlike the pair test above: components of 0.6 epsilon each count as
// zero here, while a pair of them sums to 1.2 epsilon and is written.
bool forceObjectVec3OutsideZero(const math::Vec3& v)
{
    return std::fabs(v.x) > math::kEpsilon || std::fabs(v.y) > math::kEpsilon || std::fabs(v.z) > math::kEpsilon;
}

} // namespace

world::IObjectTemplate* ForceObjectTemplate::castToClass(int classId)
{
    // Only this class's own id is answered here; any other id goes up to the base class.
    if (classId == kClassIdForceObjectTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

world::IObject* ForceObjectTemplate::createObject()
{
    prepareMaterials();
    // The runtime class has several bases, so the cast fixes the path to the returned interface
    // through SimpleObject.
    return static_cast<world::SimpleObject*>(new ForceObjectRuntime(this));
}

void ForceObjectTemplate::setInput(int action)
{
    // The upper bound is itself the "no input" mark, so 100 becomes 64 and means none, whereas -1
    // becomes 0, which is saved as an action.
    m_input = std::clamp(action, 0, kNoInput);
}

void ForceObjectTemplate::setRegulatePitch(const math::Vec2& value)
{
    m_regulatePitch = value;
    // Raised even when the new gains equal the old ones, as no comparison is made.
    m_regulationChanged = true;
}

void ForceObjectTemplate::setRegulateRoll(const math::Vec2& value)
{
    m_regulateRoll = value;
    m_regulationChanged = true;
}

void ForceObjectTemplate::setRegulatePosX(const math::Vec2& value)
{
    m_regulatePos[0] = value;
    m_regulationChanged = true;
}

void ForceObjectTemplate::setRegulatePosY(const math::Vec2& value)
{
    m_regulatePos[1] = value;
    m_regulationChanged = true;
}

void ForceObjectTemplate::setRegulatePosZ(const math::Vec2& value)
{
    m_regulatePos[2] = value;
    m_regulationChanged = true;
}

math::Vec2 ForceObjectTemplate::getRegulation(int axis)
{
    return axis >= 0 && axis < 3 ? m_regulatePos[axis] : math::Vec2();
}

bool ForceObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    // A failure in the base class ends the save before any line of this class is written.
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (m_input != kNoInput) {
        std::string name;
        io::appendPlayerInputAction(name, m_input);
        forceObjectLine(text, "input", name);
    }
    partValueLineUnless(text, "force", m_force, 0.0f);
    if (forceObjectVec3OutsideZero(m_rotationalForce))
        partVec3Line(text, "rotationalForce", m_rotationalForce);
    // Written whenever it is not 0, so a save keeps it.
    partValueLineUnless(text, "constantForce", m_constantForce, 0.0f);
    partFlagLine(text, "isCounterForce", m_isCounterForce);
    partFlagLine(text, "useAbsoluteDirection", m_useAbsoluteDirection);
    partValueLineUnless(text, "startDelay", m_startDelay, 0.0f);
    partFlagLine(text, "onlyWhenOccupied", m_onlyWhenOccupied);
    forceObjectPairLine(text, "regulatePitch", m_regulatePitch);
    forceObjectPairLine(text, "regulateRoll", m_regulateRoll);
    forceObjectPairLine(text, "regulatePosX", m_regulatePos[0]);
    forceObjectPairLine(text, "regulatePosY", m_regulatePos[1]);
    forceObjectPairLine(text, "regulatePosZ", m_regulatePos[2]);
    if (forceObjectVec3OutsideZero(m_targetPosition))
        partVec3Line(text, "targetPosition", m_targetPosition);
    partFlagLine(text, "enableOnStartMessage", m_enableOnStartMessage);
    partFlagLine(text, "destroyWhenTargetLost", m_destroyWhenTargetLost);
    partFlagLine(text, "keepUp", m_keepUp);
    if (m_relativeYCollisionGroupInverse != 0) {
        std::string number;
        io::appendConsoleU32(number, m_relativeYCollisionGroupInverse);
        forceObjectLine(text, "relativeYCollisionGroupInverse", number);
    }
    // The 0.5 repeats the member's initialiser; if one changes, the other must follow, or a
    // skipped line would load as a different value.
    partValueLineUnless(text, "regulationTolerance", m_regulationTolerance, 0.5f);
    partValueLineUnless(text, "positionToleranceXZ", m_positionToleranceXZ, 0.0f);
    partValueLineUnless(text, "warningDistance", m_warningDistance, 0.0f);
    partValueLineUnless(text, "destroyDistance", m_destroyDistance, 0.0f);
    partFlagLine(text, "stopRegulateWhenUnoccupied", m_stopRegulateWhenUnoccupied);
    return world::writeConsoleText(stream, text);
}

ForceObjectTemplate* activeForceObjectTemplate()
{
    // The static cast checks nothing at run time and relies on the class id passed to the lookup;
    // a null result stays null.
    return static_cast<ForceObjectTemplate*>(world::getActiveTemplate(kClassIdForceObjectTemplate));
}

} // namespace game
