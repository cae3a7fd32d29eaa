/*
 * Builds the console commands that read and write the active rotational bundle, camera, entry
 * point, free camera or overhead camera template. The two add functions first run the
 * registrations they depend on, then append the properties to the given list. Plain members go to
 * the builder as member pointers, together with a function that finds the active template. Members
 * whose console form differs from their stored form pass through the getter and setter templates
 * here, which look the template up on each call and read a neutral value, or write nothing, when
 * another kind is active.
 */
#include "Game/Objects/Base/ViewTemplateProperties.h"

#include "Game/Objects/Base/Camera.h"
#include "Game/Objects/Base/CameraTemplate.h"
#include "Game/Objects/Base/EntryPoint.h"
#include "Game/Objects/Base/FreeCamera.h"
#include "Game/Objects/Base/OverheadCamera.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Base/RotationalBundleTemplate.h"
#include "Game/Objects/Base/TemplateProperties.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputConsoleTypes.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/ObjectUtils.h"

#include <charconv>

namespace world {

namespace {

using RBT = RotationalBundleTemplate;

// The static_cast makes no check of its own, so the class id asked for has to belong to the type
// cast to. The same pairing holds in the four lookups below.
RBT* activeRotational()
{
    return static_cast<RBT*>(getActiveTemplate(kClassIdRotationalBundleTemplate));
}

CameraTemplate* activeCamera()
{
    return static_cast<CameraTemplate*>(getActiveTemplate(kClassIdCameraTemplate));
}

// Has no matching predicate, unlike the rotational bundle and the camera: its command is made
// through b.on, which is given the lookup itself.
EntryPointTemplate* activeEntryPoint()
{
    return static_cast<EntryPointTemplate*>(getActiveTemplate(kClassIdEntryPointTemplate));
}

FreeCameraTemplate* activeFreeCamera()
{
    return static_cast<FreeCameraTemplate*>(getActiveTemplate(kClassIdFreeCameraTemplate));
}

OverheadCameraTemplate* activeOverheadCamera()
{
    return static_cast<OverheadCameraTemplate*>(getActiveTemplate(kClassIdOverheadCameraTemplate));
}

// For commands whose getter and setter are free functions. Such functions carry no link to a
// template, so the builder has to be told separately when they apply.
bool hasRotational()
{
    return activeRotational() != nullptr;
}

bool hasCamera()
{
    return activeCamera() != nullptr;
}

// Math::Vec3 properties over a vector member of the rotational bundle.
template <math::Vec3 RBT::*M>
ConsoleMathVec3 getMathVec3()
{
    // Looked up afresh on each call, because the active template can change between two commands.
    // Without one the getter reads as (0, 0, 0), the defaults of ConsoleMathVec3.
    RBT* t = activeRotational();
    if (!t)
        return {};
    const math::Vec3& v = t->*M;
    return {v.x, v.y, v.z};
}

// Replaces all three components together; there is no way to set one and keep the others.
template <math::Vec3 RBT::*M>
void setMathVec3(ConsoleMathVec3 v)
{
    if (RBT* t = activeRotational())
        t->*M = math::Vec3(v.x, v.y, v.z);
}

// Input-action properties over an int member.
template <int RBT::*M>
io::PlayerInputMap getInput()
{
    RBT* t = activeRotational();
    // The member is a plain int, hence the cast back to the type the console knows. Without a
    // template the result is kNoPlayerInput.
    return static_cast<io::PlayerInputMap>(t ? t->*M : kNoPlayerInput);
}

template <int RBT::*M>
void setInput(io::PlayerInputMap value)
{
    if (RBT* t = activeRotational())
        t->*M = value;
}

// Sway limits: kept in radians, set and read in degrees.
template <float CameraTemplate::*M>
float getDegrees()
{
    CameraTemplate* t = activeCamera();
    return t ? t->*M * math::kRadToDeg : 0.0f;
}

// The inverse of getDegrees: 90 is stored as about 1.5708 and reads back as about 90. Code that
// uses the member directly has to expect radians.
template <float CameraTemplate::*M>
void setDegrees(float value)
{
    if (CameraTemplate* t = activeCamera())
        t->*M = value * math::kDegToRad;
}

// Holds the same data as a vector property, but the separate return type makes the console treat
// it as "Vec3ColorFloatIntensity" instead of "Math::Vec3".
template <math::Vec3 CameraTemplate::*M>
ConsoleColorVec3 getColor()
{
    CameraTemplate* t = activeCamera();
    if (!t)
        return {};
    const math::Vec3& v = t->*M;
    return {v.x, v.y, v.z};
}

template <math::Vec3 CameraTemplate::*M>
void setColor(ConsoleColorVec3 v)
{
    if (CameraTemplate* t = activeCamera())
        t->*M = math::Vec3(v.x, v.y, v.z);
}

// "CameraViewMode": a name or a decimal number.
const char* const kViewModeNames[] = {"CVMFirstPerson", "CVMInside", "CVMNose",  "CVMChase",
                                      "CVMFrontChase",  "CVMFlyBy",  "CVMTrace", "CVMExternTrace"};

// Names are tried first and must match in full, including case. "CVMChase" gives 3, and so does
// "3".
bool parseViewMode(std::string_view word, int& value)
{
    // The position in kViewModeNames is the value itself, so reordering the table changes what
    // each name means. The 8 here and in printViewMode must follow the table's length.
    for (int i = 0; i < 8; ++i) {
        if (word == kViewModeNames[i]) {
            value = i;
            return true;
        }
    }
    int number = 0;
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, number);
    // The number must fill the whole word: "3x" stops before the end and is refused, as is an
    // empty word. The table's range is not tested, so "12" is accepted as 12.
    if (result.ec == std::errc() && result.ptr == end && !word.empty()) {
        value = number;
        return true;
    }
    // The output is overwritten on failure too, so a caller cannot count on its earlier value
    // surviving.
    value = 0;
    return false;
}

// Appends to out without clearing it. A value outside the table is written as digits, which
// parseViewMode turns back into the same number.
void printViewMode(int value, std::string& out)
{
    if (value >= 0 && value < 8)
        out += kViewModeNames[value];
    else
        io::appendConsoleInt(out, value);
}

} // namespace

