/*
 * Keeps the experience needed per rank in a map and moves it to and from a script of console
 * lines. Loading runs that script, whose lines reach setRank through the console target
 * g_rankSettings, and saving writes one such line per entry.
 */
#include "Game/GameServer/RankSettings.h"

#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/ConsoleBinding.h"

namespace game {

RankSettings* g_rankSettings = nullptr;

namespace {

RankSettings* rankSettingsTarget()
{
    return g_rankSettings;
}

} // namespace

RankSettings& RankSettings::getInstance()
{
    static RankSettings table;
    // The console commands find the table only through this pointer, so it is set before any of
    // them can act; a table already published stays.
    if (!g_rankSettings)
        g_rankSettings = &table;
    return table;
}

void RankSettings::setRank(int rank, int experience)
{
    RankEntry entry;
    entry.rank = rank;
    entry.experience = experience;
    // Rank 7 gives "RANK_7"; the cut matters only for extreme values, as -2147483648 would make 16
    // characters.
    entry.name = core::formatString("RANK_%d", rank).substr(0, 15);
    m_entries[rank] = entry;
}

bool RankSettings::find(int rank, RankEntry& out) const
{
    const auto it = m_entries.find(rank);
    if (it == m_entries.end())
        return false;
    out = it->second;
    return true;
}

const std::string& RankSettings::getFileName()
{
    // An empty name means not yet chosen, so a path given to setFileName beforehand wins over the
    // mod folder.
    if (m_fileName.empty()) {
        core::SettingsRepository* s = core::g_settingsRepository;
        const std::string mod = s ? s->getString("GSModDirectory", "mods/qv7300") : std::string("mods/qv7300");
        m_fileName = mod + "/settings/ranksettings.con";
    }
    return m_fileName;
}

bool RankSettings::load()
{
    const std::string& file = getFileName();
    if (!settingsFileExists(file))
        return false;
    runSettingsScript(file);
    return true;
}

bool RankSettings::save()
{
    return writeSettingsFile("The rank settings", getFileName(), write());
}

std::string RankSettings::write() const
{
    std::string text;
    // The name is left out because setRank builds it again from the rank.
    for (const auto& [rank, entry] : m_entries)
        text += core::formatString("rankSettings.setRank %d %d\n", rank, entry.experience);
    return text;
}

void addRankSettingsCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("rankSettings", 2);
    auto t = b.on(&rankSettingsTarget);
    t.method("setRank", &RankSettings::setRank);
    // The save's result is not shown.
    t.method("save", +[]() {
        if (g_rankSettings)
            g_rankSettings->save();
    });
}

} // namespace game
