/*
 * Keeps the list of user settings on top of the settings repository and turns them into a console
 * script and back. The add methods claim a name and seed the repository; the console setters and
 * getters then work only for claimed names. save writes one group as Set lines, and load runs such
 * a file through the console, which reaches the same setters, so settings have to be added before
 * their file is loaded. A file that load found but could not run is noted in m_unreadable, and
 * save leaves it alone until a later load clears the note.
 */
#include "IO/SettingsManager.h"

#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleNames.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/FileProblems.h"
#include "Platform/File.h"

namespace io {

SettingsManager* g_settingsManager = nullptr;

namespace {

core::SettingsRepository* repository()
{
    return core::g_settingsRepository;
}

// The fallback is for a name that was added with another kind than the one the repository now
// holds.
template <class Map, class T>
T defaultOf(const Map& defaults, const std::string& name, const T& fallback)
{
    const auto it = defaults.find(name);
    return it == defaults.end() ? fallback : it->second;
}

// The payload is the address of the caller's string with its const cast away, so a handler must
// neither change it nor keep it past the event.
void announceChange(const std::string& name)
{
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEChangedSetting,
                                        const_cast<std::string*>(&name), 0.0f);
}

// Why a file that exists cannot be opened for reading ("" when it can).
std::string readProblem(const std::string& fileName)
{
    // A path that cannot be resolved also gives an empty reason, so load goes on to look for
    // another one.
    const std::string onDisk = g_fileManager ? g_fileManager->resolveExisting(fileName, true) : std::string();
    if (onDisk.empty())
        return {};
    // Cleared so that the text returned after a failed open cannot stem from an earlier call.
    platform::clearLastError();
    platform::File probe;
    if (probe.open(onDisk, true, false, platform::OpenDisposition::OpenExisting))
        return {};
    return platform::lastErrorText();
}

// Why the text cannot be written as a quoted value of name; null when it can.
const char* refusalReason(const std::string& name, const std::string& value)
{
    for (char c : value) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass for a control
        // character; as unsigned it is 233 and is accepted.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"')
            return "it holds a double quote";
        if (c == '>')
            return "it holds a '>'";
        if (u < 0x20 || u == 0x7f)
            return "it holds a control character";
    }
    // Letter case is ignored, so "V_speed" is refused like "v_speed".
    if (startsWithNoCase(value, "v_") || startsWithNoCase(value, "c_"))
        return "it begins with v_ or c_";
    if (value == "->")
        return "it is \"->\"";
    // "SettingsManager.stringSet " + name + " \"" + value + "\"".
    const std::size_t lineLength = 26 + name.size() + 2 + value.size() + 1;
    // The 26 is the command with its trailing space, the 2 the space and opening quote, the 1 the
    // closing quote: a name of 8 and a value of 10 characters make 47. A line of exactly
    // kMaxLineLength still passes.
    if (lineLength > static_cast<std::size_t>(OldConsole::kMaxLineLength))
        return "it is too long";
    return nullptr;
}

// The commands get this function instead of the pointer, so the manager is looked up when needed
// and may still be null when the commands are added.
SettingsManager* settingsManagerTarget()
{
    return g_settingsManager;
}

} // namespace

SettingsManager::SettingsManager() = default;
SettingsManager::~SettingsManager() = default;

bool SettingsManager::isSavableText(const std::string& name, const std::string& value)
{
    return refusalReason(name, value) == nullptr;
}

bool SettingsManager::registerSetting(const std::string& name, bool saved, int groupId)
{
    // One set holds the names of every kind, so a name added as a float cannot be added again as a
    // bool. A refused name does not join a second group either.
    if (!m_names.insert(name).second)
        return false;
    // The index operator creates the group on its first saved setting; an id used only with
    // unsaved settings never becomes a group, and save returns false for it.
    if (saved)
        m_groups[groupId].insert(name);
    return true;
}

bool SettingsManager::addFloat(const std::string& name, float defaultValue, bool saved, int groupId)
{
    if (!registerSetting(name, saved, groupId))
        return false;
    // A value already in the repository wins over the default, which is recorded below in either
    // case. Without a repository the name is still registered, but nothing is seeded. The other
    // add methods work alike.
    if (core::SettingsRepository* r = repository(); r && !r->hasFloat(name))
        r->setFloat(name, defaultValue);
    m_floatDefaults.emplace(name, defaultValue);
    return true;
}

bool SettingsManager::addU32(const std::string& name, std::uint32_t defaultValue, bool saved, int groupId)
{
    if (!registerSetting(name, saved, groupId))
        return false;
    if (core::SettingsRepository* r = repository(); r && !r->hasU32(name))
        r->setU32(name, defaultValue);
    m_u32Defaults.emplace(name, defaultValue);
    return true;
}

