/*
 * Maps statement codes to their printed names through one table, with a range check in front so
 * that any int may be passed.
 */
#include "AI/AIBotActionPlan/BAPStatementType.h"

namespace ai {

namespace {

// The position is the code, so the order must match BAPStatementType: slots 24 and 29 stay filled
// to keep SoldierPose at 25 and ICTurnLock at 30. A new code needs its entry here too, since a
// slot left out would be a null pointer, from which no string_view may be built.
const char* const kNames[BAPSTNumberOfTypes] = {
    "Parallel",       "Serial",           "PlanEnd",           "if",
    "Wait",           "while",            "AimAt",             "MoveTo",
    "MoveToObject",   "MoveAwayFromObject", "Trigger",         "TriggerContinously",
    "Idle",           "ResetControls",    "InfoWrapper",       "AimingWrapper",
    "FinishedWrapper", "WeaponWrapper",   "LookAtWrapper",     "Sense",
    "OverrideSensingAgent", "PlaceC4",    "LookAt",            "Turn",
    "",               "SoldierPose",      "UpdateVehicle",     "ChangeWeapon",
    "ICChangeVehicle", "",                "ICTurnLock",        "SetSensingAgentFocus",
    "MergeSoldierInputs", "SendRadioMessage", "ForgetTarget",  "UseFlareOnMissileLock",
    "RunOverObject",  "HonkHorn",         "EvaluateCondition", "Revive",
    "ScanForEnemies", "Siren",            "ReportEnemyToTeam", "ControlZoom",
};

} // namespace

std::string_view statementTypeName(int type)
{
    return type >= 0 && type < BAPSTNumberOfTypes ? std::string_view(kNames[type]) : std::string_view();
}

void printStatementType(int type, std::string& out)
{
    out += statementTypeName(type);
}

} // namespace ai
