// The bot's per-frame update (running its plan) and its decision (choosing
// the behaviour by urgency within a time budget), with the vehicle change
// handling both share.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotActionPlan/LookController.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BehaviourSelector.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotWorld.h"
#include "AI/Main/InterpreterTable.h"
#include "Core/DebugMessage.h"

#include <algorithm>

namespace ai {

namespace {
// The band within which a behaviour's urgency counts as unchanged.
constexpr float kUnchangedLow = 0.87f;
constexpr float kUnchangedHigh = 1.15f;
// The claim weights of the vehicle left and the vehicle entered.
constexpr float kLeftVehicleClaim = 0.75f;
constexpr float kEnteredVehicleClaim = 1.3333334f;
// The item use that the delayed switch asks for.
constexpr float kDelayedSwitchValue = 100.0f;
} // namespace

float UrgencyState::currentFactor(const Behaviour& behaviour, double now) const
{
    if (behaviour.getIndex() != currentBehaviour || !behaviour.getCurve())
        return 1.0f;
    return behaviour.getCurve()->evaluate(static_cast<float>(now - decisionTime));
}

int Bot::playerVehicleHandle(bool& hasVehicle) const
{
    IAIObject* vehicle = m_player ? m_player->getVehicleAIObject() : nullptr;
    hasVehicle = vehicle != nullptr;
    return vehicle ? vehicle->getKnowledge(m_team, false) : -1;
}

void Bot::refreshUnitAndDefaultPlan()
{
    BotWorld& world = botWorld();
    int equipmentType = -1;
    if (!world.hasRecord(m_vehicleHandle) || !world.getEquipmentType(m_vehicleHandle, equipmentType))
        return;
    AISettings* settings = AISettings::instance();
    if (!settings)
        return;
    if (!m_useGlobalDefaultBehaviour)
        world.updateUnit(m_vehicleHandle, world.getGameTime());
    const int kind = m_useGlobalDefaultBehaviour ? settings->getManDownVehicleType() : equipmentType;
    Behaviour* behaviour = settings->getCurrentBehaviourEntry(kind);
    if (!behaviour)
        return;
    // The default behaviour always has work: its pattern builds for the bot.
    if (BehaviourPattern* pattern = behaviour->getPattern())
        pattern->activateFor(*this);
    m_currentPlan = behaviour->buildPlan(*this);
    if (m_currentPlan) {
        ownPlan(m_currentPlan);
        m_planIsDefault = true;
        m_needsNewPlan = false;
    }
}

bool Bot::update(float)
{
    BotWorld& world = botWorld();
    m_reportedTarget = -1;
    if (m_refreshItems)
        refreshItemIndexes();
    if (world.hasCollisionReport(m_botIndex)) {
        BotCollisionReport report;
        if (world.getCollisionReport(m_botIndex, report)) {
            for (int i = 0; i < 3; ++i)
                m_contact.report[i] = report.vectors[i];
            m_contact.reportValue = report.value;
        }
        m_contact.fresh = true;
        m_contact.reported = true;
        m_contact.reportValid = true;
        world.acknowledgeCollisionReport(m_botIndex);
    }

    if (m_needsNewPlan || !m_currentPlan) {
        delete m_currentPlan;
        m_currentPlan = nullptr;
        m_lookController->setOverride(false);
        refreshUnitAndDefaultPlan();
    }

    if (!m_needsNewPlan) {
        resetInputs(true, false, false);
        if (m_delayedSwitchTime != 0.0) {
            refreshKitItems();
            if (world.getGameTime() > m_delayedSwitchTime) {
                BotArmamentItem item;
                if (world.getItemCount(m_vehicleHandle) > 0 && world.getItem(m_vehicleHandle, 0, item))
                    useItem(item.weaponHandle, kDelayedSwitchValue, true);
                m_delayedSwitchTime = 0.0;
            }
        }
        bool running = true;
        bool finished = false;
        if (m_interpreters) {
            m_interpreters->interpret(m_currentPlan, *this, running, finished);
        } else {
            // Without an interpreter table nothing can run the plan.
            running = false;
            finished = true;
        }
        updateEquipment();
        m_needsNewPlan = finished || !running;
        if (m_needsNewPlan) {
            setKeepPlan(false);
            m_turnLock = false;
            resetInputs(true, true, true);
            m_lookController->clearFocus();
        }
    }
    runLookController();
    applyStance();
    return !m_needsNewPlan;
}

void Bot::runLookController()
{
    LookController& look = *m_lookController;
    if (m_scanOnly)
        look.updateScanOnly();
    else
        look.update();
    if (look.getStatement()) {
        look.setLocked(true);
        look.executeStatement();
        look.setLocked(false);
    }
}

namespace {

// What a decision's effective weights read, taken once per decision: the
// bot's weights, the previous behaviour's modifier row and the urgency
// state's chosen behaviour with its curve's factor. The weights and the
// slots are sized with the bot and never move, a behaviour keeps its curve,
// a curve answers from the time alone, and only the decision changes the
// urgency state.
class DecisionWeights {
public:
    // scaled: there was a previous behaviour; before: its slot's behaviour
    // (null when the slot was emptied, which modifies nothing).
    DecisionWeights(const float* weights, const bool& needsNewPlan, bool scaled, const Behaviour* before,
                    Behaviour* const* bound, std::size_t boundCount, const UrgencyState& state, double now)
        : m_weights(weights), m_needsNewPlan(needsNewPlan), m_scaled(scaled), m_state(state), m_now(now),
          m_current(state.currentBehaviour)
    {
        const std::vector<float>* row = before ? before->getModifierRow() : nullptr;
        m_hasRow = row != nullptr;
        if (row) {
            m_row = row->data();
            m_rowSize = row->size();
        }
        // The chosen behaviour in its own slot: its factor, once.
        if (m_scaled && m_current >= 0 && static_cast<std::size_t>(m_current) < boundCount) {
            const Behaviour* chosen = bound[m_current];
            if (chosen && chosen->getIndex() == m_current)
                m_factors[1] = state.currentFactor(*chosen, now);
        }
    }

