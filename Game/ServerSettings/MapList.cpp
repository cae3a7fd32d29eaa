/*
 * Keeps the map rotation in m_entries, with m_currentIndex beside it, and serves it to the
 * console, to a settings file and as a byte block. The editing methods check availability under a
 * ForceScope and report through changed(), which makes the cached block stale. load runs the file
 * through the console, whose maplist.append lines come back in through commandAppend and
 * g_mapList; write produces those same lines. buildBlock and readBlock are two ends of one byte
 * layout and must change together.
 */
#include "Game/ServerSettings/MapList.h"

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "Game/ServerSettings/IServerSettingsHost.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/SettingCommand.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"

namespace game {

// The list the console commands act on; null until getInstance runs or other code points it at a
// list.
MapList* g_mapList = nullptr;

namespace {

constexpr const char* kSource = "Game/MapList";

// Sets the local-editing flag for one call when forced.
class ForceScope {
public:
    ForceScope(bool& flag, bool force) : m_flag(flag), m_saved(flag)
    {
        // With force false the flag keeps its value instead of being cleared. That lets moveDown
        // call remove(index, false) inside its own forced scope and still be permitted.
        if (force)
            m_flag = true;
    }
    // Puts back the saved value, not false, so local editing switched on by setLocalEditing
    // outlives a forced call.
    ~ForceScope() { m_flag = m_saved; }
    // A copy's destructor would write the flag a second time, possibly after it had been changed
    // again.
    ForceScope(const ForceScope&) = delete;
    ForceScope& operator=(const ForceScope&) = delete;

private:
    bool& m_flag;
    bool m_saved;
};

// Brings a size into 0 to kMaxSize before narrowing it: -3 becomes 0 and 100 becomes 64.
std::int16_t clampSize(int size)
{
    return static_cast<std::int16_t>(size <= 0 ? 0 : (size > MapList::kMaxSize ? MapList::kMaxSize : size));
}

// Low byte first, whatever the machine's byte order: 300 (0x012C) is written as 2C 01.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void putText(std::vector<std::uint8_t>& out, const std::string& text)
{
    put16(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A cursor over borrowed bytes. Each read checks left() before it moves at, so at never passes
// size and the unsigned subtraction cannot wrap.
struct Reader {
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t at = 0;

    std::uint32_t left() const { return size - at; }
    bool get16(std::uint16_t& value)
    {
        if (left() < 2)
            return false;
        value = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        return true;
    }
    bool getText(std::string& text)
    {
        std::uint16_t n = 0;
        // On a length that is too large the cursor has already moved past the two length bytes, so
        // a failed Reader is not to be read further.
        if (!get16(n) || n > left())
            return false;
        text.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return true;
    }
};

void logRefusal(int line, const char* what, const std::string& mapName, const std::string& gameMode)
{
    core::DebugMessage(core::DLInfo, kSource, line, "").stream()
        << "could not add to maplist. " << what << mapName << " gameMode:" << gameMode;
}

// --- console commands ------------------------------------------------------------

MapList* target()
{
    return g_mapList;
}

bool available()
{
    return g_mapList && g_mapList->isAvailable();
}

bool commandLoad()
{
    return g_mapList && g_mapList->load(false);
}

bool commandSave()
{
    return g_mapList && g_mapList->save();
}

int commandMapCount()
{
    return g_mapList ? g_mapList->getMapCount() : 0;
}

int commandCurrentMap()
{
    // -1 without a list matches what a list without a current entry answers.
    return g_mapList ? g_mapList->getCurrentIndex() : -1;
}

bool commandClear()
{
    return g_mapList && g_mapList->clear(false);
}

int commandRemove(int index)
{
    return g_mapList && g_mapList->remove(index, false) ? 1 : 0;
}

std::string commandList()
{
    return g_mapList ? g_mapList->list(false) : std::string();
}

bool commandAppend(std::string mapName, std::string gameMode, int size)
{
    return g_mapList && g_mapList->append(mapName, gameMode, size, false);
}

bool commandInsert(int index, std::string mapName, std::string gameMode, int size)
{
    return g_mapList && g_mapList->insert(index, mapName, gameMode, size, false);
}

void getConfigFile(SettingValue& out)
{
    // Used without a null check because the configFile registration carries a g_mapList != nullptr
    // condition.
    out.s = g_mapList->getConfigFile();
}

std::string setConfigFileFromConsole(const SettingValue& v)
{
    std::string path;
    // An empty refusal means the name was accepted and path is filled in; otherwise the text goes
    // back to the console and the old file name stays.
    std::string refusal = consoleSettingsFileName("maplist.configFile", v.s, path);
    if (refusal.empty())
        g_mapList->setConfigFile(path);
    return refusal;
}

} // namespace

MapList& MapList::getInstance()
{
    static MapList list;
    // Only fills an empty pointer. If g_mapList was set to another list before, the commands keep
    // using that one while this function still returns its own static list.
    if (!g_mapList)
        g_mapList = &list;
    return list;
}

MapList* MapList::getIfAvailable()
{
    MapList& list = getInstance();
    return list.isAvailable() ? &list : nullptr;
}

bool MapList::isAvailable() const
{
    return m_localEditing || (g_serverSettingsHost && g_serverSettingsHost->hasGameServer());
}

const MapListEntry* MapList::getMap(int index) const
{
    return isValidIndex(index) ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

// Sets two separate marks: m_changed is for outside readers, who reset it with setChanged, while
// m_blockValid makes the next block request rebuild.
void MapList::changed()
{
    m_changed = true;
    m_blockValid = false;
}

bool MapList::validateEntry(const std::string& mapName, const std::string& gameMode)
{
    ModInfo* info = findModInfo();
    // Without mod information each entry is refused, and this refusal is not logged.
    if (!info)
        return false;
    const LevelInfo* level = info->findLevel(mapName);
    if (!level) {
        logRefusal(277, "map not found:", mapName, gameMode);
        return false;
    }
    // Accepted before the level's own modes are searched, so a level need not list it; the level
    // itself must still be described.
    if (core::equalsNoCase(gameMode, "sp1"))
        return true;
    for (const GameModeInfo& mode : level->modes) {
        if (core::equalsNoCase(mode.type, gameMode))
            return true;
    }
    logRefusal(301, "gameMode not found:", mapName, gameMode);
    return false;
}

// Expects an index from 0 to the entry count, already checked by the caller; the count itself
// appends. It leaves m_currentIndex alone, so insert adjusts that afterwards.
bool MapList::insertAt(int index, const std::string& mapName, const std::string& gameMode, int size)
{
    MapListEntry entry;
    entry.mapName = mapName;
    entry.gameMode = gameMode;
    entry.size = clampSize(size);
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    changed();
    return true;
}

bool MapList::append(const std::string& mapName, const std::string& gameMode, int size, bool force)
{
    // Must come before the checks, because isAvailable reads the flag it sets; the destructor
    // restores the flag on each return path.
    ForceScope scope(m_localEditing, force);
    // What the file could not carry back unchanged is no entry either.
    if ((!m_acceptAnyEntry && !validateEntry(mapName, gameMode)) ||
        !unsavableTextReason("maplist.append", mapName).empty() ||
        !unsavableTextReason("maplist.append", gameMode).empty() || !isAvailable())
        return false;
    return insertAt(getMapCount(), mapName, gameMode, size);
}

bool MapList::insert(int index, const std::string& mapName, const std::string& gameMode, int size, bool force)
{
    ForceScope scope(m_localEditing, force);
    // Unlike append, the index must name an existing entry, so inserting at the end or into an
    // empty list is refused.
    if ((!m_acceptAnyEntry && !validateEntry(mapName, gameMode)) ||
        !unsavableTextReason("maplist.insert", mapName).empty() ||
        !unsavableTextReason("maplist.insert", gameMode).empty() || !isAvailable() || !isValidIndex(index))
        return false;
    insertAt(index, mapName, gameMode, size);
    // Keeps the current index on the same entry: with current 2, an insert at 1 pushes that entry
    // to 3. A current index of -1 is never moved.
    if (index <= m_currentIndex)
        ++m_currentIndex;
    return true;
}

bool MapList::remove(int index, bool force)
{
    ForceScope scope(m_localEditing, force);
    if (!isValidIndex(index) || !isAvailable())
        return false;
    m_entries.erase(m_entries.begin() + index);
    // With current 2, removing entry 0 gives 1, the same map as before. Removing the current entry
    // itself steps back to the one before it, or to -1 from the first.
    if (index <= m_currentIndex)
        --m_currentIndex;
    changed();
    return true;
}

bool MapList::clear(bool force)
{
    ForceScope scope(m_localEditing, force);
    if (!isAvailable())
        return false;
    m_entries.clear();
    m_currentIndex = -1;
    changed();
    return true;
}

void MapList::setNextMap(int index, bool force)
{
    ForceScope scope(m_localEditing, force);
    if (!isAvailable())
        return;
    m_currentIndex = index;
    changed();
}

bool MapList::moveDown(int index, bool force)
{
    ForceScope scope(m_localEditing, force);
    // The last entry has nowhere to go, hence the limit of count minus 2.
    if (index < 0 || index > getMapCount() - 2 || !isAvailable())
        return false;
    // Copies first and removes the original afterwards. For A B C and index 0 the copy goes to
    // position 2, giving A B A C, and removing 0 leaves B A C.
    m_entries.insert(m_entries.begin() + index + 2, m_entries[static_cast<std::size_t>(index)]);
    return remove(index, false);
}

bool MapList::moveUp(int index, bool force)
{
    ForceScope scope(m_localEditing, force);
    if (index < 1 || index >= getMapCount() || !isAvailable())
        return false;
    // The copy lands in front of the predecessor and pushes the original to index + 1. For A B C
    // and index 2 this gives A C B C, and removing 3 leaves A C B.
    m_entries.insert(m_entries.begin() + index - 1, m_entries[static_cast<std::size_t>(index)]);
    return remove(index + 1, false);
}

bool MapList::load(bool force)
{
    // Has to last until the script has run: its append lines arrive with force false and depend on
    // the flag set here.
    ForceScope scope(m_localEditing, force);
    if (m_configFile.empty())
        return false;
    changed();
    // Without permission the old entries stay, yet the script is still run and its result
    // returned.
    if (isAvailable()) {
        m_entries.clear();
        m_currentIndex = -1;
    }
    return runSettingsScript(m_configFile);
}

bool MapList::save()
{
    if (m_configFile.empty())
        return false;
    return writeSettingsFile("The map list", m_configFile, write());
}

std::string MapList::write() const
{
    std::string text;
    for (const MapListEntry& e : m_entries)
        text += "maplist.append \"" + e.mapName + "\" \"" + e.gameMode + "\" " + std::to_string(e.size) + "\n";
    return text;
}

std::string MapList::list(bool bare) const
{
    std::string text;
    int position = 0;
    for (const MapListEntry& e : m_entries) {
        if (bare) {
            text += e.mapName + " " + e.gameMode + " " + std::to_string(e.size);
        } else {
            text += std::to_string(position) + ": \"" + e.mapName + "\" " + e.gameMode;
            if (e.size != 0)
                text += " " + std::to_string(e.size);
        }
        text += "\n";
        ++position;
    }
    return text;
}

// Letter case counts here, though validateEntry ignores it, so an entry is found only under the
// spelling it was added with.
int MapList::findMap(const std::string& mapName) const
{
    for (int i = 0; i < getMapCount(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].mapName == mapName)
            return i;
    }
    return -1;
}

void MapList::buildBlock()
{
    m_block.clear();
    put16(m_block, static_cast<std::uint32_t>(m_entries.size()) & 0xffff);
    // No current map, -1, is sent as 0xFFFF; readBlock's cast to a signed 16-bit value turns it
    // back into -1.
    put16(m_block, static_cast<std::uint32_t>(m_currentIndex) & 0xffff);
    // Each entry is two length-prefixed texts and a size. One entry "ab", "sp1", 16 makes a block
    // of 4 + 4 + 5 + 2 = 15 bytes.
    for (const MapListEntry& e : m_entries) {
        putText(m_block, e.mapName);
        putText(m_block, e.gameMode);
        put16(m_block, static_cast<std::uint16_t>(e.size));
    }
    m_blockValid = true;
}

std::uint32_t MapList::getBlockSize()
{
    if (!m_blockValid)
        buildBlock();
    return static_cast<std::uint32_t>(m_block.size());
}

const std::uint8_t* MapList::getBlock()
{
    if (!m_blockValid)
        buildBlock();
    // Points into m_block, so it holds only until a later request rebuilds the block after a
    // change.
    return m_block.data();
}

bool MapList::readBlock(const std::uint8_t* data, std::uint32_t size)
{
    if (!data && size > 0)
        return false;
    Reader in{data, size};
    std::uint16_t count = 0;
    std::uint16_t current = 0;
    if (!in.get16(count) || !in.get16(current))
        return false;
    // Every entry takes at least six bytes.
    if (static_cast<std::uint32_t>(count) * 6u > in.left())
        return false;
    // Entries are gathered in a local list and moved into m_entries only when all have been read,
    // so a block cut short leaves the rotation untouched.
    std::deque<MapListEntry> entries;
    for (std::uint16_t i = 0; i < count; ++i) {
        MapListEntry e;
        std::uint16_t entrySize = 0;
        if (!in.getText(e.mapName) || !in.getText(e.gameMode) || !in.get16(entrySize))
            return false;
        e.size = static_cast<std::int16_t>(entrySize);
        entries.push_back(std::move(e));
    }
    m_entries = std::move(entries);
    m_currentIndex = static_cast<std::int16_t>(current);
    changed();
    return true;
}

void addMapListCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("maplist", 1);
    b.method("load", &commandLoad).activeWhen(&available);
    // Saving and naming the file need only a list, whereas the commands that alter the rotation
    // also need permission to change it.
    b.method("save", &commandSave).activeWhen([] { return g_mapList != nullptr; });
    addSettingCommand(list, "configFile", io::CMKProperty, SettingType::Text, &getConfigFile,
                      &setConfigFileFromConsole, [] { return g_mapList != nullptr; });
    auto t = b.on(&target);
    t.method("mapCount", &commandMapCount);
    t.method("currentMap", &commandCurrentMap);
    b.method("clear", &commandClear).activeWhen(&available);
    b.method("remove", &commandRemove).activeWhen(&available);
    t.method("list", &commandList);
    // The default "0" fills the trailing size, which an entry keeps as no size given.
    b.method("append", &commandAppend).optional({"0"}).activeWhen(&available);
    b.method("insert", &commandInsert).optional({"0"}).activeWhen(&available);
}

} // namespace game