bool SettingsManager::addBool(const std::string& name, bool defaultValue, bool saved, int groupId)
{
    if (!registerSetting(name, saved, groupId))
        return false;
    if (core::SettingsRepository* r = repository(); r && !r->hasBool(name))
        r->setBool(name, defaultValue);
    m_boolDefaults.emplace(name, defaultValue);
    return true;
}

bool SettingsManager::addString(const std::string& name, const std::string& defaultValue, bool saved, int groupId)
{
    if (!registerSetting(name, saved, groupId))
        return false;
    if (core::SettingsRepository* r = repository(); r && !r->hasString(name))
        r->setString(name, defaultValue);
    m_stringDefaults.emplace(name, defaultValue);
    return true;
}

bool SettingsManager::save(const std::string& fileName, int groupId)
{
    const auto group = m_groups.find(groupId);
    if (group == m_groups.end() || !g_fileManager)
        return false;
    if (m_unreadable.count(fileName)) {
        // What the operator wrote there must not be lost to the defaults.
        reportFileProblem("The user settings were not saved to", shownFilePath(fileName),
                          "the file could not be read at start-up and is kept as it is");
        return false;
    }
    core::SettingsRepository* r = repository();

    std::string text = "rem\nrem Settingsfile automatically saved by qv7\nrem\n";
    // Walking the sorted name set and picking the group's members puts the lines in name order,
    // whatever the order of registration.
    for (const std::string& name : m_names) {
        if (!group->second.count(name) || !r)
            continue;
        const char* n = name.c_str();
        // The kind comes from what the repository holds, not from the add method that was used.
        // The first match wins, so a name gives at most one line even if it has values of several
        // kinds.
        if (r->hasFloat(name)) {
            const float value = r->getFloat(name, defaultOf(m_floatDefaults, name, -1.0f));
            text += core::formatString("SettingsManager.floatSet %s %f\n", n, static_cast<double>(value));
        } else if (r->hasInt(name)) {
            const int value = r->getInt(name, defaultOf(m_intDefaults, name, -1));
            text += core::formatString("SettingsManager.intSet %s %d\n", n, value);
        } else if (r->hasU32(name)) {
            const std::uint32_t value = r->getU32(name, defaultOf(m_u32Defaults, name, std::uint32_t{0}));
            text += core::formatString("SettingsManager.U32Set %s %d\n", n, static_cast<int>(value));
        } else if (r->hasString(name)) {
            const std::string value =
                r->getString(name, defaultOf(m_stringDefaults, name, std::string(kUnsetString)));
            if (const char* reason = refusalReason(name, value)) {
                // A line that would read back differently is left out: the
                // setting then starts from its default.
                QV_LOG << "SettingsManager: " << name << " was not saved: " << reason;
                continue;
            }
            text += core::formatString("SettingsManager.stringSet %s \"%s\"\n", n, value.c_str());
        } else if (r->hasBool(name)) {
            const bool value = r->getBool(name, defaultOf(m_boolDefaults, name, false));
            text += core::formatString("SettingsManager.boolSet %s %d\n", n, value ? 1 : 0);
        }
    }
    // Cleared so that an error left by an earlier call cannot pass for the reason of this write.
    platform::clearLastError();
    if (g_fileManager->writeFile(fileName, text.data(), static_cast<std::uint32_t>(text.size()), true))
        return true;
    reportFileProblem("The user settings could not be saved to", shownFilePath(fileName), writeFailureReason(fileName));
    return false;
}

bool SettingsManager::load(const std::string& fileName)
{
    if (!g_mainConsole)
        return false;
    // Each load judges the file anew: one that was mended or removed since the last attempt can be
    // saved again.
    m_unreadable.erase(fileName);
    bool loaded;
    std::string result;
    {
        // The inner block ends the scope object as soon as the script has run, so the reporting
        // below happens outside end-user access.
        ConsoleAccessScope endUser(1, g_mainConsole);
        loaded = g_mainConsole->run(fileName, result);
    }
    // A missing file is the first run's ordinary case; one that is there but
    // cannot be read is the operator's to mend, and is never replaced.
    if (!loaded && g_fileManager && g_fileManager->exists(fileName)) {
        m_unreadable.insert(fileName);
        // Reasons are tried in turn and the first one found is reported: the error of opening the
        // file, its size, the text the console returned, and last "unknown error".
        std::string reason = readProblem(fileName);
        FileInfo info;
        // Only a size above the limit is blamed, not one equal to it. The limit is shown in whole
        // megabytes by integer division, so 2097152 bytes would read as 2 MB.
        if (reason.empty() && g_fileManager->getFileInfo(fileName, info) && !info.isDirectory &&
            info.size > OldConsole::kMaxScriptSize)
            reason = "it is larger than " + std::to_string(OldConsole::kMaxScriptSize / (1024 * 1024)) + " MB";
        // What stopped the script (it includes itself too deeply, it ran too
        // long).
        if (reason.empty())
            reason = result;
        reportFileProblem("The user settings could not be read from", shownFilePath(fileName),
                          (reason.empty() ? std::string("unknown error") : reason) +
                              "; the file is kept as it is and not replaced at shutdown");
    }
    return loaded;
}

