// Template enumerations: the three reading rules, the writers' odd cases,
// and the console types registered under their names.

#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using game::TemplateEnumeration;
using E = TemplateEnumeration;

// One read with its outcome. Each row starts from 9, and no successful row ends at 9, so an
// expected 9 means the read left the value alone. A failed read that ends at another number shows
// the default being stored.
struct ParseCase {
    E enumeration;
    const char* text;
    int before; // the value held before the read
    int after;
    // The parser's return value. It is false both when a default was stored and when the old value
    // was kept, so value and result have to be checked together.
    bool named;
};

// The groups differ in what a failure does: the exact-name group stores a default, while the loose
// group leaves the caller's value as it was.
TEST(TemplateEnumerationsTest, ReadsByTheRuleOfEachEnumeration)
{
    // In the first group case counts and the prefix is often optional: "Air" and "VCAir" both give
    // 2, but "vcair" falls to the default 4. The number "4" counts as named although it equals
    // that default, while "7" gives 4 and fails. For KitType the numbers 0 and 1 are moved to 6
    // and 7, but 5 stays 5. ControlPointType needs its prefix: "AreaValue" alone fails.
    const ParseCase cases[] = {
        // Exact names with a default.
        {E::VehicleCategory, "Air", 9, 2, true},
        {E::VehicleCategory, "VCAir", 9, 2, true},
        {E::VehicleCategory, "vcair", 9, 4, false},
        {E::VehicleCategory, "2", 9, 2, true},
        {E::VehicleCategory, "4", 9, 4, true},
        {E::VehicleCategory, "7", 9, 4, false},
        {E::VehicleCategory, "12", 9, 4, false},
        {E::VehicleCategory, "  Helicopter trailing", 9, 3, true},
        {E::KitType, "Medic", 9, 5, true},
        {E::KitType, "KTMedic", 9, 5, true},
        {E::KitType, "5", 9, 5, true},
        {E::KitType, "0", 9, 6, true},
        {E::KitType, "1", 9, 7, true},
        {E::KitType, "medic", 9, 14, false},
        {E::KitType, "14", 9, 14, false},
        {E::VehicleType, "DefGun", 9, 16, true},
        {E::VehicleType, "VTNoVehicleType", 9, 27, true},
        {E::VehicleType, "Tank", 9, 27, false},
        {E::VehicleTargetType, "M3GMC", 9, 22, true},
        {E::VehicleTargetType, "", 9, 23, false},
        {E::ControlPointType, "CPAreaValue", 9, 16, true},
        {E::ControlPointType, "AreaValue", 9, 2, false},
        {E::AmmoDisplayType, "None", 9, 0, true},
        {E::AmmoDisplayType, "ATIconAndHeatBar", 9, 6, true},
        {E::AmmoDisplayType, "", 9, 7, false},
        {E::AmmoBarType, "IconOnly", 9, 6, true},
        {E::AmmoBarType, "ABIconOnlyX", 9, 7, false},
        {E::CrossHairType, "CrossHair", 9, 2, true},
        {E::CrossHairType, "crosshair", 9, 3, false},
        // Loose names, value kept.
        {E::TargetSystem, "tswireguided", 9, 3, true},
        {E::TargetSystem, "7", 9, 9, false},
        {E::TargetSystem, "x", 9, 0, true},
        {E::TargetSystem, "WireGuided", 9, 9, false},
        {E::TargetSystem, "", 9, 9, false},
        {E::CameraShakeType, "-1", 9, -1, true},
        {E::CameraShakeType, "cstdieshake", 9, 3, true},
        {E::CameraShakeType, "-", 9, 0, true},
        {E::CameraShakeType, "-2", 9, 9, false},
        {E::RadiusTriggerType, "MTYPersonnel", 9, 1, true},
        {E::RadiusTriggerType, "1", 9, 1, true},
        {E::TriggerType, "4", 9, 4, true},
        {E::TriggerType, "3", 9, 9, false},
        {E::TargetType, "TTBEACON", 9, 5, true},
        {E::RemoteControlledObjectType, "rccannon", 9, 10, true},
        {E::ReplenishingType, "RTTeam", 9, 2, true},
        {E::WeaponEventType, "2", 9, 2, true},
        {E::WeaponAction, "wadrop", 9, 2, true},
        // The camera templates' converter: a name or a decimal number.
        {E::CameraViewMode, "CVMChase", 9, 3, true},
        {E::CameraViewMode, "11", 9, 11, true},
    };
    // In the loose group a lone "x" or "-" succeeds as 0, whereas a number outside the enumeration
    // fails and keeps 9. Ranges may have gaps: TriggerType takes 4 but not 3, and CameraShakeType
    // takes -1 but not -2.
    for (const ParseCase& c : cases) {
        int value = c.before;
        const bool named = game::parseTemplateEnumeration(c.enumeration, c.text, value);
        // The message carries the enumeration's number and the text, since a bare line number
        // would not tell which row failed.
        EXPECT_EQ(value, c.after) << static_cast<int>(c.enumeration) << " \"" << c.text << "\"";
        EXPECT_EQ(named, c.named) << static_cast<int>(c.enumeration) << " \"" << c.text << "\"";
    }
}

