/*
 * Builds a catalogue of mods and their levels from XML description files and answers lookups in
 * it. load does its work once: it lists the folders under mods/, adds a current mod given as an
 * absolute folder, reads the levels of each mod and then sets m_loaded. Lookups walk m_mods in
 * order and return the first match, comparing names without regard to letter case. Level lookups
 * by name that are given no mod use the current one, taken from the settings repository at each
 * call.
 */
#include "Game/ServerSettings/ModInfo.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/ServerSettings/XMLParser.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/File/IFileSystem.h"

#include <algorithm>

namespace game {

ModInfo* g_modInfo = nullptr;

namespace {

constexpr const char* kRoot = "@ROOT@/";

// A mod folder as the file manager finds it: below the root, or an
// absolute folder (a +modPath given whole) as it is.
std::string modFolder(const std::string& directory)
{
    // "mods/abc" becomes "@ROOT@/mods/abc", while "/srv/abc" is returned unchanged.
    return !directory.empty() && directory[0] == '/' ? directory : kRoot + directory;
}

int readNumber(const std::string& text)
{
    // The result of the parse is ignored, so 0 is the answer whenever readConsoleInt leaves value
    // alone.
    int value = 0;
    io::readConsoleInt(text, value);
    return value;
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    const std::string la = core::toLower(a);
    const std::string lb = core::toLower(b);
    // Names that differ only in case are ordered by their exact spelling, "Abc" before "abc", so
    // the sorted list does not depend on the order in which the file system reported them.
    return la != lb ? la < lb : a < b;
}

// The sub-folders of a folder, sorted without regard to letter case.
std::vector<std::string> listFolders(const std::string& folder)
{
    std::vector<std::string> names;
    std::vector<io::FileInfo> entries;
    if (io::g_fileManager)
        io::g_fileManager->findFiles(folder, false, entries);
    for (const io::FileInfo& entry : entries) {
        // A name containing a slash lies deeper than the folder itself and is dropped, as are
        // plain files.
        if (entry.isDirectory && !entry.name.empty() && entry.name.find('/') == std::string::npos)
            names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

// Reads a description file. A missing file is ordinary (false without a
// word); one that is there but cannot be read or parsed is logged once.
bool readDescription(const std::string& path, XMLParser& parser)
{
    if (!io::g_fileManager || !io::g_fileManager->exists(path))
        return false;
    // Callers dereference parser.root() without a check, but only after a true answer from here.
    if (parser.load(path))
        return true;
    QV_LOG << "ModInfo: the description " << path << " was not read: " << parser.error();
    return false;
}

// Adds a mode unless it is known in some letter case; the spelling met first is the one kept.
void addGameMode(std::vector<std::string>& modes, const std::string& mode)
{
    for (const std::string& known : modes) {
        if (core::equalsNoCase(known, mode))
            return;
    }
    modes.push_back(mode);
}

} // namespace

ModInfo::ModInfo() = default;
ModInfo::~ModInfo() = default;

void* ModInfo::queryInterface(int interfaceId)
{
    // A void pointer carries no type, so a caller asking for kIdModInfo must cast the result back
    // to exactly ModInfo*, as findModInfo does.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdModInfo)
        return static_cast<ModInfo*>(this);
    return nullptr;
}

// Cuts after the first slash and then after the first backslash: "mods/Abc" gives "abc",
// "mods/Abc/Def" gives "abc/def". A name without a separator comes back with its letter case
// unchanged.
std::string ModInfo::shortNameOf(const std::string& directory)
{
    std::string name = directory;
    for (char separator : {'/', '\\'}) {
        const std::size_t at = name.find(separator);
        if (at != std::string::npos)
            name = core::toLower(name.substr(at + 1));
    }
    return name;
}

void ModInfo::readModDescription(const XMLNode& root, ModRecord& mod)
{
    struct Field {
        const char* element;
        std::string ModRecord::*member;
    };
    // Maps element names to record members, so supporting another text element takes one more row.
    // Elements not listed are ignored, and a repeated element overwrites the earlier value.
    static const Field fields[] = {
        {"title", &ModRecord::title}, {"url", &ModRecord::url},         {"music", &ModRecord::music},
        {"logo", &ModRecord::logo},   {"icon", &ModRecord::icon},       {"desc", &ModRecord::desc},
        {"version", &ModRecord::version}, {"importlevels", &ModRecord::importLevels},
    };
    for (int i = 0; i < root.getNumNodes(); ++i) {
        const XMLNode* node = root.getNode(i);
        for (const Field& f : fields) {
            if (core::equalsNoCase(node->name(), f.element)) {
                mod.*f.member = node->value();
                break;
            }
        }
    }
}

void ModInfo::readLevelDescription(const XMLNode& root, LevelInfo& level, std::vector<std::string>& modGameModes)
{
    for (int i = 0; i < root.getNumAttributes(); ++i) {
        const XMLKeyValue* a = root.getAttribute(i);
        // Compared exactly, unlike the element names below; the first match ends the search.
        if (a->name == "gsid") {
            level.gsid = readNumber(a->value);
            break;
        }
    }
    // Only the number 1 switches this on, whereas the ai attribute further down counts any number
    // but 0.
    level.plasma = readNumber(root.getAttributeValue("plasma")) == 1;
    for (int i = 0; i < root.getNumNodes(); ++i) {
        const XMLNode* node = root.getNode(i);
        const std::string& name = node->name();
        if (core::equalsNoCase(name, "name")) {
            level.name = node->value();
        } else if (core::equalsNoCase(name, "briefing")) {
            level.briefing = node->value();
            level.briefingLocid = node->getAttributeValue("locid");
        } else if (core::equalsNoCase(name, "music")) {
            level.music = node->value();
        } else if (core::equalsNoCase(name, "modes")) {
            for (int m = 0; m < node->getNumNodes(); ++m) {
                const XMLNode* modeNode = node->getNode(m);
                if (!core::equalsNoCase(modeNode->name(), "mode"))
                    continue;
                GameModeInfo mode;
                mode.type = modeNode->getAttributeValue("type");
                // Collects the modes of all the mod's levels into one list without duplicates,
                // while level.modes keeps what this level offers.
                addGameMode(modGameModes, mode.type);
                for (int t = 0; t < modeNode->getNumNodes(); ++t) {
                    const XMLNode* typeNode = modeNode->getNode(t);
                    if (!core::equalsNoCase(typeNode->name(), "maptype"))
                        continue;
                    MapTypeInfo mapType;
                    mapType.players = readNumber(typeNode->getAttributeValue("players"));
                    mapType.type = typeNode->getAttributeValue("type");
                    mapType.locid = typeNode->getAttributeValue("locid");
                    mapType.ai = readNumber(typeNode->getAttributeValue("ai")) != 0;
                    mapType.text = typeNode->value();
                    mode.mapTypes.push_back(std::move(mapType));
                }
                // Stored even when no maptype was found, since the mode's type alone is enough for
                // MapList::validateEntry.
                level.modes.push_back(std::move(mode));
            }
        }
    }
}

void ModInfo::readLevels(ModRecord& mod, const std::string& levelsDirectory)
{
    const std::string folder = modFolder(levelsDirectory) + "/Levels/";
    for (const std::string& name : listFolders(folder)) {
        XMLParser parser;
        // For a folder abc the file is Levels/abc/Info/abc.desc. A folder without a readable one
        // is left out, so it cannot be found as a level.
        if (!readDescription(folder + name + "/Info/" + name + ".desc", parser))
            continue;
        LevelInfo level;
        // The folder name is what findLevel compares; the name read from the description serves
        // for display.
        level.directory = name;
        readLevelDescription(*parser.root(), level, mod.gameModes);
        mod.levels.push_back(std::move(level));
    }
}

bool ModInfo::load()
{
    // A second call changes nothing and returns false, so pointers already handed out stay valid.
    if (m_loaded)
        return false;
    for (const std::string& folder : listFolders(std::string(kRoot) + "mods/")) {
        ModRecord mod;
        mod.directory = "mods/" + folder;
        mod.shortName = shortNameOf(mod.directory);
        XMLParser parser;
        if (readDescription(kRoot + mod.directory + "/mod.desc", parser))
            readModDescription(*parser.root(), mod);
        // Kept even without a readable mod.desc: directory and short name are set from the folder,
        // and its levels are still read below.
        m_mods.push_back(std::move(mod));
    }
    // A current mod given as an absolute folder lies outside mods/: it is
    // read from where it is, under its own name.
    core::SettingsRepository* s = core::g_settingsRepository;
    const std::string current = s ? s->getString("GSModDirectory", "mods/qv7300") : std::string();
    // Skipped when a mod with that directory is already listed. findModByDirectory searches m_mods
    // directly, so it works before m_loaded is set.
    if (!current.empty() && current[0] == '/' && !findModByDirectory(current)) {
        ModRecord mod;
        // Stored exactly as the setting gives it, trailing slashes included, because getCurrentMod
        // compares the directory with that same setting.
        mod.directory = current;
        std::string last = current;
        // "/srv/Abc//" is trimmed to "/srv/Abc" and gives the short name "abc"; the size test
        // stops a lone "/" from being emptied. shortNameOf would not do here, as it cuts at the
        // first slash and would give "srv/abc".
        while (last.size() > 1 && last.back() == '/')
            last.pop_back();
        mod.shortName = core::toLower(last.substr(last.rfind('/') + 1));
        XMLParser parser;
        if (readDescription(current + "/mod.desc", parser))
            readModDescription(*parser.root(), mod);
        m_mods.push_back(std::move(mod));
    }
    for (ModRecord& mod : m_mods) {
        readLevels(mod, mod.directory);
        // Imported levels follow the mod's own, so where both have a folder of the same name
        // findLevel returns the mod's own.
        if (!mod.importLevels.empty())
            readLevels(mod, mod.importLevels);
    }
    m_loaded = true;
    return true;
}

const std::vector<ModRecord>* ModInfo::getMods() const
{
    return m_loaded ? &m_mods : nullptr;
}

const ModRecord* ModInfo::getCurrentMod() const
{
    core::SettingsRepository* s = core::g_settingsRepository;
    const std::string current = s ? s->getString("GSModDirectory", "mods/qv7300") : std::string("mods/qv7300");
    // Null when the setting names a mod that is not in the catalogue, or before load has filled
    // it.
    return findModByDirectory(current);
}

const LevelInfo* ModInfo::findLevel(const std::string& level) const
{
    return findLevel(getCurrentMod(), level);
}

const LevelInfo* ModInfo::getLevelInfo(const std::string& level) const
{
    return findLevel(getCurrentMod(), level);
}

const LevelInfo* ModInfo::findLevel(const ModRecord* mod, const std::string& level) const
{
    // Accepts a null mod so that the result of getCurrentMod can be passed straight in.
    if (!mod)
        return nullptr;
    for (const LevelInfo& info : mod->levels) {
        if (core::equalsNoCase(info.directory, level))
            return &info;
    }
    return nullptr;
}

const ModRecord* ModInfo::findModByShortName(const std::string& name) const
{
    for (const ModRecord& mod : m_mods) {
        if (core::equalsNoCase(mod.shortName, name))
            return &mod;
    }
    return nullptr;
}

const ModRecord* ModInfo::findModByDirectory(const std::string& directory) const
{
    for (const ModRecord& mod : m_mods) {
        if (core::equalsNoCase(mod.directory, directory))
            return &mod;
    }
    return nullptr;
}

// Searches the levels of all mods, not just the current one; if two share a number, the earlier
// mod in the list wins.
const LevelInfo* ModInfo::findLevelByGsid(int gsid) const
{
    for (const ModRecord& mod : m_mods) {
        for (const LevelInfo& level : mod.levels) {
            if (level.gsid == gsid)
                return &level;
        }
    }
    return nullptr;
}

std::string ModInfo::getLevelDisplayName(const ModRecord* mod, const std::string& level) const
{
    const LevelInfo* info = findLevel(mod, level);
    // A level the mod does not describe is shown under the name it was asked for.
    return info ? info->name : level;
}

std::string ModInfo::getLevelDisplayName(const std::string& level) const
{
    return getLevelDisplayName(getCurrentMod(), level);
}

// The reverse of getLevelDisplayName. If several levels share a display name the first one's
// folder is returned, and an unknown name comes back unchanged.
std::string ModInfo::getLevelDirectoryName(const ModRecord* mod, const std::string& displayName) const
{
    if (mod) {
        for (const LevelInfo& info : mod->levels) {
            if (core::equalsNoCase(info.name, displayName))
                return info.directory;
        }
    }
    return displayName;
}

std::string ModInfo::getLevelDirectoryName(const std::string& displayName) const
{
    return getLevelDirectoryName(getCurrentMod(), displayName);
}

void ModInfo::setValue(const std::string& key, const std::string& value)
{
    m_values[key] = value;
}

std::string ModInfo::getValue(const std::string& key) const
{
    const auto it = m_values.find(core::toLower(key));
    return it == m_values.end() ? std::string("N/A") : it->second;
}

// Null without a class manager, so callers such as MapList::validateEntry test the result before
// using it.
ModInfo* findModInfo()
{
    core::ClassManager* classes = core::g_classManager;
    return classes ? static_cast<ModInfo*>(classes->getSingletonInterface("ModInfo", kIdModInfo)) : nullptr;
}

} // namespace game
