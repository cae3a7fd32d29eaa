/*
 * Turns the names and numbers of AI script lines into behaviours. Behaviour names and urgency
 * curves are filed first, each value being checked before a table is touched, and
 * constructBehaviour then looks them up and hands the result to the builder filed under the
 * requested name. Curves are found through a map of plain pointers but owned by a separate list,
 * so replacing a name does not delete a curve that a behaviour still uses. The constructor fills
 * the builder table, which outlives clear, while names and curves do not.
 */
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"

#include "AI/AIBotBehaviourPattern/BBAmmoAssist.h"
#include "AI/AIBotBehaviourPattern/BBAvoid.h"
#include "AI/AIBotBehaviourPattern/BBBridgeRepair.h"
#include "AI/AIBotBehaviourPattern/BBC4.h"
#include "AI/AIBotBehaviourPattern/BBCallForMedic.h"
#include "AI/AIBotBehaviourPattern/BBChange.h"
#include "AI/AIBotBehaviourPattern/BBChangeLandingCraft.h"
#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"
#include "AI/AIBotBehaviourPattern/BBFire.h"
#include "AI/AIBotBehaviourPattern/BBFire3d.h"
#include "AI/AIBotBehaviourPattern/BBFlee.h"
#include "AI/AIBotBehaviourPattern/BBIdle.h"
#include "AI/AIBotBehaviourPattern/BBMedicAssist.h"
#include "AI/AIBotBehaviourPattern/BBMoveTo.h"
#include "AI/AIBotBehaviourPattern/BBRepairVehicle.h"
#include "AI/AIBotBehaviourPattern/BBRevive.h"
#include "AI/AIBotBehaviourPattern/BBRunOverSoldier.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "AI/Main/AISettings.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

// Folds by hand so the result does not depend on the locale; bytes outside A to Z pass unchanged.
// 'B' is 66, and 66 - 65 + 97 gives 98, 'b'.
unsigned char foldCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Counts bytes, not characters: 63 bytes pass, 64 or an empty name fail. The error line gives the
// kind of name but not its text, which may be very long.
bool checkName(const std::string& name, const char* what)
{
    if (!name.empty() && name.size() <= static_cast<std::size_t>(BehaviourRegistry::kMaxNameLength))
        return true;
    QV_LOG << "Error: aiSettings: " << what << " name must be 1 to " << BehaviourRegistry::kMaxNameLength
           << " bytes long";
    return false;
}

// Stops at the first NaN or infinity, so a line with several bad parameters still writes one
// error.
bool checkFinite(std::initializer_list<float> values, const char* command, const std::string& name)
{
    for (float value : values) {
        if (!std::isfinite(value)) {
            QV_LOG << "Error: aiSettings." << command << " '" << name << "': parameters must be finite numbers";
            return false;
        }
    }
    return true;
}

} // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    // A map treats two names as one when neither sorts before the other, which is how "Idle" and
    // "idle" meet. The casts to unsigned char keep the order of bytes above 127 the same whether
    // char is signed or not.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return foldCase(static_cast<unsigned char>(x)) < foldCase(static_cast<unsigned char>(y));
    });
}

int behaviourSlotCount()
{
    // Missing settings and a negative count both give 0, so callers can use the result as an array
    // size.
    AISettings* settings = AISettings::instance();
    const int count = settings ? settings->getMaxNBotsAndAutoControllers() : 0;
    return count > 0 ? count : 0;
}

BehaviourRegistry* BehaviourRegistry::s_instance = nullptr;

