/*
 * Keeps the list of player names that have a reserved slot and counts how many players are on it.
 * The list is filled by console commands or by a script of addNick lines, and save writes it back
 * in that form. Names are stored and matched without the part before their first blank. The
 * console commands work on the one list in g_reservedSlots, which exists between
 * createReservedSlots and destroyReservedSlots.
 */
#include "Game/GameServer/ReservedSlots.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/SettingCommand.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

ReservedSlots* g_reservedSlots = nullptr;

namespace {

// The name without what precedes its first blank.
std::string afterFirstBlank(const std::string& text)
{
    // "[TAG] Bob" gives "Bob", and so does " Bob"; a text without a blank is kept whole.
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(blank + 1);
}

bool hasList()
{
    return g_reservedSlots != nullptr;
}

ReservedSlots* reservedSlotsTarget()
{
    return g_reservedSlots;
}

void getConfigFile(SettingValue& out)
{
    out.s = g_reservedSlots->getConfigFile();
}

std::string setReservedSlotsFileFromConsole(const SettingValue& v)
{
    std::string path;
    // An empty refusal means the name was accepted and path is filled; otherwise the old file
    // stays and the refusal text is returned.
    std::string refusal = consoleSettingsFileName("reservedSlots.configFile", v.s, path);
    if (refusal.empty())
        g_reservedSlots->setConfigFile(path);
    return refusal;
}

} // namespace

bool ReservedSlots::load()
{
    if (!settingsFileExists(m_configFile))
        return false;
    // The list is not cleared first, so names already held stay. True says only that the file was
    // there.
    runSettingsScript(m_configFile);
    return true;
}

bool ReservedSlots::save()
{
    return writeSettingsFile("The reserved slots", m_configFile, write());
}

std::string ReservedSlots::write() const
{
    std::string text;
    for (const std::string& name : m_names)
        text += "reservedSlots.addNick \"" + name + "\"\n";
    return text;
}

std::string ReservedSlots::addNick(const std::string& text)
{
    const std::string name = afterFirstBlank(text);
    // The name is checked before it is stored, because write puts it between quotes on a script
    // line.
    if (std::string refusal = unsavableTextReason("reservedSlots.addNick", name); !refusal.empty())
        return refusal;
    for (const std::string& listed : m_names) {
        // A name already listed is no error. The comparison is exact, so "Bob" and "bob" can both
        // be listed.
        if (listed == name)
            return std::string();
    }
    m_names.push_back(name);
    return std::string();
}

void ReservedSlots::removeNick(const std::string& text)
{
    for (auto it = m_names.begin(); it != m_names.end(); ++it) {
        // Compares the whole text, case included: a name added as "[TAG] Bob" is removed with
        // "Bob". The return is needed because erase invalidates the iterator.
        if (*it == text) {
            m_names.erase(it);
            return;
        }
    }
}

std::string ReservedSlots::list() const
{
    std::string text;
    for (const std::string& name : m_names)
        text += name + "\n";
    return text;
}

bool ReservedSlots::isReserved(const std::string& playerName) const
{
    // The listed "Bob" matches a player called "[TAG] BOB", since the prefix is dropped and case
    // is ignored.
    const std::string name = afterFirstBlank(playerName);
    for (const std::string& listed : m_names) {
        if (core::equalsNoCase(listed, name))
            return true;
    }
    return false;
}

int ReservedSlots::countReservedPlayers() const
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return 0;
    int count = 0;
    for (world::IPlayer* player : players->getPlayers()) {
        if (player && isReserved(player->getName()))
            ++count;
    }
    return count;
}

// Works on given names instead of the manager's players; a name that occurs twice counts twice.
int ReservedSlots::countReservedPlayers(const std::vector<std::string>& playerNames) const
{
    int count = 0;
    for (const std::string& name : playerNames) {
        if (isReserved(name))
            ++count;
    }
    return count;
}

void createReservedSlots()
{
    if (!g_reservedSlots)
        g_reservedSlots = new ReservedSlots();
}

void destroyReservedSlots()
{
    delete g_reservedSlots;
    // With the pointer null, hasList answers false and createReservedSlots can build a new, empty
    // list.
    g_reservedSlots = nullptr;
}

void addReservedSlotsCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("reservedSlots", 1);
    auto t = b.on(&reservedSlotsTarget);
    t.method("load", &ReservedSlots::load);
    t.method("save", &ReservedSlots::save);
    addSettingCommand(list, "configFile", io::CMKProperty, SettingType::Text, &getConfigFile, &setReservedSlotsFileFromConsole, &hasList);
    t.method("addNick", &ReservedSlots::addNick);
    t.method("removeNick", &ReservedSlots::removeNick);
    t.method("clear", &ReservedSlots::clear);
    t.method("list", &ReservedSlots::list);
}

} // namespace game
