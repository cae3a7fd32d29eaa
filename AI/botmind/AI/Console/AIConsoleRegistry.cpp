// The AI console's interpreter registry: one interpreter of every kind the
// library holds and the four look/aim modes, owned under their names, which
// the AI settings scripts hand to vehicle types. The maps are filled once by
// the console's constructor and never change afterwards; the settings only
// refer to the objects and are shut down with the console.
//
// The names are written as the configuration scripts know them
// ("Infantery", "Continously").

#include "AI/Console/AIConsole.h"

#include "AI/AIBotActionPlan/AircraftAimInterpreters.h"
#include "AI/AIBotActionPlan/AircraftMoveInterpreters.h"
#include "AI/AIBotActionPlan/FloatingTankMoveInterpreters.h"
#include "AI/AIBotActionPlan/GroundMoveInterpreters.h"
#include "AI/AIBotActionPlan/InfanteryMoveInterpreters.h"
#include "AI/AIBotActionPlan/LookMode.h"
#include "AI/AIBotActionPlan/MouseTurretInterpreters.h"
#include "AI/AIBotActionPlan/PoseAndInertInterpreters.h"
#include "AI/AIBotActionPlan/ResetControlsInterpreters.h"
#include "AI/AIBotActionPlan/TriggerInterpreters.h"
#include "AI/Main/AISettings.h"

namespace ai {

// Each object is allocated once and owned by the map entry's unique_ptr, while the find functions
// give out raw pointers to it. Several vehicle types can thus be given the same interpreter
// object, and erasing or replacing an entry would leave the settings pointing at freed memory. A
// new kind needs a line here, because the string given is the key that findInterpreter and
// findPattern search for.
void AIConsole::fillRegistry()
{
    // emplace does not overwrite: if a name were added twice, the first object would stay and the
    // second would be destroyed without a message, so names must be unique within their map.
    const auto add = [this](const char* name, std::unique_ptr<StatementInterpreter> interpreter) {
        m_interpreters.emplace(name, std::move(interpreter));
    };
    // In the configuration's order.
    add("TankMoveTo", std::make_unique<TankMoveToInterpreter>());
    add("TankMoveToObject", std::make_unique<TankMoveToObjectInterpreter>());
    add("TankResetControls", std::make_unique<TankResetControlsInterpreter>());
    add("CarMoveTo", std::make_unique<CarMoveToInterpreter>());
    add("CarMoveToObject", std::make_unique<CarMoveToObjectInterpreter>());
    add("CarResetControls", std::make_unique<CarResetControlsInterpreter>());
    add("PlaneMoveTo", std::make_unique<PlaneMoveToInterpreter>());
    add("PlaneMoveToObject", std::make_unique<PlaneMoveToObjectInterpreter>());
    add("PlaneAimAt", std::make_unique<PlaneAimAtInterpreter>());
    add("PlaneResetControls", std::make_unique<PlaneResetControlsInterpreter>());
    add("InfanteryMoveTo", std::make_unique<InfanteryMoveToInterpreter>());
    add("InfanteryMoveToObject", std::make_unique<InfanteryMoveToObjectInterpreter>());
    add("InfanteryResetControls", std::make_unique<InfanteryResetControlsInterpreter>());
    add("Trigger", std::make_unique<TriggerInterpreter>());
    add("TriggerContinously", std::make_unique<TriggerContinouslyInterpreter>());
    add("MouseTurretAimAt", std::make_unique<MouseTurretAimAtInterpreter>());
    add("MouseTurretLookAt", std::make_unique<MouseTurretLookAtInterpreter>());
    add("Sense", std::make_unique<SenseInterpreter>());
    add("SoldierPose", std::make_unique<SoldierPoseInterpreter>());
    add("InfoWrapper", std::make_unique<InfoWrapperInterpreter>());
    add("HeliMoveTo", std::make_unique<HeliMoveToInterpreter>());
    add("HeliMoveToObject", std::make_unique<HeliMoveToObjectInterpreter>());
    add("HeliAimAt", std::make_unique<HeliAimAtInterpreter>());
    add("HeliResetControls", std::make_unique<HeliResetControlsInterpreter>());
    add("HeliMoveAwayFromObject", std::make_unique<HeliMoveAwayFromObjectInterpreter>());
    add("MechResetControls", std::make_unique<MechResetControlsInterpreter>());
    add("MechMoveTo", std::make_unique<MechMoveToInterpreter>());
    add("MechMoveToObject", std::make_unique<MechMoveToObjectInterpreter>());
    add("AirTransportMoveTo", std::make_unique<AirTransportMoveToInterpreter>());
    add("FloatingTankMoveTo", std::make_unique<FloatingTankMoveToInterpreter>());
    add("FloatingTankMoveToObject", std::make_unique<FloatingTankMoveToObjectInterpreter>());

    // Look modes live in a map of their own, so a name here cannot clash with an interpreter's,
    // and findInterpreter does not see them. "Null" is a real NullLookMode object, not the nullptr
    // that findPattern returns for an unknown name.
    m_patterns.emplace("Turret", std::make_unique<TurretLookMode>());
    m_patterns.emplace("MouseFreeLook", std::make_unique<MouseFreeLookMode>());
    m_patterns.emplace("Soldier", std::make_unique<SoldierLookMode>());
    m_patterns.emplace("Null", std::make_unique<NullLookMode>());
}

// The name must match its key exactly, odd spelling included: "InfanteryMoveTo" is found,
// "InfantryMoveTo" gives nullptr. The pointer is borrowed; the map keeps ownership, so a caller
// must not delete it.
StatementInterpreter* AIConsole::findInterpreter(const std::string& name) const
{
    const auto found = m_interpreters.find(name);
    return found != m_interpreters.end() ? found->second.get() : nullptr;
}

// Works as findInterpreter does, on the look modes: nullptr for an unknown name, otherwise a
// pointer the map still owns.
LookMode* AIConsole::findPattern(const std::string& name) const
{
    const auto found = m_patterns.find(name);
    return found != m_patterns.end() ? found->second.get() : nullptr;
}

// The names are copied in the map's own iteration order, so a caller should not rely on the order
// in which fillRegistry added them.
std::vector<std::string> AIConsole::getInterpreterNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_interpreters)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string> AIConsole::getPatternNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_patterns)
        names.push_back(entry.first);
    return names;
}