BehaviourRegistry::BehaviourRegistry()
{
    // The builders of the behaviours this library holds are filed here, in
    // the order BBAvoid, BBMoveTo, BBMedicAssist, BBAmmoAssist,
    // BBRepairVehicle, BBIdle, BBFire, BBFire3d, BBFireInfantery, BBChange,
    // BBChangeLandingCraft, BBCallForMedic, BBRevive, BBC4,
    // BBRunOverSoldier, BBBridgeRepair, BBDefuseMines, BBFlee; each comes
    // with its behaviour and patterns. A name without its builder yet gives
    // the internal error of constructBehaviour.
    addBuilder("BBAvoid", makeAvoidBuilder());
    addBuilder("BBMoveTo", makeMoveToBuilder());
    addBuilder("BBMedicAssist", makeMedicAssistBuilder());
    addBuilder("BBAmmoAssist", makeAmmoAssistBuilder());
    addBuilder("BBRepairVehicle", makeRepairVehicleBuilder());
    addBuilder("BBIdle", makeIdleBuilder());
    addBuilder("BBFire", makeFireBuilder());
    addBuilder("BBFire3d", makeFire3dBuilder());
    addBuilder("BBFireInfantery", makeFireInfanteryBuilder());
    addBuilder("BBChange", makeChangeBuilder());
    addBuilder("BBChangeLandingCraft", makeChangeLandingCraftBuilder());
    addBuilder("BBCallForMedic", makeCallForMedicBuilder());
    addBuilder("BBRevive", makeReviveBuilder());
    addBuilder("BBC4", makeC4Builder());
    addBuilder("BBRunOverSoldier", makeRunOverSoldierBuilder());
    addBuilder("BBBridgeRepair", makeBridgeRepairBuilder());
    addBuilder("BBDefuseMines", makeDefuseMinesBuilder());
    addBuilder("BBFlee", makeFleeBuilder());
    // The first registry stays published; a second one made beside it works but is not reachable
    // through instance().
    if (!s_instance)
        s_instance = this;
}

BehaviourRegistry::~BehaviourRegistry()
{
    // Only the published registry withdraws the pointer, so deleting a second one leaves the first
    // reachable.
    if (s_instance == this)
        s_instance = nullptr;
    clear();
    m_builders.clear();
}

int BehaviourRegistry::getBehaviourIndex(const std::string& name) const
{
    // Uses find because a lookup must not add an entry. Stored indices are 0 or more, so -1 cannot
    // be mistaken for one.
    const auto it = m_indices.find(name);
    return it == m_indices.end() ? -1 : it->second;
}

std::string BehaviourRegistry::getBehaviourName(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_names.size()))
        return {};
    return m_names[static_cast<std::size_t>(index)];
}

// The list and the map may disagree on purpose. After index 5 is given "A" and then index 2 is
// given "B", the list has 3 entries, yet "A" still maps to 5.
bool BehaviourRegistry::setBehaviour(int index, const std::string& name)
{
    // Must come before the resize: it keeps a script value from asking for a negative or huge
    // list, and caps the list at 256 entries.
    if (index < 0 || index > kMaxBehaviourIndex) {
        QV_LOG << "Error: aiSettings.setBehaviour: index " << index << " lies outside 0 to " << kMaxBehaviourIndex;
        return false;
    }
    if (!checkName(name, "behaviour"))
        return false;
    // The limit is on the map, which can outgrow the list. A name already mapped passes even when
    // the map is full, since it adds no entry.
    if (!m_indices.count(name) && static_cast<int>(m_indices.size()) >= kMaxNames) {
        QV_LOG << "Error: aiSettings.setBehaviour: behaviour names are full (" << kMaxNames << "); '" << name
               << "' refused";
        return false;
    }
    // Entries above the index are dropped from the list; their names keep
    // their map entries.
    m_names.resize(static_cast<std::size_t>(index) + 1);
    m_names[static_cast<std::size_t>(index)] = name;
    // A name that differs from an earlier mapped one only in letter case
    // takes over its entry, with the letters given now.
    m_indices.erase(name);
    // emplace does nothing when the key exists, so the erase before it is what lets the new index
    // and spelling in.
    m_indices.emplace(name, index);
    return true;
}

// Takes ownership at once, so a refused curve is deleted on return.
bool BehaviourRegistry::storeCurve(const std::string& name, std::unique_ptr<UrgencyCurve> curve, const char* command)
{
    if (!checkName(name, "urgency curve"))
        return false;
    // Counts owned curves rather than names: creating one name 1,024 times uses up the limit until
    // clear.
    if (static_cast<int>(m_ownedCurves.size()) >= kMaxCurves) {
        QV_LOG << "Error: aiSettings." << command << ": urgency curves are full (" << kMaxCurves << "); '" << name
               << "' refused";
        return false;
    }
    // The replaced curve stays owned: behaviours built with it keep it.
    m_curves[name] = curve.get();
    // The map took its plain pointer before this move; moving the unique_ptr leaves the curve at
    // the same address.
    m_ownedCurves.push_back(std::move(curve));
    return true;
}