// Writing is not the inverse of reading. "DefGun" reads as 16, 16 is written as "VTNoVehicleType",
// and that name reads back as 27. Values past the end, such as 99, share this text.
TEST(TemplateEnumerationsTest, WritesNamesAndTheOddCases)
{
    struct PrintCase {
        E enumeration;
        int value;
        const char* text;
    } cases[] = {
        {E::VehicleType, 16, "VTNoVehicleType"},  {E::VehicleType, 27, "VTNoVehicleType"},
        {E::VehicleType, 99, "VTNoVehicleType"},  {E::VehicleType, 17, "VTLevelBomber"},
        {E::VehicleTargetType, 16, ""},           {E::VehicleTargetType, 23, ""},
        {E::VehicleTargetType, 17, "TTBF110"},    {E::KitType, 0, ""},
        {E::KitType, 6, "KTSpecops"},             {E::CameraShakeType, -1, "CstNoShake"},
        {E::TriggerType, 3, ""},                  {E::TriggerType, 4, "TTYMove"},
        {E::VehicleCategory, 4, "VCNoVehicleCategory"}, {E::ControlPointType, 3, ""},
        {E::CameraViewMode, 7, "CVMExternTrace"},
    };
    for (const PrintCase& c : cases)
        EXPECT_EQ(game::templateEnumerationText(c.enumeration, c.value), c.text)
            << static_cast<int>(c.enumeration) << " " << c.value;
}

// A command argument reads into a cell reset to zero: a loose-rule word that
// names nothing leaves the reset default there and fails (the console warns).
TEST(TemplateEnumerationsTest, ConsoleTypesAreRegisteredUnderTheirNames)
{
    // Called twice on purpose: a repeated registration must do no harm, and the lookups below must
    // still find their types.
    game::registerTemplateEnumerationTypes();
    game::registerTemplateEnumerationTypes();
    // The rows look types up by short and by qualified names: "VehicleCategory" is found bare,
    // with "world::" and with the full prefix.
    struct TypeCase {
        const char* type;
        const char* text;
        int value;
        bool ok;
        const char* written;
    } cases[] = {
        {"world::VehicleCategory", "Air", 2, true, "VCAir"},
        {"VehicleCategory", "3", 3, true, "VCHelicopter"},
        {"vosk::zum::world::VehicleCategory", "12", 4, false, "VCNoVehicleCategory"},
        {"vosk::zum::world::VehicleType", "DefGun", 16, true, "VTNoVehicleType"},
        {"zum::KitType", "0", 6, true, "KTSpecops"},
        {"TargetType", "ttheat", 2, true, "TTHeat"},
        {"RemoteControlledObjectType", "RCUav", 3, true, "RCUav"},
        {"TargetSystem", "7", 0, false, "TSNone"},
        {"ReplenishingType", "nothing", 0, false, "RTHeal"},
        {"RadiusTriggerType", "2", 2, true, "MTYVehicle"},
        {"CameraViewMode", "CVMNose", 2, true, "CVMNose"},
    };
    for (const TypeCase& c : cases) {
        const io::ConsoleType* type = io::findConsoleType(c.type);
        // Stops the test on a missing type, because the pointer is dereferenced next.
        ASSERT_NE(type, nullptr) << c.type;
        // A fresh zeroed cell for each row. That is why "7" for TargetSystem ends at 0 here, while
        // the parser test, starting from 9, ends at 9.
        alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
        EXPECT_EQ(type->read(*type, c.text, cell), c.ok) << c.type << " " << c.text;
        // No row expects -7, so a value that was not copied out of the cell would show.
        int value = -7;
        // Copies the bytes out instead of casting the pointer, since the cell is raw storage and
        // not an int object.
        std::memcpy(&value, cell, sizeof(int));
        EXPECT_EQ(value, c.value) << c.type << " " << c.text;
        std::string written;
        // Writes from the cell just read, even after a failed read: "12" left the default 4 there,
        // which gives "VCNoVehicleCategory".
        type->write(*type, cell, written);
        EXPECT_EQ(written, c.written) << c.type;
    }
}

} // namespace
