#pragma once
// The two enumerations the game-logic commands read and write as text: the
// kit type of the team kits and the AI's kit templates ("KitType": 0 KTRecon
// ... 7 KTSniper, 8 KTExtended1 ... 13 KTExtended6, 14 KTNoKit)
// and the medals. Both read the whole word case-sensitively: a name, the
// name without its prefix, or (kits) the value's own digits; any other word
// reads as KTNoKit (14) or 25. A value without a name prints nothing.
//
// The template property kit type ("zum::KitType", TemplateEnumerations.h) is
// another type with other digit aliases.

#include "IO/Console/ConsoleBinding.h"

#include <string>
#include <string_view>

namespace game {

enum KitType : int {
    KTRecon = 0,
    KTAssault = 1,
    KTSupport = 2,
    KTAT = 3,
    KTEngineer = 4,
    KTMedic = 5,
    KTSpecops = 6,
    KTSniper = 7,
    KTExtended1 = 8,
    KTExtended2 = 9,
    KTExtended3 = 10,
    KTExtended4 = 11,
    KTExtended5 = 12,
    KTExtended6 = 13,
    KTNoKit = 14,
};

enum class Medal : int {};
constexpr int kNoMedal = 25;

bool parseKitType(std::string_view text, int& value);
void printKitType(int value, std::string& out);
bool parseMedal(std::string_view text, int& value);
void printMedal(int value, std::string& out);

// Registers the console types "KitType" and "Medal"; a second call changes
// nothing.
void registerGameLogicEnumerationTypes();

} // namespace game

QV_CONSOLE_TYPE_NAME(game::KitType, "KitType")
QV_CONSOLE_TYPE_NAME(game::Medal, "Medal")
