#include "AI/AIBotActionPlan/BAPStatement.h"

#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

namespace {
const char* const kTypeNames[kStatementTypeCount] = {
    "Parallel", "Serial", "PlanEnd", "if", "Wait", "while", "AimAt", "MoveTo", "MoveToObject",
    "MoveAwayFromObject", "Trigger", "TriggerContinously", "Idle", "ResetControls", "InfoWrapper",
    "AimingWrapper", "FinishedWrapper", "WeaponWrapper", "LookAtWrapper", "Sense", "OverrideSensingAgent",
    "PlaceC4", "LookAt", "Turn", "", "SoldierPose", "UpdateVehicle", "ChangeWeapon", "ICChangeVehicle", "",
    "ICTurnLock", "SetSensingAgentFocus", "MergeSoldierInputs", "SendRadioMessage", "ForgetTarget",
    "UseFlareOnMissileLock", "RunOverObject", "HonkHorn", "EvaluateCondition", "Revive", "ScanForEnemies",
    "Siren", "ReportEnemyToTeam", "ControlZoom",
};
} // namespace

const char* statementTypeName(int type)
{
    return type >= 0 && type < kStatementTypeCount ? kTypeNames[type] : "";
}

void BAPStatement::printDebug(bool, std::string& text) const
{
    text = "Standard debug.";
}

void BAPStatement::printDebugLine(std::ostream& stream) const
{
    stream << statementTypeName(getType()) << '\n';
}

} // namespace ai