// Both names are resolved before the settings are touched. If the interpreter is unknown or the
// vehicle id is -1, the call ends without a change and without a message, so a misspelt script
// line shows no error here.
void AIConsole::addInterpreterEntry(const std::string& vehicleType, const std::string& interpreter)
{
    StatementInterpreter* found = findInterpreter(interpreter);
    const int vehicle = vehicleId(vehicleType);
    if (found && vehicle != -1)
        AISettings::instance()->addInterpreter(vehicle, found);
}

// The lookup gives the very pointer that addInterpreterEntry passed for this name, because the
// registry holds one object per name. The same two checks apply, so unknown names remove nothing.
void AIConsole::removeInterpreterEntry(const std::string& vehicleType, const std::string& interpreter)
{
    StatementInterpreter* found = findInterpreter(interpreter);
    const int vehicle = vehicleId(vehicleType);
    if (found && vehicle != -1)
        AISettings::instance()->removeInterpreter(vehicle, found);
}

void AIConsole::activateDefaultInterpreter(const std::string& vehicleType, int statementType)
{
    // The settings only answer whether the slot is free; nothing changes.
    const int vehicle = vehicleId(vehicleType);
    if (vehicle != -1)
        AISettings::instance()->isInterpreterFree(vehicle, statementType);
}

// The vehicle type receives a pointer to the registry's shared look mode, not one of its own. An
// unknown pattern name stops here and never reaches the settings as nullptr.
void AIConsole::addSensingAgentPattern(const std::string& vehicleType, const std::string& pattern)
{
    LookMode* found = findPattern(pattern);
    const int vehicle = vehicleId(vehicleType);
    if (found && vehicle != -1)
        AISettings::instance()->setSensingAgentPattern(vehicle, found);
}

// Takes no vehicle type, and the lookup result is passed on as it is: an unknown name arrives at
// the settings as nullptr. Without settings the call does nothing.
void AIConsole::setSensingAgentNullPattern(const std::string& pattern)
{
    if (AISettings* settings = AISettings::instance())
        settings->setSensingAgentNullPattern(findPattern(pattern));
}

} // namespace ai
