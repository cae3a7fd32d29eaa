/*
 * Carries out the per-object side of the four components. Each runtime holds a reference on its
 * template and reads settings there when needed, apart from the starting change points, which are
 * copied at construction. Damage enters TeamChangeRuntime, is turned into points and may end in a
 * team change requested from the registered rules. Weapon and destruction events enter
 * RadioRuntime, whose flags decide whether a message goes out. The rules are fetched anew on each
 * use, so without a registration hits and messages have no effect.
 */
#include "Game/Objects/GameLogicComp/GameLogicRuntimes.h"

#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Game/Objects/GameLogicComp/GameLogicComponentRules.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Objects/GameLogicComp/RadioTemplate.h"
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace game {

GameLogicRuntime::GameLogicRuntime(int classId, world::ITemplateComponent* component)
    : m_classId(classId), m_component(component)
{
    // This reference keeps the template alive as long as the runtime, which is why derived classes
    // can keep plain typed pointers to it.
    m_component->addRef();
}

GameLogicRuntime::~GameLogicRuntime()
{
    m_component->release();
}

void* GameLogicRuntime::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == world::kIdObjectExtension || interfaceId == m_classId)
        return static_cast<world::IObjectExtension*>(this);
    return nullptr;
}

// ------------------------------------------------------------------ ability

AbilityRuntime::AbilityRuntime(AbilityTemplate* component)
    : GameLogicRuntime(kClassIdAbilityRuntime, component), m_template(component)
{
}

void* AbilityRuntime::queryInterface(int interfaceId)
{
    // Tested before the base, which would answer the same id with its IObjectExtension pointer, a
    // different base of this object. Callers must cast the void pointer back through the type used
    // here.
    if (interfaceId == kClassIdAbilityRuntime)
        return static_cast<core::IRefCounted*>(static_cast<world::IAbilityComponent*>(this));
    return GameLogicRuntime::queryInterface(interfaceId);
}

const world::AbilityRecord& AbilityRuntime::getAbilityRecord()
{
    const AbilityTemplate& t = *m_template;
    // Starts from a fresh record so that fields not set below return to their defaults. The caller
    // gets a reference to this member, so the next call rewrites what it sees.
    m_record = world::AbilityRecord();
    m_record.leadingFlags[0] = t.getHasZoomUpgradeAbility();
    m_record.leadingFlags[1] = t.getHasScopeStabilizerAbility();
    m_record.range = static_cast<float>(t.getRadarRadius());
    m_record.factors[0] = t.getSprintRechargeModifier();
    m_record.factors[1] = t.getSprintUseModifier();
    m_record.kind = t.getNetworkableHudRevealTime();
    m_record.trailingFlags[0] = t.getNetworkableHudShowKit();
    m_record.trailingFlags[1] = t.getNetworkableHudShowVehicle();
    m_record.trailingFlags[2] = t.getNetworkableHudShowCloaked();
    return m_record;
}

// -------------------------------------------------------------- team change

TeamChangeRuntime::TeamChangeRuntime(TeamChangeTemplate* component)
    : GameLogicRuntime(kClassIdTeamChangeRuntime, component), m_template(component),
      m_changePoints(component->getChangePoints())
{
}

float TeamChangeRuntime::getMaxChangePoints() const
{
    return m_template->getMaxChangePoints();
}

int TeamChangeRuntime::getDefaultMaterial() const
{
    return m_template->getDefaultMaterial();
}

// Only the upper end is bounded: with a maximum of 100, 120 is stored as 100 but -5 stays -5. This
// never triggers a hand-over, and hits do not update the previous value.
void TeamChangeRuntime::setChangePoints(float value)
{
    m_previousChangePoints = m_changePoints;
    m_changePoints = std::min(value, getMaxChangePoints());
}

void* TeamChangeRuntime::queryInterface(int interfaceId)
{
    if (interfaceId == kClassIdTeamChangeRuntime)
        return static_cast<core::IRefCounted*>(static_cast<world::ITeamChangeComponent*>(this));
    return GameLogicRuntime::queryInterface(interfaceId);
}

