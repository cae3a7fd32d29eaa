#pragma once
// The runtime halves of the ability, team change, radio and script-event
// template components: one per object of a template that has the
// component, filed on the object under the runtime's class id.

#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Scene/Object/AbilityRecord.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IRadioEvents.h"
#include "Scene/Object/ITeamChangeComponent.h"

#include <string>

namespace world {
class ITemplateComponent;
}

namespace game {

class AbilityTemplate;
class TeamChangeTemplate;
class RadioTemplate;
class PythonTemplate;

// The shared part: the template (held), the object and the extension
// answers.
class GameLogicRuntime : public core::RefCounted<world::IObjectExtension> {
public:
    // Answers 1, 50043 and the runtime's class id.
    void* queryInterface(int interfaceId) override;
    int getClassId() override { return m_classId; }
    void setObject(world::IObject* object) override { m_object = object; }
    world::IObject* getObject() const { return m_object; }
    void start(world::IObject* object) override { attach(object); }
    void stop() override {}
    bool needsUpdate() override { return false; }
    virtual void attach(world::IObject* object) { m_object = object; }

protected:
    GameLogicRuntime(int classId, world::ITemplateComponent* component);
    ~GameLogicRuntime() override;

private:
    int m_classId;
    world::ITemplateComponent* m_component;
    world::IObject* m_object = nullptr;
};

// The ability values are read from the template by their users; its own
// id also answers the ability record a kit merges into its wearer's.
class AbilityRuntime final : public GameLogicRuntime, public world::IAbilityComponent {
public:
    explicit AbilityRuntime(AbilityTemplate* component);
    AbilityTemplate* getTemplate() const { return m_template; }

    int addRef() override { return GameLogicRuntime::addRef(); }
    int getRefCount() override { return GameLogicRuntime::getRefCount(); }
    int release() override { return GameLogicRuntime::release(); }
    void* queryInterface(int interfaceId) override;
    // Built from the template's values at each call: the upgrade flags
    // (zoom, scope stabiliser), the radar radius as the range, the sprint
    // recharge and use modifiers, the map display's reveal time as the kind
    // and its kit, vehicle and cloaked flags.
    const world::AbilityRecord& getAbilityRecord() override;

private:
    AbilityTemplate* m_template;
    world::AbilityRecord m_record;
};

// Capture by damage: enemy hits wear the change points down; when they run
// out on the server, the object goes over to the attacker's team and the
// points refill. Its own id also answers the team-change face through which
// the game rules' team-change support reaches it.
class TeamChangeRuntime final : public GameLogicRuntime, public world::ITeamChangeComponent {
public:
    explicit TeamChangeRuntime(TeamChangeTemplate* component);

    int addRef() override { return GameLogicRuntime::addRef(); }
    int getRefCount() override { return GameLogicRuntime::getRefCount(); }
    int release() override { return GameLogicRuntime::release(); }
    void* queryInterface(int interfaceId) override;

    // The team-change face: the points; a giver's amount counts as a hit of
    // that percentage by the giver's team; the hand-over happens within the
    // hit, so the update has nothing left to do; a team change of the
    // object is passed to its radio, which plays it where a local player
    // hears it.
    float getValue() override { return m_changePoints; }
    void setValue(float value) override { setChangePoints(value); }
    void applyAmount(float amount, world::IPlayer* giver) override;
    void updateTeam() override {}
    void onTeamChanged(int previousTeam, int newTeam) override;

    // Remembers the points, then holds the new value at the maximum.
    void setChangePoints(float value);
    float getChangePoints() const { return m_changePoints; }
    float getPreviousChangePoints() const { return m_previousChangePoints; }
    float getMaxChangePoints() const;
    int getDefaultMaterial() const;
    world::IObject* getLastAttacker() const { return m_lastAttacker; }
    // A hit of percent of the maximum by the attacker's team.
    void takeTeamDamage(float percent, world::IObject* attacker);

private:
    void takeTeamDamageFromTeam(float percent, int team);
    void setPointsForTeam(float value, int team);

    TeamChangeTemplate* m_template;
    world::IObject* m_lastAttacker = nullptr;
    float m_changePoints;
    float m_previousChangePoints = 0.0f;
};

// The script-event flags the game rules keep per object; attach clears
// them.
class ScriptEventRuntime final : public GameLogicRuntime {
public:
    explicit ScriptEventRuntime(PythonTemplate* component);
    void attach(world::IObject* object) override;
    PythonTemplate* getTemplate() const { return m_template; }
    void setFirstFlag(bool value) { m_firstFlag = value; }
    bool getFirstFlag() const { return m_firstFlag; }
    void setSecondFlag(bool value) { m_secondFlag = value; }
    bool getSecondFlag() const { return m_secondFlag; }

private:
    PythonTemplate* m_template;
    bool m_firstFlag = false;
    bool m_secondFlag = false;
};

// The radio messages of an object. Fail and use messages go once to the
// driver; damage, destroyed and repaired messages fire once each until the
// opposite event arms them again; fire messages go every time.
class RadioRuntime final : public GameLogicRuntime, public world::IRadioEvents {
public:
    explicit RadioRuntime(RadioTemplate* component);

    // Its own id answers the radio events; the rest as every runtime.
    void* queryInterface(int interfaceId) override;
    // The destroyed message; a return from a wreck sends the repaired one.
    void onDestroyed() override { sendDestroyedMessage(); }
    void onEvent(int) override { sendRepairedMessage(); }
    // A weapon's notices: a shot is the fire message; a dry fire or an
    // empty click the fail message; a trigger pull, a finished reload and a
    // changed input the use message.
    void onWeaponShot() override { sendFireMessage(); }
    void onWeaponReloadDone() override { sendUseMessage(true); }
    void onWeaponDryFire(bool pressed) override { sendFailMessage(pressed); }
    void onWeaponTrigger(bool pressed) override { sendUseMessage(pressed); }
    void onWeaponEmptyClick() override { sendFailMessage(true); }
    void onWeaponInputChanged() override { sendUseMessage(true); }

    void sendFailMessage(bool flag);
    void sendUseMessage(bool flag);
    void sendDamageMessage();
    void sendDestroyedMessage();
    void sendRepairedMessage();
    void sendFireMessage();
    // Played only where a local player hears it; the server has none.
    void sendTeamChangeMessage(int previousTeam, int newTeam);
    void setCanSendFail(bool value);
    bool getCanSendFail() const { return m_canSendFail; }
    void setCanSendUse(bool value);
    bool getCanSendUse() const { return m_canSendUse; }
    bool isDamageArmed() const { return m_damageArmed; }
    bool isDestroyedArmed() const { return m_destroyedArmed; }
    bool isRepairedArmed() const { return m_repairedArmed; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

private:
    int team() const;

    RadioTemplate* m_template;
    bool m_canSendFail = true;
    bool m_canSendUse = true;
    bool m_repairedArmed = false;
    bool m_destroyedArmed = true;
    bool m_damageArmed = true;
    std::string m_name;
};

// The script events of an object's template: the runtime of the first
// object up the chain (from the object itself) that carries one, or null.
ScriptEventRuntime* findScriptEventsUp(world::IObject* object);

// The other team of a team's object: 1 gives 2, anything else 1.
int radioOtherTeam(int team);

} // namespace game
