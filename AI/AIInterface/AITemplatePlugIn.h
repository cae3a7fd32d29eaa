#pragma once
// AI template plug-ins: named, shared blocks of settings of one of five
// kinds (armament, control information, mobile, physical, unit) that AI
// templates reference. Scripts create and fill them through the console
// object AITemplatePlugIn; a few values are filled once from the first world
// object that uses the plug-in (AITemplatePlugInFills.h).

#include "AI/AIInterface/AIEnumerations.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace ai {

class IAIObject;
class IAIObjectComponent;

class AITemplatePlugIn {
public:
    enum Kind : int { Armament = 0, ControlInfo = 1, Mobile = 2, Physical = 3, Unit = 4 };
    static constexpr int kKindCount = 5;

    explicit AITemplatePlugIn(std::string name) : m_name(std::move(name)) {}
    virtual ~AITemplatePlugIn() = default;
    AITemplatePlugIn(const AITemplatePlugIn&) = delete;
    AITemplatePlugIn& operator=(const AITemplatePlugIn&) = delete;

    virtual int getKind() const = 0;
    // Answers false for every kind.
    virtual bool isSpecial() const { return false; }
    // The runtime component of the plug-in's kind for an AI object, which
    // then owns it; null for a kind whose component this build lacks.
    virtual IAIObjectComponent* createComponent(IAIObject* aiObject)
    {
        (void)aiObject;
        return nullptr;
    }

    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

class ArmamentPlugIn final : public AITemplatePlugIn {
public:
    using AITemplatePlugIn::AITemplatePlugIn;
    int getKind() const override { return Armament; }
    IAIObjectComponent* createComponent(IAIObject* aiObject) override;
    void setIsAntiAircraft(int value) { isAntiAircraft = value; }

    int isAntiAircraft = 0;
};

class ControlInfoPlugIn final : public AITemplatePlugIn {
public:
    // The rotation limits start at (-pi, -pi, -pi) and (pi, pi, pi).
    explicit ControlInfoPlugIn(std::string name);
    int getKind() const override { return ControlInfo; }
    IAIObjectComponent* createComponent(IAIObject* aiObject) override;

    std::uint64_t getDriveControls() const { return driveControls; }
    std::uint64_t getAimControls() const { return aimControls; }
    std::uint64_t getLookControls() const { return lookControls; }

    // The ten input settings: each stores the input and adds it to its
    // group's mask.
    void setDriveThrottleControl(io::PlayerInputMap v) { setDrive(driveThrottleControl, v); }
    void setDriveTurnControl(io::PlayerInputMap v) { setDrive(driveTurnControl, v); }
    void setDrivePitchControl(io::PlayerInputMap v) { setDrive(drivePitchControl, v); }
    void setDriveRollControl(io::PlayerInputMap v) { setDrive(driveRollControl, v); }
    void setAimThrottleControl(io::PlayerInputMap v) { setAim(aimThrottleControl, v); }
    void setAimVerticalControl(io::PlayerInputMap v) { setAim(aimVerticalControl, v); }
    void setAimHorizontalControl(io::PlayerInputMap v) { setAim(aimHorizontalControl, v); }
    void setAimRollControl(io::PlayerInputMap v) { setAim(aimRollControl, v); }
    void setLookVerticalControl(io::PlayerInputMap v) { setLook(lookVerticalControl, v); }
    void setLookHorizontalControl(io::PlayerInputMap v) { setLook(lookHorizontalControl, v); }

    // Degrees in, radians stored: the offset without a limit, the two
    // rotation limits clamped to [-pi, pi] (not a number gives -pi).
    void setCameraRelativeDofRotationOffsetDeg(float degrees);
    void setCameraRelativeMinRotationDeg(const math::Vec3& degrees);
    void setCameraRelativeMaxRotationDeg(const math::Vec3& degrees);

    // The bit an input adds to a mask: inputs 0 to 63 their own bit,
    // anything else (PINone) none.
    static std::uint64_t inputBit(int input);

    float proportionalConstant = -7.0f;
    float derivativeConstant = -1.0f;
    float angleSpeedConstant = 1.5f;
    float yawScale = 1.0f;
    io::PlayerInputMap driveThrottleControl = io::PINone;
    io::PlayerInputMap driveTurnControl = io::PINone;
    io::PlayerInputMap drivePitchControl = io::PINone;
    io::PlayerInputMap driveRollControl = io::PINone;
    std::uint64_t driveControls = 0;
    io::PlayerInputMap aimThrottleControl = io::PINone;
    io::PlayerInputMap aimVerticalControl = io::PINone;
    io::PlayerInputMap aimHorizontalControl = io::PINone;
    io::PlayerInputMap aimRollControl = io::PINone;
    std::uint64_t aimControls = 0;
    io::PlayerInputMap lookVerticalControl = io::PINone;
    io::PlayerInputMap lookHorizontalControl = io::PINone;
    std::uint64_t lookControls = 0;
    float maxClimbAngle = 0.0f;
    float maxRollAngle = 0.0f;
    float cameraRelativeDofRotationOffset = 0.0f;
    math::Vec3 cameraRelativeMinRotation;
    math::Vec3 cameraRelativeMaxRotation;
    math::Mat4 lookTransformA; // identity
    math::Mat4 lookTransformB;
    bool filledFromObject = false;
    bool limitsSetExplicitly = false;
    bool isFloating = false;

private:
    void setDrive(io::PlayerInputMap& field, io::PlayerInputMap v)
    {
        field = v;
        driveControls |= inputBit(v);
    }
    void setAim(io::PlayerInputMap& field, io::PlayerInputMap v)
    {
        field = v;
        aimControls |= inputBit(v);
    }
    void setLook(io::PlayerInputMap& field, io::PlayerInputMap v)
    {
        field = v;
        lookControls |= inputBit(v);
    }
};

class MobilePlugIn final : public AITemplatePlugIn {
public:
    using AITemplatePlugIn::AITemplatePlugIn;
    int getKind() const override { return Mobile; }
    IAIObjectComponent* createComponent(IAIObject* aiObject) override;

