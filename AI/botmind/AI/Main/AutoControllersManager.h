#pragma once
// The auto controllers: one entry per object the game handed over, with
// the player and the bot the AI made for it, its template, its linked
// player and three flags. While the level loads the controllers are only
// collected; startControllers activates them (a player of kind 2 from the
// game effector, an auto-controller bot, the template applied), and from
// then on a controller added is activated at once. Controllers that report
// no team at activation wait in the pending list for processPendingTeams.
// An entry whose player or bot has gone is dropped by the next operation
// that finds it so. The first manager made is published to the game as
// "IAIAutoControllersManager".

#include "AI/Interface/IAIAutoControllersManager.h"
#include "AI/Main/PublishedInterface.h"

#include <map>
#include <memory>
#include <vector>

namespace ai {

struct AutoControllerTemplate;
class AutoControllerHost;
class AutoControllerTemplateManager;
class Bot;

struct ControllerEntry {
    IAIControllerObject* m_controller = nullptr;
    int m_playerId = -1;
    int m_linkedPlayerIndex = -1;
    // Null when the template name named no template.
    const AutoControllerTemplate* m_template = nullptr;
    IAIPlayer* m_linkedPlayer = nullptr;
    int m_savedValue = 0;
    bool m_enabled = true;
    bool m_flagA = false;
    bool m_flagB = false;
    bool m_flagC = false;
};

class AutoControllersManager final
    : public PublishedInterface<IAIAutoControllersManager, published::kAutoControllersManager> {
public:
    // The templates are looked up by name when a controller is added (null:
    // no template for any).
    AutoControllersManager(AutoControllerHost& host, const AutoControllerTemplateManager* templates);
    ~AutoControllersManager() override;
    AutoControllersManager(const AutoControllersManager&) = delete;
    AutoControllersManager& operator=(const AutoControllersManager&) = delete;

    // The first manager alive (the one AI::init made); null while none.
    static AutoControllersManager* instance() { return s_instance; }

    void resetStarted() override { m_started = false; }
    void addController(IAIControllerObject* controller, const std::string& templateName) override;
    void startControllers() override;
    void processPendingTeams() override;
    bool isStarted() override { return m_started; }
    void resetController(IAIControllerObject* controller, int team, bool enabled) override;
    bool getOperatesAlone(IAIControllerObject* controller) override;
    bool getSendFireWarning(IAIControllerObject* controller) override;
    void setLinkedPlayer(IAIControllerObject* controller, IAIPlayer* player) override;
    void setTeam(IAIControllerObject* controller, int team) override;
    void setEnabled(IAIControllerObject* controller, bool enabled) override;
    bool setFlags(IAIControllerObject* controller, bool a, bool b, bool c) override;
    IAIPlayer* getLinkedPlayer(IAIPlayer* playerObject) override;
    void detachPlayer(IAIControllerObject* controller) override;
    void attachPlayer(IAIControllerObject* controller) override;
    bool getAllowTakeOver(IAIControllerObject* controller) override;

    // Gives the deployer value to the bot when the template spares the
    // deployer; false when the entry's bot is gone.
    bool setControllerValue(ControllerEntry& entry, int value);

    const ControllerEntry* find(IAIControllerObject* controller) const;
    std::size_t getCount() const { return m_entries.size(); }
    std::size_t getPendingCount() const { return m_pendingTeam.size(); }
    // The player id of the first entry that has a player; -1 when none.
    int firstPlayerId() const;

private:
    ControllerEntry* entryOf(IAIControllerObject* controller);
    // Removes the entry everywhere (the pending list too).
    void drop(IAIControllerObject* controller);
    bool activate(ControllerEntry& entry);
    static void takeUpObject(Bot& bot);
    bool setTeam(ControllerEntry& entry, int team);
    bool setLinkedPlayer(ControllerEntry& entry, IAIPlayer* player);

    static AutoControllersManager* s_instance;

    AutoControllerHost& m_host;
    const AutoControllerTemplateManager* m_templates;
    std::map<IAIControllerObject*, std::unique_ptr<ControllerEntry>> m_entries;
    std::map<IAIPlayer*, ControllerEntry*> m_byPlayerObject;
    std::vector<ControllerEntry*> m_pendingTeam;
    bool m_started = false;
};

} // namespace ai