// The finite check runs first and short-circuits, so no curve is made from bad parameters. The two
// other create methods follow the same pattern.
std::string BehaviourRegistry::createUCConstant(const std::string& name, float a)
{
    if (!checkFinite({a}, "createUCConstant", name) ||
        !storeCurve(name, std::make_unique<UCConstant>(a), "createUCConstant"))
        return {};
    return "UCConstant created";
}

std::string BehaviourRegistry::createUCLinear(const std::string& name, float a, float b)
{
    if (!checkFinite({a, b}, "createUCLinear", name) ||
        !storeCurve(name, std::make_unique<UCLinear>(a, b), "createUCLinear"))
        return {};
    return "UCLinear created";
}

std::string BehaviourRegistry::createUCXInverse(const std::string& name, float a, float b, float c, float d)
{
    if (!checkFinite({a, b, c, d}, "createUCXInverse", name) ||
        !storeCurve(name, std::make_unique<UCXInverse>(a, b, c, d), "createUCXInverse"))
        return {};
    return "UCXInverse created";
}

UrgencyCurve* BehaviourRegistry::getCurve(const std::string& name) const
{
    const auto it = m_curves.find(name);
    return it == m_curves.end() ? nullptr : it->second;
}

// The order of the checks decides which error a line with several mistakes reports: behaviour,
// builder, pattern, curve, then level. The error text is written only by the refusals and is left
// alone otherwise.
Behaviour* BehaviourRegistry::constructBehaviour(const std::string& behaviourName, const std::string& builderName,
                                                 const std::string& patternTypeName, int evaluationLevel,
                                                 const std::string& curveName, BehaviourWeights modifiers,
                                                 std::string& error)
{
    // 1. The behaviour's index.
    const int index = getBehaviourIndex(behaviourName);
    if (index == -1) {
        error = "Error: Behaviour '" + behaviourName + "' doesn't exist";
        return nullptr;
    }
    // 2, 3. The curve and the builder. A curve, pattern or level the line
    // cannot be built with refuses it: the behaviour would run without a
    // pattern or curve that it uses unchecked.
    UrgencyCurve* curve = getCurve(curveName);
    // The entry found is never null, because addBuilder drops null builders; it can be used below
    // without a test.
    const auto builder = m_builders.find(builderName);
    if (builder == m_builders.end()) {
        error = "AIConsole::constructBehaviour, internal error";
        QV_LOG << "Error: aiSettings: behaviour builder '" << builderName << "' doesn't exist";
        return nullptr;
    }
    if (!builder->second->accepts(patternTypeName)) {
        error = "Error: Pattern '" + patternTypeName + "' isn't built by '" + builderName + "'";
        QV_LOG << error;
        return nullptr;
    }
    // The curve was looked up earlier, but its absence is reported only after the builder and
    // pattern have passed.
    if (!curve) {
        error = "Error: Urgency curve '" + curveName + "' doesn't exist";
        QV_LOG << error;
        return nullptr;
    }
    if (evaluationLevel < 0 || evaluationLevel > kMaxEvaluationLevel) {
        error = "Error: Evaluation level " + std::to_string(evaluationLevel) + " lies outside 0 to " +
                std::to_string(kMaxEvaluationLevel);
        QV_LOG << error;
        return nullptr;
    }
    // 4.
    return builder->second->build(index, patternTypeName, evaluationLevel, curve, std::move(modifiers));
}

// The name map is emptied before the owning list, so it never holds pointers to deleted curves.
// Behaviours built with these curves must not evaluate them afterwards.
bool BehaviourRegistry::clear()
{
    m_indices.clear();
    m_names.clear();
    m_curves.clear();
    m_ownedCurves.clear();
    return true;
}

// A null builder is ignored and leaves an earlier one in place; otherwise the earlier one is
// deleted by the assignment.
void BehaviourRegistry::addBuilder(const std::string& name, std::unique_ptr<BehaviourBuilder> builder)
{
    if (builder)
        m_builders[name] = std::move(builder);
}

bool BehaviourRegistry::hasBuilder(const std::string& name) const
{
    return m_builders.count(name) != 0;
}

} // namespace ai