    // The effective weight of the behaviour bound at index. Read again for
    // every entry: an evaluation may ask the bot for a new plan.
    float at(std::uint16_t index, const Behaviour& behaviour) const
    {
        const float weight = m_weights[index];
        if (m_needsNewPlan || !m_scaled)
            return weight;
        // The row's entry: 1.0 without a row, 0.0 beyond it.
        const float modifier = !m_hasRow ? 1.0f : index < m_rowSize ? m_row[index] : 0.0f;
        // The factor is 1.0 but for the chosen behaviour. A behaviour bound
        // in the slot of its own index is the chosen one exactly when that
        // slot is the chosen index: its factor is looked up, not branched
        // on, as which entry that is differs from bot to bot. A behaviour
        // bound in another slot reads its own curve.
        if (behaviour.getIndex() != index) [[unlikely]]
            return m_state.currentFactor(behaviour, m_now) * modifier * weight;
        return m_factors[index == m_current] * modifier * weight;
    }

private:
    const float* m_weights;
    const bool& m_needsNewPlan;
    bool m_scaled;
    bool m_hasRow = false;
    const float* m_row = nullptr;
    std::size_t m_rowSize = 0;
    const UrgencyState& m_state;
    double m_now;
    int m_current;
    // 1.0, and the chosen behaviour's factor.
    float m_factors[2] = {1.0f, 1.0f};
};

} // namespace

void Bot::collectTaken(std::size_t group, std::size_t taken)
{
    for (std::size_t g = 0; g < group; ++g)
        m_evaluated.insert(m_evaluated.end(), m_behaviourGroups[g].begin(), m_behaviourGroups[g].end());
    const std::vector<std::uint16_t>& last = m_behaviourGroups[group];
    m_evaluated.insert(m_evaluated.end(), last.begin(), last.begin() + static_cast<std::ptrdiff_t>(taken));
}

int Bot::decide(double budget)
{
    BotWorld& world = botWorld();
    if (!m_enabled) {
        dropPlan();
        return 0;
    }
    const int previous = m_urgencyState->currentBehaviour;

    if (!m_vehicleChanged) {
        bool hasVehicle = false;
        const int handle = playerVehicleHandle(hasVehicle);
        if (hasVehicle) {
            m_vehicleChanged = handle != m_vehicleHandle;
        } else {
            m_vehicleHandle = -1;
            m_vehicleChanged = true;
        }
    }
    if (m_vehicleChanged) {
        bool hasVehicle = false;
        if (handleVehicleChange(&hasVehicle)) {
            dropPlan();
            if (!hasVehicle || !world.hasRecord(m_vehicleHandle)) {
                m_vehicleLost = true;
                m_vehicleHandle = -1;
                return 0;
            }
            bindBehavioursForVehicle();
        } else if (m_vehicleLost) {
            bindBehavioursForVehicle();
            clearFollowerPath();
            m_vehicleLost = false;
        }
        m_vehicleChanged = false;
    }

    const double start = world.getRealTime();
    if (m_restartDecision) {
        m_needsNewPlan = true;
        m_restartDecision = false;
    }
    const double now = world.getGameTime();
    if (m_needsNewPlan) {
        m_urgencyState->decisionTime = now;
        m_urgencyState->currentBehaviour = -1;
    }

    // The previous behaviour's modifier row scales every weight.
    const bool scaled = previous != -1;
    Behaviour* const* const bound = m_behaviours.data();
    const std::size_t boundCount = m_behaviours.size();
    const DecisionWeights weights(m_behaviourWeights.data(), m_needsNewPlan, scaled,
                                  scaled ? getBehaviourAt(previous) : nullptr, bound, boundCount, *m_urgencyState,
                                  now);

    // First pass: the queues in order, each entry evaluated in full and set
    // aside, the clock read after every entry. The entries taken from a
    // group leave it when the pass ends, to be queued again by their levels.
    // While every entry taken is a bound behaviour queued in its own level's
    // group, the pass leaves the groups as it found them: the entries set
    // aside are then the ones taken, listed only when the pass stops early
    // or meets an entry that must move.
    int evaluated = 0;
    m_evaluated.clear();
    const double deadline = start + budget;
    const std::size_t groupCount = m_behaviourGroups.size();
    std::size_t stoppedAt = groupCount;
    std::size_t takenAtStop = 0;
    bool inPlace = true;
    for (std::size_t g = 0; g < groupCount && stoppedAt == groupCount; ++g) {
        const std::uint16_t* const entries = m_behaviourGroups[g].data();
        const std::size_t size = m_behaviourGroups[g].size();
        for (std::size_t taken = 0; taken < size;) {
            const std::uint16_t index = entries[taken++];
            Behaviour* const behaviour = index < boundCount ? bound[index] : nullptr;
            if (behaviour) {
                if (inPlace && static_cast<std::size_t>(behaviour->getEvaluationLevel()) != g) {
                    collectTaken(g, taken - 1);
                    inPlace = false;
                }
                const float weight = weights.at(index, *behaviour);
                if (weight > 0.0f) {
                    ++evaluated;
                    behaviour->evaluateUrgency(*this, true, weight);
                }
                if (!inPlace)
                    m_evaluated.push_back(index);
            } else if (inPlace) {
                collectTaken(g, taken - 1);
                inPlace = false;
            }
            if (world.getRealTime() >= deadline) {
                stoppedAt = g;
                takenAtStop = taken;
                if (inPlace)
                    collectTaken(g, taken);
                break;
            }
        }
    }
    const bool requeue = !inPlace || stoppedAt < groupCount;
    if (requeue) {
        for (std::size_t g = 0; g < stoppedAt && g < groupCount; ++g)
            m_behaviourGroups[g].clear();
        if (stoppedAt < groupCount) {
            std::vector<std::uint16_t>& group = m_behaviourGroups[stoppedAt];
            group.erase(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(takenAtStop));
        }
    }
    // Second pass, once the budget ran out: the cheap evaluation of what is
    // left from the group the pass stopped in (never group 0), each group
    // then moving one place towards the front.
    if (stoppedAt < m_behaviourGroups.size()) {
        for (std::size_t h = std::max<std::size_t>(stoppedAt, 1); h < m_behaviourGroups.size(); ++h) {
            std::vector<std::uint16_t>& group = m_behaviourGroups[h];
            std::size_t kept = 0;
            for (std::size_t k = 0; k < group.size(); ++k) {
                const std::uint16_t index = group[k];
                Behaviour* const behaviour = index < boundCount ? bound[index] : nullptr;
                if (!behaviour)
                    continue;
                const float weight = weights.at(index, *behaviour);
                if (weight > 0.0f)
                    behaviour->evaluateUrgency(*this, false, weight);
                group[kept++] = index;
            }
            group.resize(kept);
            std::vector<std::uint16_t>& front = m_behaviourGroups[h - 1];
            front.insert(front.end(), group.begin(), group.end());
            group.clear();
        }
    }

    if (m_selector && (m_needsNewPlan || m_selector->needsDecision(*this, kUnchangedLow, kUnchangedHigh)))
        m_selector->chooseBest(*this);
    Behaviour* best = m_selector ? m_selector->getBest() : nullptr;
    if (best) {
        m_urgencyState->currentBehaviour = best->getIndex();
        m_urgencyState->decisionTime = now;
        if (m_currentPlan) {
            if (m_needsNewPlan)
                dropPlan();
            else
                m_currentPlan->setOwner(best);
        }
        BAPStatement* plan = best->buildPlan(*this);
        if (plan != m_currentPlan) {
            if (m_currentPlan) {
                m_currentPlan->setOwner(this);
                delete m_currentPlan;
                m_currentPlan = nullptr;
            }
            resetInputs(true, true, true);
        }
        m_currentPlan = plan;
        if (plan) {
            m_needsNewPlan = false;
            m_planIsDefault = false;
            ownPlan(plan);
        } else {
            m_needsNewPlan = true;
        }
    }
    // Without a behaviour above 0 the running plan stays and a new one is
    // still wanted.

    if (requeue) {
        for (std::uint16_t index : m_evaluated) {
            const Behaviour* behaviour = m_behaviours[index];
            if (!behaviour)
                continue;
            const std::size_t level = behaviour->getEvaluationLevel();
            if (m_behaviourGroups.size() < level + 1)
                m_behaviourGroups.resize(level + 1);
            m_behaviourGroups[level].push_back(index);
        }
    }
    m_evaluated.clear();
    return evaluated;
}

bool Bot::handleVehicleChange(bool* hasVehicle)
{
    BotWorld& world = botWorld();
    IAIObject* vehicle = m_player ? m_player->getVehicleAIObject() : nullptr;
    m_restartDecision = true;
    m_needsNewPlan = true;
    m_planIsDefault = false;
    if (!vehicle) {
        clearFollowerPath();
        m_vehicleHandle = -1;
        if (hasVehicle)
            *hasVehicle = false;
        return true;
    }
    if (hasVehicle)
        *hasVehicle = true;
    const int handle = vehicle->getKnowledge(m_team, false);
    if (handle != -1 && handle == m_vehicleHandle && !m_useGlobalDefaultBehaviour)
        return false;
    if (BotManager* manager = BotManager::instance())
        manager->setBotObject(this, vehicle);

    m_airborne = false;
    m_takeoffPoint = math::Vec3();
    const int old = m_vehicleHandle;
    m_vehicleChangeTime = world.getGameTime();
    const int fresh = vehicle->getKnowledge(m_team, false);
    if (world.hasRecord(old))
        world.scaleClaim(old, kLeftVehicleClaim);
    if (!world.hasRecord(fresh)) {
        m_vehicleHandle = -1;
        return true;
    }
    world.scaleClaim(fresh, kEnteredVehicleClaim);
    m_vehicleHandle = fresh;
    setKeepPlan(false);
    clearFollowerPath();
    m_aimOffset = math::Vec3();
    resetInputs(true, true, true);
    return true;
}

} // namespace ai