// Asks the repository for each kind in a fixed order and reports the first that has a value. A
// registered name without a value gives "", the same as an unregistered one.
std::string SettingsManager::getTypeName(const std::string& name)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return std::string();
    if (r->hasFloat(name))
        return "float";
    if (r->hasInt(name))
        return "int";
    if (r->hasU32(name))
        return "U32";
    if (r->hasString(name))
        return "string";
    if (r->hasVec3(name))
        return "Vec3";
    if (r->hasBool(name))
        return "bool";
    return std::string();
}

std::string SettingsManager::listSettings()
{
    std::string text = "Registered SettingsManagerVariables\n";
    for (const std::string& name : m_names) {
        const std::string type = getTypeName(name);
        // Names that have no value of a known kind are left out of the list.
        if (!type.empty())
            text += core::formatString("%s %s\n", name.c_str(), type.c_str());
    }
    return text;
}

bool SettingsManager::setString(const std::string& name, const std::string& value)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return false;
    // Tested before the repository is touched, so a refused value changes nothing and sends no
    // event.
    if (const char* reason = refusalReason(name, value)) {
        QV_INFO << "SettingsManager: the value of " << name << " was refused: " << reason;
        return false;
    }
    // A missing value reads as "UnSet", so storing exactly that text for the first time sends no
    // event.
    const std::string old = r->getString(name, kUnsetString);
    r->setString(name, value);
    // Announced after the store, so a handler that reads the setting gets the new value. Setting
    // the same value again is stored but not announced.
    if (old != value)
        announceChange(name);
    return true;
}

bool SettingsManager::setBool(const std::string& name, bool value)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return false;
    // A missing value reads as false: a first set to true is announced, a first set to false is
    // not.
    const bool old = r->getBool(name, false);
    r->setBool(name, value);
    if (old != value)
        announceChange(name);
    return true;
}

bool SettingsManager::setInt(const std::string& name, int value)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return false;
    const int old = r->getInt(name, -1);
    r->setInt(name, value);
    if (old != value)
        announceChange(name);
    return true;
}

bool SettingsManager::setFloat(const std::string& name, float value)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return false;
    // NaN is unequal even to itself, so setting NaN over NaN is announced every time, while -1.0
    // over a missing value is not.
    const float old = r->getFloat(name, -1.0f);
    r->setFloat(name, value);
    if (!(old == value)) // unordered counts as a change
        announceChange(name);
    return true;
}

bool SettingsManager::setU32(const std::string& name, std::uint32_t value)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return false;
    const std::uint32_t old = r->getU32(name, 0);
    r->setU32(name, value);
    if (old != value)
        announceChange(name);
    return true;
}

// The name is checked before the repository is asked, so a value stored under an unregistered name
// does not show through the console.
std::string SettingsManager::getString(const std::string& name)
{
    core::SettingsRepository* r = repository();
    if (!r || !m_names.count(name))
        return kUnsetString;
    return r->getString(name, kUnsetString);
}

bool SettingsManager::getBool(const std::string& name)
{
    core::SettingsRepository* r = repository();
    return r && m_names.count(name) ? r->getBool(name, false) : false;
}

int SettingsManager::getInt(const std::string& name)
{
    core::SettingsRepository* r = repository();
    // The result -1 can also be a stored value; getTypeName tells the two apart, as it returns ""
    // when nothing is stored.
    return r && m_names.count(name) ? r->getInt(name, -1) : -1;
}

float SettingsManager::getFloat(const std::string& name)
{
    core::SettingsRepository* r = repository();
    return r && m_names.count(name) ? r->getFloat(name, -1.0f) : -1.0f;
}

std::uint32_t SettingsManager::getU32(const std::string& name)
{
    core::SettingsRepository* r = repository();
    return r && m_names.count(name) ? r->getU32(name, 0) : 0;
}

void addSettingsManagerCommands(ConsoleMethodList& list)
{
    ConsoleCommandBuilder b(list);
    auto t = b.object("SettingsManager", 1, 0).on(&settingsManagerTarget);
    // The Set names must match the command names that save writes: after a rename on one side
    // only, saved lines would no longer reach their setter.
    t.method("stringSet", &SettingsManager::setString);
    t.method("boolSet", &SettingsManager::setBool);
    t.method("intSet", &SettingsManager::setInt);
    t.method("floatSet", &SettingsManager::setFloat);
    t.method("U32Set", &SettingsManager::setU32);
    t.method("stringGet", &SettingsManager::getString);
    t.method("boolGet", &SettingsManager::getBool);
    t.method("intGet", &SettingsManager::getInt);
    t.method("floatGet", &SettingsManager::getFloat);
    t.method("U32Get", &SettingsManager::getU32);
}

} // namespace io