// Both add functions call this, so it has to bear being run more than once.
void registerViewConsoleTypes()
{
    io::registerInputConsoleTypes();
    // Registration below takes the address of this object, so it needs static storage; a local
    // would be gone after the call.
    static io::ConsoleType viewMode;
    static bool made = false;
    if (!made) {
        made = true;
        static const io::ConsoleEnumInfo info{&parseViewMode, &printViewMode};
        io::makeConsoleEnumType(viewMode, "CameraViewMode", info);
    }
    // Tests the name, not the made flag, so a type already registered under this name is left in
    // place.
    if (!io::findConsoleType(viewMode.name))
        io::registerConsoleType(&viewMode);
    registerEngineTemplateConsoleTypes();
}

void addRotationalBundleCommands(io::ConsoleMethodList& list)
{
    registerViewConsoleTypes();
    registerRotationalBundleVars();
    io::ConsoleCommandBuilder b(list);
    // Sets the object name and category for the commands that follow, so it has to come before the
    // first property.
    b.object("ObjectTemplate", 2, 7);
    // Getter and setter must name the same member. These members share one type, so a mismatched
    // pair would still compile and would read one member while writing another.
    b.property("minRotation", &getMathVec3<&RBT::m_minRotation>, &setMathVec3<&RBT::m_minRotation>)
        .activeWhen(&hasRotational);
    b.property("maxRotation", &getMathVec3<&RBT::m_maxRotation>, &setMathVec3<&RBT::m_maxRotation>)
        .activeWhen(&hasRotational);
    b.property("PivotPosition", &getMathVec3<&RBT::m_pivotPosition>, &setMathVec3<&RBT::m_pivotPosition>)
        .activeWhen(&hasRotational);
    b.property("maxSpeed", &getMathVec3<&RBT::m_maxSpeed>, &setMathVec3<&RBT::m_maxSpeed>).activeWhen(&hasRotational);
    b.property("maxResetSpeed", &getMathVec3<&RBT::m_maxResetSpeed>, &setMathVec3<&RBT::m_maxResetSpeed>)
        .activeWhen(&hasRotational);
    b.property("acceleration", &getMathVec3<&RBT::m_acceleration>, &setMathVec3<&RBT::m_acceleration>)
        .activeWhen(&hasRotational);
    b.property("deAcceleration", &getMathVec3<&RBT::m_deAcceleration>, &setMathVec3<&RBT::m_deAcceleration>)
        .activeWhen(&hasRotational);
    b.property("continousRotationSpeed", &getMathVec3<&RBT::m_continousRotationSpeed>,
               &setMathVec3<&RBT::m_continousRotationSpeed>)
        .activeWhen(&hasRotational);
    // The range is handed over as text, and setInput does no clamping of its own.
    b.property("inputToYaw", &getInput<&RBT::m_inputToYaw>, &setInput<&RBT::m_inputToYaw>)
        .activeWhen(&hasRotational)
        .reportedRange("0", "64");
    b.property("inputToPitch", &getInput<&RBT::m_inputToPitch>, &setInput<&RBT::m_inputToPitch>)
        .activeWhen(&hasRotational)
        .reportedRange("0", "64");
    b.property("inputToRoll", &getInput<&RBT::m_inputToRoll>, &setInput<&RBT::m_inputToRoll>)
        .activeWhen(&hasRotational)
        .reportedRange("0", "64");
    // Receives the function, not its result, so the template is found when a command runs and not
    // now, when none need be active.
    auto rot = b.on(&activeRotational);
    rot.field("automaticReset", &RBT::m_automaticReset);
    rot.field("snapToZeroOnNoInput", &RBT::m_snapToZeroOnNoInput);
    rot.field("useDeAcceleration", &RBT::m_useDeAcceleration);
    rot.field("rememberExcessInput", &RBT::m_rememberExcessInput);
    rot.field("automaticYawStabilization", &RBT::m_automaticYawStabilization);
    rot.field("automaticPitchStabilization", &RBT::m_automaticPitchStabilization);
    // Bound to a pair of accessor methods instead of a member pointer, so reads and writes go
    // through the template's own code.
    rot.property("lesserYawAtSpeed", &RBT::getLesserYawAtSpeed, &RBT::setLesserYawAtSpeed);
    rot.field("startAutoRotateOnEnter", &RBT::m_startAutoRotateOnEnter);
    rot.field("debugAutoRotate", &RBT::m_debugAutoRotate);
    rot.field("regulateVector", &RBT::m_regulateVector);
    rot.field("regulateFromParent", &RBT::m_regulateFromParent);
    rot.field("regulateFromParentPos", &RBT::m_regulateFromParentPos);
    rot.field("regulateYawFactor", &RBT::m_regulateYawFactor);
    rot.field("regulatePitchFactor", &RBT::m_regulatePitchFactor);
    rot.field("regulateRollFactor", &RBT::m_regulateRollFactor);
    rot.field("offset", &RBT::m_offset);
    rot.field("multiply", &RBT::m_multiply);
    rot.field("restoreRotationOnExit", &RBT::m_restoreRotationOnExit);
    rot.field("ignoreParentRotation", &RBT::m_ignoreParentRotation);
    rot.field("ignoreParentRotationAlways", &RBT::m_ignoreParentRotationAlways);
    rot.field("surpressPlayerInputVector", &RBT::m_surpressPlayerInputVector);
    rot.field("capMaxSpeed", &RBT::m_capMaxSpeed);
}