void TeamChangeRuntime::takeTeamDamage(float percent, world::IObject* attacker)
{
    // Stored before the hit is worked out, because setPointsForTeam passes it on to
    // changeObjectTeam.
    m_lastAttacker = attacker;
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    takeTeamDamageFromTeam(percent, rules && attacker ? rules->attackerTeam(attacker) : 0);
}

void TeamChangeRuntime::applyAmount(float amount, world::IPlayer* giver)
{
    m_lastAttacker = giver ? giver->getVehicle() : nullptr;
    // A missing giver or a team of zero or less becomes team 0, which can wear points down but
    // cannot take the object over.
    takeTeamDamageFromTeam(amount, giver && giver->getTeam() > 0 ? giver->getTeam() : 0);
}

void TeamChangeRuntime::takeTeamDamageFromTeam(float percent, int team)
{
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    // Clients leave the points alone. A NaN or infinite percentage is dropped because it would
    // otherwise spoil the stored points for later hits.
    if (!rules || !rules->isServer() || !std::isfinite(percent))
        return;
    // With a maximum of 200, a hit of 25 percent takes 50 points. A negative percentage adds
    // points, up to the maximum.
    const float amount = percent * 0.01f * getMaxChangePoints();
    setPointsForTeam(m_changePoints - amount, team);
}

void TeamChangeRuntime::onTeamChanged(int previousTeam, int newTeam)
{
    world::IObject* object = getObject();
    // The pointer is cast to IRadioEvents first, matching what RadioRuntime::queryInterface
    // returns for kExtRadio, and only then down to the runtime.
    if (void* radio = object ? object->getExtension(kClassIdRadioRuntime, world::kExtRadio) : nullptr)
        static_cast<RadioRuntime*>(static_cast<world::IRadioEvents*>(radio))->sendTeamChangeMessage(previousTeam,
                                                                                                    newTeam);
}

void TeamChangeRuntime::setPointsForTeam(float value, int team)
{
    // Example with a maximum of 100: at 10 points a 20 percent hit gives -10, which is below 10,
    // so a hit by a team requests the change. At 0 points a zero percent hit gives 0, which is not
    // below 0, so nothing is requested. The request comes last in the condition because it has
    // effects.
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    // Points that run out under an enemy hit hand the object over; a hit
    // that leaves points, or one by nobody's team, only wears them down.
    if (team != 0 && value <= 0.0f && value < std::ceil(m_changePoints) && rules && rules->isServer() &&
        getObject() && rules->changeObjectTeam(getObject(), m_lastAttacker, team)) {
        m_changePoints = getMaxChangePoints();
        return;
    }
    // Also reached when the rules refuse the change. The points may then stay at or below zero,
    // and a further damaging hit by a team asks again.
    m_changePoints = std::min(value, getMaxChangePoints());
}

// ------------------------------------------------------------- script events

ScriptEventRuntime::ScriptEventRuntime(PythonTemplate* component)
    : GameLogicRuntime(kClassIdScriptEventRuntime, component), m_template(component)
{
}

ScriptEventRuntime* findScriptEventsUp(world::IObject* object)
{
    for (; object; object = object->getParent()) {
        // This runtime has no queryInterface of its own, so its class id yields the base's
        // IObjectExtension pointer; the cast goes back the same way.
        if (void* found = object->getExtension(kClassIdScriptEventRuntime, kClassIdScriptEventRuntime))
            return static_cast<ScriptEventRuntime*>(static_cast<world::IObjectExtension*>(found));
    }
    return nullptr;
}

// The base's start calls this too, so the flags are cleared on each start, while setObject leaves
// them as they are.
void ScriptEventRuntime::attach(world::IObject* object)
{
    GameLogicRuntime::attach(object);
    m_firstFlag = false;
    m_secondFlag = false;
}

// -------------------------------------------------------------------- radio

int radioOtherTeam(int team)
{
    // Team 0 would also give 1, so callers must rule out "no team" first.
    return team == 1 ? 2 : 1;
}

