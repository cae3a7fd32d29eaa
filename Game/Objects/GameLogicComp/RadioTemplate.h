/*
 * Stores the texts and numbers that the radio runtime and the console save read; it sends nothing
 * itself. Setters overwrite without checking and text getters return copies. RadioRuntime asks for
 * a text at the moment of an event, so a change here also reaches runtimes that already exist.
 */
#pragma once
// The radio template component: the radio message each event of an object
// of the template sends to its team and the other, the game event of its
// destruction and its proximity indication.

#include "Game/Objects/GameLogicComp/GameLogicComponentIds.h"
#include "Game/Objects/GameLogicComp/GameLogicTemplateComponent.h"

#include <string>

namespace game {

class RadioTemplate final : public GameLogicTemplateComponent {
public:
    // The constructor passes this pair to the base, and activeGameLogicComponent looks the
    // component up by the same pair before casting to this class, so the ids must belong to this
    // class alone.
    static constexpr int kClassId = kClassIdRadioTemplate;
    static constexpr int kFamilyId = kFamilyIdRadio;

    RadioTemplate();

    // Goes to the driver of the object, not to a team, and once until allowed again.
    void setFailMessage(std::string value) { m_failMessage = std::move(value); }
    std::string getFailMessage() const { return m_failMessage; }
    // Also for the driver; a text containing "AUTO_" is sent as automatic.
    void setUseMessage(std::string value) { m_useMessage = std::move(value); }
    std::string getUseMessage() const { return m_useMessage; }
    // The destroyed message is the one told to the object's own team; both
    // names reach it.
    void setDestroyedMessage(std::string value) { m_destroyedMessage = std::move(value); }
    std::string getDestroyedMessage() const { return m_destroyedMessage; }
    // Writes the same field as setDestroyedMessage, so the later of the two calls wins.
    void setFriendlyDestroyedMessage(std::string value) { m_destroyedMessage = std::move(value); }
    std::string getFriendlyDestroyedMessage() const { return m_destroyedMessage; }
    // Told to the other team: for an object of team 1 it goes to team 2.
    void setEnemyDestroyedMessage(std::string value) { m_enemyDestroyedMessage = std::move(value); }
    std::string getEnemyDestroyedMessage() const { return m_enemyDestroyedMessage; }
    void setEnemyFireMessage(std::string value) { m_enemyFireMessage = std::move(value); }
    std::string getEnemyFireMessage() const { return m_enemyFireMessage; }
    // Sent to the object's own team at each shot, with no once-only flag, while the enemy fire
    // text goes to the other team.
    void setFriendlyFireMessage(std::string value) { m_friendlyFireMessage = std::move(value); }
    std::string getFriendlyFireMessage() const { return m_friendlyFireMessage; }
    // Posted to the object's own team once; after that it takes a destruction followed by a repair
    // before it can be posted again.
    void setDamageMessage(std::string value) { m_damageMessage = std::move(value); }
    std::string getDamageMessage() const { return m_damageMessage; }
    // Posted only after a destruction, which arms it.
    void setRepairedMessage(std::string value) { m_repairedMessage = std::move(value); }
    std::string getRepairedMessage() const { return m_repairedMessage; }
    void setSpottedMessage(std::string value) { m_spottedMessage = std::move(value); }
    std::string getSpottedMessage() const { return m_spottedMessage; }
    void setFriendlyTeamChangeMessage(std::string value) { m_friendlyTeamChangeMessage = std::move(value); }
    std::string getFriendlyTeamChangeMessage() const { return m_friendlyTeamChangeMessage; }
    void setEnemyTeamChangeMessage(std::string value) { m_enemyTeamChangeMessage = std::move(value); }
    std::string getEnemyTeamChangeMessage() const { return m_enemyTeamChangeMessage; }
    void setNeutralTeamChangeMessage(std::string value) { m_neutralTeamChangeMessage = std::move(value); }
    std::string getNeutralTeamChangeMessage() const { return m_neutralTeamChangeMessage; }
    // Stored as given, with no range check; -1 stands for unset.
    void setDestroyedGameEvent(int value) { m_destroyedGameEvent = value; }
    int getDestroyedGameEvent() const { return m_destroyedGameEvent; }
    void setIndicationDistance2D(bool value) { m_indicationDistance2D = value; }
    bool getIndicationDistance2D() const { return m_indicationDistance2D; }
    // Zero or less counts as unset when saving, so only positive distances are written.
    void setCloseToIndicationDist(int value) { m_closeToIndicationDist = value; }
    int getCloseToIndicationDist() const { return m_closeToIndicationDist; }
    void setCloseToIndicationType(int value) { m_closeToIndicationType = value; }
    int getCloseToIndicationType() const { return m_closeToIndicationType; }

private:
    // Private because they are reached through the base: createRuntimeComponent calls this one
    // after preparation, and saveConsoleLines calls appendSaveLines.
    core::IRefCounted* makeRuntime() override;
    void appendSaveLines(ComponentSaveLines& lines) override;

    // The texts start empty, and an empty one is neither sent by the runtime nor saved.
    std::string m_failMessage;
    std::string m_useMessage;
    std::string m_damageMessage;
    // Shared by the plain and the friendly accessors.
    std::string m_destroyedMessage;
    std::string m_enemyDestroyedMessage;
    std::string m_friendlyFireMessage;
    std::string m_enemyFireMessage;
    std::string m_repairedMessage;
    std::string m_spottedMessage;
    std::string m_neutralTeamChangeMessage;
    std::string m_friendlyTeamChangeMessage;
    std::string m_enemyTeamChangeMessage;
    // Starts at -1 rather than 0 so that 0 remains usable as an event number.
    int m_destroyedGameEvent = -1;
    bool m_indicationDistance2D = false;
    int m_closeToIndicationDist = 0;
    int m_closeToIndicationType = 0;
};

} // namespace game