void addCameraCommands(io::ConsoleMethodList& list)
{
    registerViewConsoleTypes();
    registerCameraVars();
    registerFreeCameraVars();
    registerOverheadCameraVars();
    using C = CameraTemplate;
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 8);
    auto cam = b.on(&activeCamera);
    // The one camera entry bound as a method: a call on the template, with no getter given for
    // reading a value back.
    cam.method("setHasTarget", &C::setHasTarget);
    cam.field("pcoId", &C::m_pcoId);
    cam.field("cameraId", &C::m_cameraId);
    cam.field("CVMInside", &C::m_CVMInside);
    cam.field("CVMNose", &C::m_CVMNose);
    cam.field("CVMChase", &C::m_CVMChase);
    cam.field("CVMFrontChase", &C::m_CVMFrontChase);
    cam.field("CVMFlyBy", &C::m_CVMFlyBy);
    cam.field("CVMTrace", &C::m_CVMTrace);
    cam.field("CVMExternTrace", &C::m_CVMExternTrace);
    cam.field("toggleMouseLook", &C::m_toggleMouseLook);
    cam.field("nosePos", &C::m_nosePos);
    cam.field("followStiffness", &C::m_followStiffness);
    cam.field("chaseDistance", &C::m_chaseDistance);
    cam.field("chaseAngle", &C::m_chaseAngle);
    cam.field("chaseOffset", &C::m_chaseOffset);
    cam.field("chaseParentIndex", &C::m_chaseParentIndex);
    cam.field("cameraSwayRodLength", &C::m_cameraSwayRodLength);
    cam.field("cameraSwaySensitivity", &C::m_cameraSwaySensitivity);
    // The four sway limits go through b instead of cam because they need the conversion between
    // degrees and radians. They therefore need activeWhen, which the cam entries do without.
    b.property("cameraSwayDofMin", &getDegrees<&C::m_cameraSwayDofMin>, &setDegrees<&C::m_cameraSwayDofMin>)
        .activeWhen(&hasCamera);
    b.property("cameraSwayDofMax", &getDegrees<&C::m_cameraSwayDofMax>, &setDegrees<&C::m_cameraSwayDofMax>)
        .activeWhen(&hasCamera);
    b.property("cameraSwayRightMin", &getDegrees<&C::m_cameraSwayRightMin>, &setDegrees<&C::m_cameraSwayRightMin>)
        .activeWhen(&hasCamera);
    b.property("cameraSwayRightMax", &getDegrees<&C::m_cameraSwayRightMax>, &setDegrees<&C::m_cameraSwayRightMax>)
        .activeWhen(&hasCamera);
    cam.field("cameraSwaySpringStrength", &C::m_cameraSwaySpringStrength);
    cam.field("cameraSwaySpringDamping", &C::m_cameraSwaySpringDamping);
    cam.field("cameraShakeSensitivity", &C::m_cameraShakeSensitivity);
    cam.field("cameraShakeStartSpeed", &C::m_cameraShakeStartSpeed);
    cam.field("cameraShakeMaxSpeed", &C::m_cameraShakeMaxSpeed);
    cam.field("bounceLength", &C::m_bounceLength);
    cam.field("bounceSensitivity", &C::m_bounceSensitivity);
    cam.field("bounceStrength", &C::m_bounceStrength);
    cam.field("bounceDamping", &C::m_bounceDamping);
    cam.field("worldFOV", &C::m_worldFOV);
    cam.field("insideFOV", &C::m_insideFOV);
    cam.field("allowInsideDynamicLights", &C::m_allowInsideDynamicLights);
    cam.field("allowInsideStaticSun", &C::m_allowInsideStaticSun);
    cam.field("insideStaticSunDirection", &C::m_insideStaticSunDirection);
    // Binding these three with cam.field would expose them under the member's own vector type;
    // getColor and setColor give them the colour type.
    b.property("insideStaticSunColor", &getColor<&C::m_insideStaticSunColor>, &setColor<&C::m_insideStaticSunColor>)
        .activeWhen(&hasCamera);
    b.property("insideStaticSunDamageColor", &getColor<&C::m_insideStaticSunDamageColor>,
               &setColor<&C::m_insideStaticSunDamageColor>)
        .activeWhen(&hasCamera);
    b.property("insideStaticSunAmbientColor", &getColor<&C::m_insideStaticSunAmbientColor>,
               &setColor<&C::m_insideStaticSunAmbientColor>)
        .activeWhen(&hasCamera);
    cam.field("insideDamageFrequency", &C::m_insideDamageFrequency);
    cam.field("insideDamageThreshold", &C::m_insideDamageThreshold);
    cam.field("takeOverInput", &C::m_takeOverInput);
    cam.field("cockpitLod", &C::m_cockpitLod);
    cam.field("cockpitSubGeom", &C::m_cockpitSubGeom);
    cam.field("insideViewInterpolate", &C::m_insideViewInterpolate);
    cam.field("colorTransform", &C::m_colorTransform);
    cam.field("saturation", &C::m_saturation);
    cam.field("useColorTransform", &C::m_useColorTransform);

    b.on(&activeEntryPoint).field("entryRadius", &EntryPointTemplate::m_entryRadius);

    // worldFOV and insideFOV repeat command names used for the camera above. Which entry applies
    // depends on the kind of the active template.
    auto free = b.on(&activeFreeCamera);
    free.field("worldFOV", &FreeCameraTemplate::m_worldFOV);
    free.field("insideFOV", &FreeCameraTemplate::m_insideFOV);
    auto overhead = b.on(&activeOverheadCamera);
    overhead.field("fOV", &OverheadCameraTemplate::m_fOV);
    overhead.field("speed", &OverheadCameraTemplate::m_speed);
    overhead.field("height", &OverheadCameraTemplate::m_height);
}

} // namespace world
