// Script lines on an active player-controlled object template: each input
// line picks one of the template's commands by its first byte and gives the
// rest as the argument text. The template is then saved, the save runs on a
// fresh template of the same name, and that one is saved again: the two
// saves must be the same text, every saved line must run without an error
// answer, and the seat's angles read back from its transform stay finite.

#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The template's commands, the readers of its saved lines included.
const char* const kVehicleTemplateCommands[] = {
    "seatAnimationSystem", "seatInformation", "seatLeftRotationLimit", "seatRightRotationLimit",
    "hasRestrictedExit", "autoControllerTemplateName", "altSoldierExitPosition", "exitSpeedMod",
    "disableSpawnPointsOnEnter", "dontClearTeamOnExit", "setTeamOnSpawn", "enterOnSpawn", "disableCloseSpawnPoints",
    "destroyOnExit", "dontAllowExit", "setSoldierExitLocation", "soldierExitPosition", "soldierExitRotation",
    "soldierExitSpeed", "toggleWeapon", "cockpitLod", "cockpitSubGeom", "soundFilter", "regulateYaw",
    "regulatePitch", "regulateRoll", "regulateYawInput", "regulatePitchInput", "regulateRollInput",
    "regulateVerticalPos", "regulateVerticalPosInput", "maxVertRegAngle", "noVertRegAngle",
    "addTargetObjectTypeToWatch", "shakeFactor", "sprintRecoverTime", "sprintDissipationTime", "sprintLimit",
    "sprintFactor", "allowDucking", "specialToggleWeaponInput", "listenerObstruction", "groundContactVolume",
    "damagedAmbientSoundLimit", "crewKitIndex", "autoUseAbility", "maintainCameraOnExitToOtherVehicle",
    "maintainCameraOnExit", "maintainCameraOnEnter", "copySoldierRotationOnEnter", "neverDrawAs1p",
    "exitThroughPodLauncher", "allowTogglePosition", "abilityInVehicleStrengthModifier",
    "scaleInputOnCriticalDamage", "criticalDamageScaleModifier", "isMissileSilo", "noSoldierCollisionTimer",
    "noInitialCollisionWithLauncher", "boundingRadiusModifierWhenOccupied", "lookAtClosestTitanOnEnter",
    "vehicleCategory", "controlsCategory", "setVehicleType", "setPcoId", "addPcoPosId", "teamOnSpawn", "artPos",
    "disableInputWhileDucking"};
// Taken from the table, which has 69 entries, so the modulo below always lands on a command.
// Adding or moving one changes what existing inputs run.
constexpr std::size_t kVehicleTemplateCommandCount = sizeof(kVehicleTemplateCommands) / sizeof(const char*);

using VehicleWorld = fuzzsupport::TemplateFuzzWorld;

std::string vehicleAnswer(VehicleWorld& w, const std::string& line)
{
    return w.answer(line);
}

// Returns the text the template writes for itself. It ends the run when the template is missing,
// and the test relies on that before it looks the template up again.
std::string vehicleSave(VehicleWorld& w)
{
    world::IObjectTemplate* t = w.templates->findTemplate("fuzz_vehicle");
    auto* saveable = t ? static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable)) : nullptr;
    if (!saveable)
        fuzz::fail("the vehicle template is gone");
    std::ostringstream out;
    if (!saveable->save(out))
        fuzz::fail("the save was refused");
    return out.str();
}

// The active template is dropped first, so the manager does not keep a deleted one as active. Both
// rounds end here, since the next create uses the same name.
void vehicleClear(VehicleWorld& w)
{
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
}

} // namespace

// Builds the shared world before the first input; later calls for it get the same one.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::templateFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VehicleWorld& w = fuzzsupport::templateFuzzWorld();
    // The create also makes the template active, and all the commands below go to the active
    // template without choosing it again.
    vehicleAnswer(w, "ObjectTemplate.create PlayerControlObject fuzz_vehicle");
    for (const std::string& line : fuzz::splitLines(data, size)) {
        if (line.empty())
            continue;
        // The cast keeps bytes above 127 from turning into a negative index. The line "A7" picks
        // 65 % 69 = 65 and runs "ObjectTemplate.addPcoPosId 7"; a line of one byte runs its
        // command without an argument.
        const std::size_t pick = static_cast<std::uint8_t>(line[0]) % kVehicleTemplateCommandCount;
        std::string command = std::string("ObjectTemplate.") + kVehicleTemplateCommands[pick];
        if (line.size() > 1)
            command += " " + line.substr(1);
        vehicleAnswer(w, command);
    }
    const std::string first = vehicleSave(w);
    // The lookup is used without a null check because vehicleSave has just found the same
    // template.
    auto* t = static_cast<game::PlayerControlObjectTemplate*>(
        w.templates->findTemplate("fuzz_vehicle")->castToClass(game::kClassIdPlayerControlObjectTemplate));
    // Read before the clear below, which deletes the template this pointer leads to; the saved
    // text is a copy and stays valid.
    const math::Vec3 seat = t->getSeatRotation();
    if (!std::isfinite(seat.x) || !std::isfinite(seat.y) || !std::isfinite(seat.z))
        fuzz::fail("the seat's angles are not finite");
    vehicleClear(w);

    vehicleAnswer(w, "ObjectTemplate.create PlayerControlObject fuzz_vehicle");
    std::size_t start = 0;
    while (start < first.size()) {
        std::size_t end = first.find('\n', start);
        if (end == std::string::npos)
            end = first.size();
        const std::string answer = vehicleAnswer(w, first.substr(start, end - start));
        // Sixteen upper-case hex digits count as an address and not as an error. Any other text in
        // an answer fails the run.
        const bool address = answer.size() == 16 && answer.find_first_not_of("0123456789ABCDEF") == std::string::npos;
        if (!answer.empty() && !address)
            fuzz::fail("a saved line answered an error");
        // Steps over the newline; after a last line without one, the start lies past the size and
        // the loop ends.
        start = end + 1;
    }
    // The texts must match byte for byte, so a value that loses precision or a line that changes
    // place between the saves is a failure too.
    if (vehicleSave(w) != first)
        fuzz::fail("the save run on a fresh template saves other text");
    vehicleClear(w);
    return 0;
}
