#pragma once
// The kinds of action plan statements: their codes, and the names a plan's
// debug print and the AI console give them. Codes 24 and 29 are not
// assigned and have no name.

#include <string>
#include <string_view>

namespace ai {

enum BAPStatementType {
    BAPSTParallel = 0,
    BAPSTSerial = 1,
    BAPSTPlanEnd = 2,
    BAPSTIf = 3,
    BAPSTWait = 4,
    BAPSTWhile = 5,
    BAPSTAimAt = 6,
    BAPSTMoveTo = 7,
    BAPSTMoveToObject = 8,
    BAPSTMoveAwayFromObject = 9,
    BAPSTTrigger = 10,
    BAPSTTriggerContinously = 11,
    BAPSTIdle = 12,
    BAPSTResetControls = 13,
    BAPSTInfoWrapper = 14,
    BAPSTAimingWrapper = 15,
    BAPSTFinishedWrapper = 16,
    BAPSTWeaponWrapper = 17,
    BAPSTLookAtWrapper = 18,
    BAPSTSense = 19,
    BAPSTOverrideSensingAgent = 20,
    BAPSTPlaceC4 = 21,
    BAPSTLookAt = 22,
    BAPSTTurn = 23,
    BAPSTSoldierPose = 25,
    BAPSTUpdateVehicle = 26,
    BAPSTChangeWeapon = 27,
    BAPSTICChangeVehicle = 28,
    BAPSTICTurnLock = 30,
    BAPSTSetSensingAgentFocus = 31,
    BAPSTMergeSoldierInputs = 32,
    BAPSTSendRadioMessage = 33,
    BAPSTForgetTarget = 34,
    BAPSTUseFlareOnMissileLock = 35,
    BAPSTRunOverObject = 36,
    BAPSTHonkHorn = 37,
    BAPSTEvaluateCondition = 38,
    BAPSTRevive = 39,
    BAPSTScanForEnemies = 40,
    BAPSTSiren = 41,
    BAPSTReportEnemyToTeam = 42,
    BAPSTControlZoom = 43,
    // The number of codes (the interpreter tables' slots); also what the
    // console reads for a word that names no statement.
    BAPSTNumberOfTypes = 44,
};

// The printed name of a code ("Parallel", "if", "AimAt", ...); empty for 24,
// 29 and codes outside 0-43.
std::string_view statementTypeName(int type);
// Appends the printed name (nothing for a code without one).
void printStatementType(int type, std::string& out);

} // namespace ai
