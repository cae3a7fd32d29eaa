#pragma once
// The enumerations that game object template properties take as console
// arguments, with their text readers and writers, and the console types the
// game templates module registers for them.
//
// Three reading rules:
// - exact: the whole word, case-sensitively, against each value's name, its
//   spelling without the prefix and (the template kit type) its digit alias;
//   a word that names nothing stores the enumeration's default;
// - exact with a digit (VehicleCategory): as exact, and a one-character
//   number is first printed as a category and read back by that name;
// - loose: names compared without regard to case, a one-character word read
//   as a number and replaced by that value's name; a word that names nothing
//   leaves the value as it was.
// CameraViewMode is read and written by the camera templates' converter.

#include "IO/Console/ConsoleBinding.h"

#include <string>
#include <string_view>

namespace game {

enum class TemplateEnumeration {
    ControlPointType,
    AmmoDisplayType,
    AmmoBarType,
    CrossHairType,
    VehicleCategory,
    VehicleType,
    VehicleTargetType,
    KitType,
    CameraShakeType,
    TargetType,
    RemoteControlledObjectType,
    TargetSystem,
    WeaponEventType,
    WeaponAction,
    TriggerType,
    ReplenishingType,
    RadiusTriggerType,
    CameraViewMode,
};

// Vehicle categories of the player-controlled object templates.
enum VehicleCategory : int {
    VCLand = 0,
    VCSea = 1,
    VCAir = 2,
    VCHelicopter = 3,
    VCNoVehicleCategory = 4,
};

// C++ types of the enumerations that template commands declare by a console
// type name; their values are the table's numbers.
enum class VehicleType : int {};
// The same categories under the console type name the vehicle templates'
// commands declare.
enum class ZumVehicleCategory : int {};
enum class TemplateKitType : int {};
enum class TargetType : int {};
enum class RemoteControlledObjectType : int {};
enum class TargetSystem : int {};
enum class ReplenishingType : int {};
enum class RadiusTriggerType : int {};

// Appends the text of value.
void printTemplateEnumeration(TemplateEnumeration enumeration, int value, std::string& out);
std::string templateEnumerationText(TemplateEnumeration enumeration, int value);
// Reads one word of text (leading white space skipped) by the enumeration's
// rule. True when the word named a value; false when it named nothing, value
// then holding the default (exact rules) or what it held (loose rule).
bool parseTemplateEnumeration(TemplateEnumeration enumeration, std::string_view text, int& value);

// Registers the console types ("world::VehicleCategory", "VehicleCategory",
// "vosk::zum::world::VehicleCategory", "vosk::zum::world::VehicleType",
// "zum::KitType", "TargetType", "RemoteControlledObjectType", "TargetSystem",
// "ReplenishingType", "RadiusTriggerType", and the camera templates'
// "CameraViewMode"); a second call changes nothing.
void registerTemplateEnumerationTypes();

} // namespace game

QV_CONSOLE_TYPE_NAME(game::VehicleCategory, "world::VehicleCategory")
QV_CONSOLE_TYPE_NAME(game::VehicleType, "vosk::zum::world::VehicleType")
QV_CONSOLE_TYPE_NAME(game::ZumVehicleCategory, "vosk::zum::world::VehicleCategory")
QV_CONSOLE_TYPE_NAME(game::TemplateKitType, "zum::KitType")
QV_CONSOLE_TYPE_NAME(game::TargetType, "TargetType")
QV_CONSOLE_TYPE_NAME(game::RemoteControlledObjectType, "RemoteControlledObjectType")
QV_CONSOLE_TYPE_NAME(game::TargetSystem, "TargetSystem")
QV_CONSOLE_TYPE_NAME(game::ReplenishingType, "ReplenishingType")
QV_CONSOLE_TYPE_NAME(game::RadiusTriggerType, "RadiusTriggerType")