    // The path-finding map number of the name, through the AI library's
    // path-finding courier; without one (the AI runs without path finding)
    // nothing changes. The templates load before the level's script makes
    // its maps, so a name no map has yet is kept and looked up again when
    // the number is read.
    void setPathfindingMap(const std::string& mapName);
    // vehicleNumber, after looking up a kept map name that a map now has.
    int getVehicleNumber();
    void setSoundSphereRadius(float a, float b)
    {
        soundSphereRadiusA = a;
        soundSphereRadiusB = b;
    }
    void setHearingProbability(float a, float b)
    {
        hearingProbabilityA = a;
        hearingProbabilityB = b;
    }

    int vehicleNumber = -1;
    // The map name setPathfindingMap could not resolve yet; empty when none.
    std::string pendingPathfindingMap;
    float maxSpeed = 0.0f;
    float spaceNeededTweak = 1.3f;
    float speedAtZeroSpace = 3.0f;
    float backingSpeed = 7.0f;
    float brakeDistance = 11.0f;
    float maxBrakePercentage = 0.8f;
    float lookAheadTime = 1.0f;
    float minSpeedForLookAhead = 1.0f;
    float minAngleDiffForSlowDown = 0.2f;
    float angleSlowDownScale = 1.8f;
    float maxAngleDiffSlowDown = 0.7f;
    float soundSphereRadiusB = 30.0f;
    float soundSphereRadiusA = 0.0f;
    float hearingProbabilityB = 0.1f;
    float hearingProbabilityA = 0.01f;
    float mobileTuning = 2.0f;
};

class PhysicalPlugIn final : public AITemplatePlugIn {
public:
    using AITemplatePlugIn::AITemplatePlugIn;
    int getKind() const override { return Physical; }
    IAIObjectComponent* createComponent(IAIObject* aiObject) override;
    void setStrType(CombatStrengthArgument type) { strengthType = type.type; }

    float armorValue = 0.0f;
    float physicalMass = 0.0f;
    float physicalValue3 = 0.0f;
    float physicalValue4 = 0.0f;
    int strengthType = CSTInfantry;
    bool filledFromObject = false;
    bool templateFlag = false;
};

// A strength table of at most N entries, as many as the AI settings count.
template <class T, int N>
struct StrengthTable {
    explicit StrengthTable(int entries) : count(entries < 0 ? 0 : (entries > N ? N : entries)) {}
    std::size_t size() const { return static_cast<std::size_t>(count); }
    T& operator[](std::size_t i) { return values[i]; }
    const T& operator[](std::size_t i) const { return values[i]; }
    T* begin() { return values; }
    T* end() { return values + count; }

    T values[N] = {};
    int count;
};

class UnitPlugIn final : public AITemplatePlugIn {
public:
    // Sizes the strength tables from the AI settings' counts (8 and 2 when
    // no settings are registered; never more than those).
    explicit UnitPlugIn(std::string name);
    int getKind() const override { return Unit; }
    IAIObjectComponent* createComponent(IAIObject* aiObject) override;

    float getCullDistance() const { return cullDistance; }
    // Stores the distance and its square.
    void setCullDistance(float distance)
    {
        cullDistance = distance;
        cullDistanceSquared = distance * distance;
    }
    // The AI settings' name of the equipment type; "" outside their table
    // or without settings.
    std::string getEquipmentTypeName() const;
    // The AI settings' id of the name (-1 when they know none).
    void setEquipmentTypeName(const std::string& name);
    // Positions outside the tables are refused with an error line and
    // write nothing.
    void setBattleStrength(int index, float value);
    void setStrategicStrength(int index, int value);

    int strategicStrengthSum = -1;
    StrengthTable<float, CSTNumberOfTypes> battleStrength;
    StrengthTable<int, 2> strategicStrength;
    int equipmentType = 777;
    bool filledFromObject = false;
    bool useNoPathfindingToGetToObject = false;
    bool hasExposedSoldier = false;
    float cullDistance = 1000.0f;
    float cullDistanceSquared = 1000000.0f;
    io::PlayerInputMap selectKey = io::PIPositionSelect1;
};

} // namespace ai
