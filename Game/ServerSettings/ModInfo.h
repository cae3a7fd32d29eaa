#pragma once
// The mod information: the description of every mod installed under the
// mods folder and of every level of each mod (display names, statistics
// ids, game modes and their map types), read once at start-up from the XML
// description files. The map list checks its entries against it; the
// listing reads display names from it.
//
// Class "vosk.zum.ModInfo" (121062), answering interfaces 1 and 121061,
// published as the named singleton "ModInfo".

#include "Core/IRefCounted.h"

#include <map>
#include <string>
#include <vector>

namespace game {

class XMLNode;

constexpr int kClassIdModInfo = 121062;
constexpr int kIdModInfo = 121061;
constexpr const char* kClassModInfo = "vosk.zum.ModInfo";

struct MapTypeInfo {
    int players = 0;
    std::string type;
    std::string locid;
    std::string text;
    bool ai = false;
};

struct GameModeInfo {
    std::string type;
    std::vector<MapTypeInfo> mapTypes;
};

struct LevelInfo {
    std::string directory;
    std::string name;
    std::string briefing;
    std::string briefingLocid;
    std::string music;
    std::vector<GameModeInfo> modes;
    int gsid = -1;
    bool plasma = false;
};

struct ModRecord {
    std::string directory; // "mods/<folder>"
    std::string shortName;
    std::string title, desc, url, music, logo, icon, version;
    std::vector<LevelInfo> levels;
    std::vector<std::string> gameModes;
    std::string importLevels;
};

class ModInfo : public core::RefCounted<core::IRefCounted> {
public:
    ModInfo();
    void* queryInterface(int interfaceId) override;

    // Reads every mod and level; false when already loaded.
    bool load();
    // Null before loading.
    const std::vector<ModRecord>* getMods() const;
    // A level of the current mod by folder name (letter case ignored).
    const LevelInfo* findLevel(const std::string& level) const;
    // The mod whose directory is the start-up setting GSModDirectory.
    const ModRecord* getCurrentMod() const;
    const LevelInfo* getLevelInfo(const std::string& level) const;
    const LevelInfo* findLevel(const ModRecord* mod, const std::string& level) const;
    const ModRecord* findModByShortName(const std::string& name) const;
    const ModRecord* findModByDirectory(const std::string& directory) const;
    const LevelInfo* findLevelByGsid(int gsid) const;
    // The display name, or the given name without such a level.
    std::string getLevelDisplayName(const ModRecord* mod, const std::string& level) const;
    std::string getLevelDisplayName(const std::string& level) const;
    // The folder name of the level with that display name, or the given
    // text.
    std::string getLevelDirectoryName(const ModRecord* mod, const std::string& displayName) const;
    std::string getLevelDirectoryName(const std::string& displayName) const;
    void setValue(const std::string& key, const std::string& value);
    // The value stored under the key in lower case, or "N/A".
    std::string getValue(const std::string& key) const;

    // The short name of a mod directory.
    static std::string shortNameOf(const std::string& directory);
    // Fills a mod's texts from its description root.
    static void readModDescription(const XMLNode& root, ModRecord& mod);
    // Fills a level from its description root and adds its game modes to
    // the mod's list.
    static void readLevelDescription(const XMLNode& root, LevelInfo& level, std::vector<std::string>& modGameModes);

protected:
    ~ModInfo() override;

private:
    void readLevels(ModRecord& mod, const std::string& levelsDirectory);

    std::vector<ModRecord> m_mods;
    bool m_loaded = false;
    std::map<std::string, std::string> m_values;
};

// The singleton's variable (null until the statistics module registers it).
extern ModInfo* g_modInfo;
// The singleton "ModInfo", looked up through the class manager.
ModInfo* findModInfo();

} // namespace game
