#pragma once
// The map list: the server's rotation of {map, game mode, size} entries
// with the current index, its file of "maplist.append" lines, its console
// commands and the block that tells clients the rotation. Every entry is
// checked against the mod's level descriptions before it is taken.
//
// Changes are permitted while a game server runs, or while the local-editing
// flag is set (an editor without a server); every change takes a force
// argument that sets the flag for the duration of the call.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace io {
class ConsoleMethodList;
}

namespace game {

struct MapListEntry {
    std::string mapName;
    std::string gameMode;
    std::int16_t size = 0; // 0 to 64; 0: no size given
};

class MapList {
public:
    // The largest size an entry keeps.
    static constexpr int kMaxSize = 64;

    // The program's list (built on first use).
    static MapList& getInstance();
    // The list when a change would be permitted, else null.
    static MapList* getIfAvailable();
    bool isAvailable() const;

    int getMapCount() const { return static_cast<int>(m_entries.size()); }
    int getCurrentIndex() const { return m_currentIndex; }
    bool isValidIndex(int index) const { return index >= 0 && index < getMapCount(); }
    // Null outside the list.
    const MapListEntry* getMap(int index) const;
    bool hasChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    // The block (rebuilt first when a change made it stale).
    std::uint32_t getBlockSize();
    const std::uint8_t* getBlock();
    // Reads a block into the list (entries, then the current index). False,
    // with the list unchanged, when a count or length does not fit the
    // bytes.
    bool readBlock(const std::uint8_t* data, std::uint32_t size);

    // One line per entry: numbered ("0: \"map\" mode size", the size only
    // when not 0) or bare ("map mode size").
    std::string list(bool bare) const;
    // The first entry with that map name (exact), or -1.
    int findMap(const std::string& mapName) const;

    bool append(const std::string& mapName, const std::string& gameMode, int size, bool force);
    bool insert(int index, const std::string& mapName, const std::string& gameMode, int size, bool force);
    bool remove(int index, bool force);
    bool clear(bool force);
    void setNextMap(int index, bool force);
    bool moveDown(int index, bool force);
    bool moveUp(int index, bool force);

    // Runs the file through the console (cleared first when permitted).
    // False without a file name; else the console's result.
    bool load(bool force);
    // Writes one "maplist.append" line per entry. False without a file name
    // or when not every byte could be written.
    bool save();
    std::string write() const;

    const std::string& getConfigFile() const { return m_configFile; }
    void setConfigFile(const std::string& path) { m_configFile = path; }
    void setLocalEditing(bool on) { m_localEditing = on; }
    // Takes every map and game mode without asking the mod's level
    // descriptions (a list edited away from any server, as the launcher's).
    void setAcceptAnyEntry(bool on) { m_acceptAnyEntry = on; }

    // Whether the mod describes the map with that game mode ("sp1" fits any
    // described level). A refusal is logged.
    static bool validateEntry(const std::string& mapName, const std::string& gameMode);

private:
    void changed();
    void buildBlock();
    bool insertAt(int index, const std::string& mapName, const std::string& gameMode, int size);

    std::string m_configFile;
    int m_currentIndex = -1;
    std::deque<MapListEntry> m_entries;
    bool m_changed = false;
    bool m_blockValid = false;
    std::vector<std::uint8_t> m_block;
    bool m_localEditing = false;
    bool m_acceptAnyEntry = false;
};

extern MapList* g_mapList;

// The "maplist" commands (access mask 1).
void addMapListCommands(io::ConsoleMethodList& list);

} // namespace game
