/*
 * Turns the values that scripts give a plug-in into the form it stores: degrees into radians,
 * inputs into mask bits, and map and equipment names into numbers. The names and table sizes are
 * resolved through the settings and path-finding interfaces of AIInterfaceCache, and each use
 * copes with the interface being absent. A map name may be set before its map exists;
 * getVehicleNumber then finishes the lookup later.
 */
#include "AI/AIInterface/AITemplatePlugIn.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/Interface/IAIPathfindingCourier.h"
#include "AI/Interface/IAISettings.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesToRadians = kPi / 180.0f;

// c x pi/180 within [-pi, pi]; not greater than -pi (not a number included)
// gives -pi.
float clampedRadians(float degrees)
{
    const float r = degrees * kDegreesToRadians;
    // The negated test catches not-a-number too, since every comparison with it is false. For
    // example, 270 degrees gives about 4.71 and is cut to pi.
    if (!(r > -kPi))
        return -kPi;
    return r > kPi ? kPi : r;
}

// Calls the given count method on the settings and holds the result within 0 to most: with most 2,
// a count of 5 gives 2. Without settings the answer is most itself.
int settingsCount(int (IAISettings::*count)(), int most)
{
    auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings);
    if (!settings)
        return most;
    return std::clamp((settings->*count)(), 0, most);
}

} // namespace

ControlInfoPlugIn::ControlInfoPlugIn(std::string name)
    : AITemplatePlugIn(std::move(name)), cameraRelativeMinRotation(-kPi, -kPi, -kPi),
      cameraRelativeMaxRotation(kPi, kPi, kPi)
{
}

std::uint64_t ControlInfoPlugIn::inputBit(int input)
{
    // The range test must come first, because shifting by a negative amount or by 64 and more is
    // undefined. The one is 64 bits wide so that inputs above 31 work as well; input 3 gives 8.
    return input >= 0 && input < 64 ? std::uint64_t{1} << input : 0;
}

void ControlInfoPlugIn::setCameraRelativeDofRotationOffsetDeg(float degrees)
{
    cameraRelativeDofRotationOffset = degrees * kDegreesToRadians;
}

void ControlInfoPlugIn::setCameraRelativeMinRotationDeg(const math::Vec3& degrees)
{
    // This flag makes fillControlInfoFromObject leave out the part template's limits. One flag
    // serves both limits, so setting only the minimum also keeps the current maximum.
    limitsSetExplicitly = true;
    cameraRelativeMinRotation = math::Vec3(clampedRadians(degrees.x), clampedRadians(degrees.y), clampedRadians(degrees.z));
}

void ControlInfoPlugIn::setCameraRelativeMaxRotationDeg(const math::Vec3& degrees)
{
    limitsSetExplicitly = true;
    cameraRelativeMaxRotation = math::Vec3(clampedRadians(degrees.x), clampedRadians(degrees.y), clampedRadians(degrees.z));
}

void MobilePlugIn::setPathfindingMap(const std::string& mapName)
{
    auto* courier = AIInterfaceCache::get<IAIPathfindingCourier>(AIInterfaceCache::IAIPathfindingCourier);
    if (!courier)
        return;
    // A failed lookup overwrites an earlier valid number as well; the name is kept only in that
    // case, and a successful one drops any name still waiting.
    vehicleNumber = courier->getMapIndex(mapName);
    pendingPathfindingMap = vehicleNumber < 0 ? mapName : std::string();
}

int MobilePlugIn::getVehicleNumber()
{
    // The courier is asked only while a name is waiting, so a resolved number costs no further
    // lookup. A name that still has no map stays for the next call.
    if (vehicleNumber >= 0 || pendingPathfindingMap.empty())
        return vehicleNumber;
    if (auto* courier = AIInterfaceCache::get<IAIPathfindingCourier>(AIInterfaceCache::IAIPathfindingCourier)) {
        const int map = courier->getMapIndex(pendingPathfindingMap);
        if (map >= 0) {
            vehicleNumber = map;
            pendingPathfindingMap.clear();
        }
    }
    return vehicleNumber;
}

// The counts are read once, at construction, so settings registered later do not resize the tables
// of an existing plug-in.
UnitPlugIn::UnitPlugIn(std::string name)
    : AITemplatePlugIn(std::move(name)),
      battleStrength(settingsCount(&IAISettings::getConstantEight, CSTNumberOfTypes)),
      strategicStrength(settingsCount(&IAISettings::getConstantTwo, 2))
{
}

std::string UnitPlugIn::getEquipmentTypeName() const
{
    auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings);
    return settings ? settings->getVehicle(equipmentType) : std::string();
}

void UnitPlugIn::setEquipmentTypeName(const std::string& name)
{
    auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings);
    equipmentType = settings ? settings->getVehicleTypeIndex(name) : -1;
}

void UnitPlugIn::setBattleStrength(int index, float value)
{
    // The negative test precedes the conversion to an unsigned type. A table sized 0 refuses every
    // index, and its message then reads "0 to -1".
    if (index < 0 || static_cast<std::size_t>(index) >= battleStrength.size()) {
        QV_LOG << "Error: AITemplatePlugIn.setBattleStrength: position " << index << " of " << getName()
               << " is outside 0 to " << static_cast<int>(battleStrength.size()) - 1;
        return;
    }
    battleStrength[static_cast<std::size_t>(index)] = value;
}

void UnitPlugIn::setStrategicStrength(int index, int value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= strategicStrength.size()) {
        QV_LOG << "Error: AITemplatePlugIn.setStrategicStrength: position " << index << " of " << getName()
               << " is outside 0 to " << static_cast<int>(strategicStrength.size()) - 1;
        return;
    }
    strategicStrength[static_cast<std::size_t>(index)] = value;
}

} // namespace ai
