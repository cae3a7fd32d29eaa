#pragma once
// Class and family ids of the template components of the template component
// module and the class ids of their runtime components.

namespace game {

constexpr int kClassIdTeamChangeTemplate = 50447;
constexpr int kFamilyIdTeamChange = 50448;
constexpr int kClassIdArmorTemplate = 50346;
constexpr int kFamilyIdArmor = 50347;
constexpr int kClassIdAbilityTemplate = 50354;
constexpr int kFamilyIdAbility = 50355;
constexpr int kClassIdPythonTemplate = 50362;
constexpr int kFamilyIdPython = 50363;
constexpr int kClassIdRadioTemplate = 50358;
constexpr int kFamilyIdRadio = 50359;

constexpr int kClassIdAbilityRuntime = 50353;
constexpr int kClassIdTeamChangeRuntime = 50446;
constexpr int kClassIdScriptEventRuntime = 50361;
constexpr int kClassIdRadioRuntime = 50357;

} // namespace game
