/*
 * Keeps one entry per controller object and gives each a player and bot from the host, which
 * activate() seats in the controller. Controllers added before startControllers() wait for it;
 * later ones are activated at once. Those that operate alone but have no side yet queue in
 * m_pendingTeam until processPendingTeams() runs. That queue and m_byPlayerObject hold plain
 * pointers to entries, so an entry may only be removed through drop(). The calls that take an
 * entry answer false when a player or bot they need is gone, and their callers then drop the
 * controller.
 */
#include "AI/Main/AutoControllersManager.h"

#include "AI/Interface/IAIControllerObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Main/AutoControllerHost.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/Bot.h"

#include <algorithm>

namespace ai {

AutoControllersManager* AutoControllersManager::s_instance = nullptr;

AutoControllersManager::AutoControllersManager(AutoControllerHost& host,
                                               const AutoControllerTemplateManager* templates)
    : m_host(host), m_templates(templates)
{
    if (!s_instance)
        s_instance = this;
}

AutoControllersManager::~AutoControllersManager()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ControllerEntry* AutoControllersManager::entryOf(IAIControllerObject* controller)
{
    auto it = m_entries.find(controller);
    return it == m_entries.end() ? nullptr : it->second.get();
}

const ControllerEntry* AutoControllersManager::find(IAIControllerObject* controller) const
{
    auto it = m_entries.find(controller);
    return it == m_entries.end() ? nullptr : it->second.get();
}

int AutoControllersManager::firstPlayerId() const
{
    for (const auto& item : m_entries)
        if (item.second->m_playerId != -1)
            return item.second->m_playerId;
    return -1;
}

// Takes the entry out of the queue and the player lookup before destroying it, as both hold plain
// pointers to it. A pointer or reference to the entry that a caller still has is invalid
// afterwards.
void AutoControllersManager::drop(IAIControllerObject* controller)
{
    auto it = m_entries.find(controller);
    if (it == m_entries.end())
        return;
    ControllerEntry* entry = it->second.get();
    m_pendingTeam.erase(std::remove(m_pendingTeam.begin(), m_pendingTeam.end(), entry), m_pendingTeam.end());
    for (auto player = m_byPlayerObject.begin(); player != m_byPlayerObject.end();) {
        if (player->second == entry)
            player = m_byPlayerObject.erase(player);
        else
            ++player;
    }
    m_entries.erase(it);
}

void AutoControllersManager::addController(IAIControllerObject* controller, const std::string& templateName)
{
    // A second call for the same controller is ignored, so the first template stays.
    if (!controller || m_entries.count(controller))
        return;
    auto entry = std::make_unique<ControllerEntry>();
    entry->m_controller = controller;
    // An unknown name leaves null, and the template options tested here then count as off.
    entry->m_template = m_templates ? m_templates->find(templateName) : nullptr;
    // Moving the unique_ptr into the map does not move the entry, so this reference stays valid
    // below.
    ControllerEntry& added = *entry;
    m_entries.emplace(controller, std::move(entry));
    if (m_started && !activate(added))
        drop(controller);
}

void AutoControllersManager::startControllers()
{
    // Failures are collected first, because drop() erases from m_entries and would upset the loop
    // over it. Disabled entries are passed over and stay in the table.
    std::vector<IAIControllerObject*> failed;
    for (auto& item : m_entries)
        if (item.second->m_enabled && !activate(*item.second))
            failed.push_back(item.first);
    for (IAIControllerObject* controller : failed)
        drop(controller);
    m_started = true;
}

// The game seats a controller's player quietly, so no entry event tells its
// bot, and a change of side only re-reads the object's record for the new
// side. After the seating and after each change of side the bot takes up
// the object and binds the behaviours of its kind here, as a bot activated
// with its object does; else it would keep the empty behaviours it was
// made with and never choose one.
void AutoControllersManager::takeUpObject(Bot& bot)
{
    bot.handleVehicleChange(nullptr);
    bot.bindBehavioursForVehicle();
}

// Gives the entry a player and bot if it has none, seats them and sets their side. It can run
// again: an existing player id is kept, and a controller that is already running is left alone. On
// false the caller has to drop the controller.
bool AutoControllersManager::activate(ControllerEntry& entry)
{
    if (entry.m_playerId == -1) {
        // With a maximum of 4, a count of 3 lets one more in and a count of 4 refuses. Entries
        // that already have a player are not held to the limit.
        if (!m_host.hasAIMain() || m_host.countAutoControllerBots() >= m_host.getMaxAutoControllers())
            return false;
        entry.m_playerId = m_host.createControllerPlayer();
        if (entry.m_playerId == -1)
            return false;
        m_host.addAutoControllerBot(entry.m_playerId);
        // Lets getLinkedPlayer() find the entry from the bot's player object.
        if (IAIPlayer* player = m_host.getPlayerObject(entry.m_playerId))
            m_byPlayerObject[player] = &entry;
    }
    if (entry.m_controller->isRunning())
        return true;
    IAIPlayer* player = m_host.getPlayerObject(entry.m_playerId);
    if (!player)
        return false;
    const bool operatesAlone = entry.m_template && entry.m_template->m_operatesAlone;
    int team = 0;
    // Only a controller that operates alone brings its own side. A getTeam() of -1 or 0 gives side
    // 0 and queues the entry for processPendingTeams(), while 2 is used as it is. The search keeps
    // a repeated activation from queuing the entry twice.
    if (operatesAlone) {
        team = entry.m_controller->getTeam();
        if (team == -1 || team == 0) {
            team = 0;
            if (std::find(m_pendingTeam.begin(), m_pendingTeam.end(), &entry) == m_pendingTeam.end())
                m_pendingTeam.push_back(&entry);
        }
    }
    m_host.setPlayerEnabled(player, true);
    Bot* bot = m_host.getBot(entry.m_playerId);
    // The entry may already be queued at this point; the caller's drop() takes it out again.
    if (!bot)
        return false;
    // Player and bot are both enabled for the setup and the attach, and the bot holds the
    // provisional side meanwhile. Afterwards both are set to operatesAlone, so a controller that
    // does not operate alone ends up with its bot seated but disabled.
    bot->setEnabled(true);
    bot->setSpawnPending(false);
    bot->setTeam(kAutoControllerSide);
    bot->setAutoController(true);
    bot->setAutoControllerTemplate(entry.m_template);
    m_host.setPlayerEnabled(player, true);
    m_host.attach(player, entry.m_controller);
    bot->setEnabled(operatesAlone);
    m_host.setPlayerEnabled(player, operatesAlone);
    // The real side replaces the provisional one before takeUpObject(), which reads the object's
    // record for the bot's side.
    bot->setTeam(team);
    takeUpObject(*bot);
    return true;
}

void AutoControllersManager::processPendingTeams()
{
    while (!m_pendingTeam.empty()) {
        ControllerEntry* entry = m_pendingTeam.back();
        // Taken off before the work, since drop() also erases from this queue and each pass has to
        // shorten it.
        m_pendingTeam.pop_back();
        IAIControllerObject* controller = entry->m_controller;
        // The controller may have got a side since it was queued; if not, its fallback is used.
        // The entry is not queued again, whatever the fallback answers.
        int team = controller->getTeam();
        if (team == 0 || team == -1)
            team = controller->getFallbackTeam();
        if (!setTeam(*entry, team)) {
            drop(controller);
            continue;
        }
        const int value = controller->getDeployerValue();
        if (value != -1 && !setControllerValue(*entry, value))
            drop(controller);
    }
}

bool AutoControllersManager::setControllerValue(ControllerEntry& entry, int value)
{
    // Nothing to set counts as success, so the caller keeps the controller; false is left for a
    // missing bot.
    if (!entry.m_template || !entry.m_template->m_neverAttackDeployer)
        return true;
    Bot* bot = m_host.getBot(entry.m_playerId);
    if (!bot)
        return false;
    bot->setControllerValue(value);
    return true;
}

// Enables player and bot for the change of side and then leaves both as the caller asked. When
// either is gone the controller is dropped, so a caller must not use its entry after this call.
void AutoControllersManager::resetController(IAIControllerObject* controller, int team, bool enabled)
{
    ControllerEntry* entry = entryOf(controller);
    if (!entry)
        return;
    IAIPlayer* player = m_host.getPlayerObject(entry->m_playerId);
    Bot* bot = m_host.getBot(entry->m_playerId);
    if (!player || !bot) {
        drop(controller);
        return;
    }
    m_host.setPlayerEnabled(player, true);
    bot->setEnabled(true);
    bot->setSpawnPending(false);
    bot->setTeam(team);
    bot->setAutoController(true);
    bot->setEnabled(enabled);
    m_host.setPlayerEnabled(player, enabled);
}

bool AutoControllersManager::getOperatesAlone(IAIControllerObject* controller)
{
    const ControllerEntry* entry = entryOf(controller);
    // An unknown controller, or one without a template, answers false; the next two getters follow
    // the same rule.
    return entry && entry->m_template && entry->m_template->m_operatesAlone;
}

bool AutoControllersManager::getSendFireWarning(IAIControllerObject* controller)
{
    const ControllerEntry* entry = entryOf(controller);
    return entry && entry->m_template && entry->m_template->m_sendFireWarning;
}

bool AutoControllersManager::getAllowTakeOver(IAIControllerObject* controller)
{
    const ControllerEntry* entry = entryOf(controller);
    return entry && entry->m_template && entry->m_template->m_allowTakeOver;
}

// Puts the entry's own player, its bot and the controller on the linked player's side, so that the
// three agree. A null player gives side 0.
bool AutoControllersManager::setLinkedPlayer(ControllerEntry& entry, IAIPlayer* player)
{
    const int team = player ? player->getTeam() : 0;
    entry.m_linkedPlayer = player;
    if (player)
        entry.m_linkedPlayerIndex = player->getIndex();
    IAIPlayer* own = m_host.getPlayerObject(entry.m_playerId);
    Bot* bot = m_host.getBot(entry.m_playerId);
    if (!own || !bot)
        return false;
    own->setTeam(team);
    bot->setTeam(team);
    bot->requestNewPlan();
    entry.m_controller->setTeam(team);
    return true;
}

void AutoControllersManager::setLinkedPlayer(IAIControllerObject* controller, IAIPlayer* player)
{
    ControllerEntry* entry = entryOf(controller);
    if (entry && !setLinkedPlayer(*entry, player))
        drop(controller);
}

bool AutoControllersManager::setTeam(ControllerEntry& entry, int team)
{
    Bot* bot = m_host.getBot(entry.m_playerId);
    if (!bot)
        return false;
    // A disabled bot is no failure: its side stays unchanged, and true keeps the caller from
    // dropping the controller.
    if (!bot->isEnabled())
        return true;
    IAIPlayer* player = m_host.getPlayerObject(entry.m_playerId);
    if (!player)
        return false;
    player->setTeam(team);
    bot->setTeam(team);
    // Has to follow the bot's change of side, and comes before the new plan so that the plan can
    // use the behaviours bound here.
    takeUpObject(*bot);
    bot->requestNewPlan();
    entry.m_controller->setTeam(team);
    if (entry.m_template && entry.m_template->m_reloadOnTeamChange) {
        bot->armDelayedSwitch(true);
        bot->refreshKitItems();
    }
    return true;
}

void AutoControllersManager::setTeam(IAIControllerObject* controller, int team)
{
    ControllerEntry* entry = entryOf(controller);
    if (entry && !setTeam(*entry, team))
        drop(controller);
}

// Only stores the mark that startControllers() reads; a bot that is already seated is not touched.
void AutoControllersManager::setEnabled(IAIControllerObject* controller, bool enabled)
{
    if (ControllerEntry* entry = entryOf(controller))
        entry->m_enabled = enabled;
}

bool AutoControllersManager::setFlags(IAIControllerObject* controller, bool a, bool b, bool c)
{
    ControllerEntry* entry = entryOf(controller);
    if (!entry)
        return false;
    // Compared before the new values are stored, so repeating a call with the same three flags
    // answers false.
    const bool changed = entry->m_flagA != a || entry->m_flagB != b || entry->m_flagC != c;
    entry->m_flagA = a;
    entry->m_flagB = b;
    entry->m_flagC = c;
    return changed;
}

IAIPlayer* AutoControllersManager::getLinkedPlayer(IAIPlayer* playerObject)
{
    auto it = m_byPlayerObject.find(playerObject);
    if (it == m_byPlayerObject.end())
        return nullptr;
    // Looked up by index at each call and not taken from the stored pointer, so a linked player
    // that has left is not handed out.
    return m_host.getGamePlayer(it->second->m_linkedPlayerIndex);
}

void AutoControllersManager::detachPlayer(IAIControllerObject* controller)
{
    ControllerEntry* entry = entryOf(controller);
    if (!entry)
        return;
    IAIPlayer* player = m_host.getPlayerObject(entry->m_playerId);
    if (!player) {
        drop(controller);
        return;
    }
    // Read before the player leaves the controller, so that attachPlayer() can give the side back:
    // a player on side 1 is disabled here with side 1 and later enabled with side 1.
    entry->m_savedValue = player->getTeam();
    m_host.detach(player, controller);
    resetController(controller, entry->m_savedValue, false);
}

// The counterpart of detachPlayer(), which must have run before, because it is what stores the
// side used here.
void AutoControllersManager::attachPlayer(IAIControllerObject* controller)
{
    ControllerEntry* entry = entryOf(controller);
    if (!entry)
        return;
    IAIPlayer* player = m_host.getPlayerObject(entry->m_playerId);
    if (!player) {
        drop(controller);
        return;
    }
    m_host.attach(player, controller);
    // Comes last because it may drop the entry; the saved side is passed by value.
    resetController(controller, entry->m_savedValue, true);
}

} // namespace ai