RadioRuntime::RadioRuntime(RadioTemplate* component)
    : GameLogicRuntime(kClassIdRadioRuntime, component), m_template(component)
{
}

// Asked of the rules at each message, so it follows team changes; 0 without rules or object.
int RadioRuntime::team() const
{
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    return rules && getObject() ? rules->objectTeam(getObject()) : 0;
}

namespace {

// True implies that rules are registered, which lets the send methods use them without another
// null check.
bool radioDriverTakesMessages(world::IObject* object)
{
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    return rules && object && rules->driverTakesMessages(object);
}

void radioPost(int team, const std::string& message, world::IObject* object)
{
    IGameLogicComponentRules* rules = getGameLogicComponentRules();
    if (rules && team != 0 && !message.empty())
        rules->postRadioMessage(team, message, object);
}

} // namespace

void RadioRuntime::sendFailMessage(bool flag)
{
    // A false flag, such as a released trigger, neither sends nor uses up the one message.
    if (!flag || !m_canSendFail || !radioDriverTakesMessages(getObject()))
        return;
    const std::string message = m_template->getFailMessage();
    if (!message.empty())
        getGameLogicComponentRules()->sendDriverRadioMessage(getObject(), message, false);
    // Used up even when the template has no text; setCanSendFail(true) allows it again.
    m_canSendFail = false;
}

void RadioRuntime::sendUseMessage(bool flag)
{
    if (!flag || !m_canSendUse || !radioDriverTakesMessages(getObject()))
        return;
    // "AUTO_" anywhere in the text, not just at its start, makes the message automatic.
    const std::string message = m_template->getUseMessage();
    if (!message.empty())
        getGameLogicComponentRules()->sendDriverRadioMessage(getObject(), message,
                                                             message.find("AUTO_") != std::string::npos);
    m_canSendUse = false;
}

void RadioRuntime::setCanSendFail(bool value)
{
    // Allowing is always accepted, but blocking only when the driver takes messages, the same
    // condition under which sending would block it.
    if (!value && !radioDriverTakesMessages(getObject()))
        return;
    m_canSendFail = value;
}

void RadioRuntime::setCanSendUse(bool value)
{
    if (!value && !radioDriverTakesMessages(getObject()))
        return;
    m_canSendUse = value;
}

void* RadioRuntime::queryInterface(int interfaceId)
{
    if (interfaceId == world::kExtRadio)
        return static_cast<world::IRadioEvents*>(this);
    return GameLogicRuntime::queryInterface(interfaceId);
}

void RadioRuntime::sendDamageMessage()
{
    if (!m_damageArmed)
        return;
    radioPost(team(), m_template->getDamageMessage(), getObject());
    // Disarmed even if nothing was posted, for instance for team 0. Only an accepted repair arms
    // it again.
    m_damageArmed = false;
}

void RadioRuntime::sendDestroyedMessage()
{
    if (!m_destroyedArmed)
        return;
    const int own = team();
    if (own != 0) {
        radioPost(own, m_template->getFriendlyDestroyedMessage(), getObject());
        radioPost(radioOtherTeam(own), m_template->getEnemyDestroyedMessage(), getObject());
    }
    // Destroyed and repaired arm each other, so repeated events of one kind stay silent until the
    // other has come.
    m_destroyedArmed = false;
    m_repairedArmed = true;
}

void RadioRuntime::sendRepairedMessage()
{
    // Not armed at first, so a repair event before any destruction does nothing and does not rearm
    // the damage message either.
    if (!m_repairedArmed)
        return;
    radioPost(team(), m_template->getRepairedMessage(), getObject());
    m_repairedArmed = false;
    m_destroyedArmed = true;
    m_damageArmed = true;
}

void RadioRuntime::sendFireMessage()
{
    const int own = team();
    // Without this return, radioOtherTeam(0) would send the enemy text to team 1.
    if (own == 0)
        return;
    radioPost(own, m_template->getFriendlyFireMessage(), getObject());
    radioPost(radioOtherTeam(own), m_template->getEnemyFireMessage(), getObject());
}

void RadioRuntime::sendTeamChangeMessage(int, int) {}

} // namespace game
