#pragma once
// The rank table: the experience points each rank needs and the rank's
// name text, read at start-up from the mod's file of "rankSettings.setRank"
// lines, changed and saved through two console commands.

#include <map>
#include <string>

namespace io {
class ConsoleMethodList;
}

namespace game {

struct RankEntry {
    int rank = 0;
    int experience = 0;
    // "RANK_" and the rank, at most 15 characters.
    std::string name;
};

class RankSettings {
public:
    // The program's table (built on first use).
    static RankSettings& getInstance();

    void setRank(int rank, int experience);
    // False (out untouched) when the rank has no entry.
    bool find(int rank, RankEntry& out) const;
    int getCount() const { return static_cast<int>(m_entries.size()); }

    // Runs the mod's rank file through the console (its lines add to the
    // table). False when there is no such file.
    bool load();
    // Writes the table to the file, replacing it; false when that failed.
    bool save();
    // One "rankSettings.setRank <rank> <points>" line per rank, ascending.
    std::string write() const;

    // The mod folder followed by "/settings/ranksettings.con", fixed on
    // first use.
    const std::string& getFileName();
    void setFileName(const std::string& path) { m_fileName = path; }

private:
    std::map<int, RankEntry> m_entries;
    std::string m_fileName;
};

extern RankSettings* g_rankSettings;

// The "rankSettings" commands (access mask 2).
void addRankSettingsCommands(io::ConsoleMethodList& list);

} // namespace game
