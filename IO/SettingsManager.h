#pragma once
// The user settings: which settings of the settings repository are the
// user's (a registered name, a registered default and, optionally, a save
// group), their console commands, and the user settings file, a console
// script of "SettingsManager.<kind>Set" lines that is written per group and
// read back by running it.
//
// The values live in the settings repository; this class keeps only names,
// defaults and groups. Names are case-sensitive. Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace io {

class ConsoleMethodList;

class SettingsManager {
public:
    SettingsManager();
    ~SettingsManager();
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    // False (and no change) when the name is registered already. A saved
    // setting joins the group (created when new).
    bool registerSetting(const std::string& name, bool saved, int groupId);
    // Registers the name and seeds the repository with the default unless
    // the repository holds a value of that kind already.
    bool addFloat(const std::string& name, float defaultValue, bool saved, int groupId);
    bool addU32(const std::string& name, std::uint32_t defaultValue, bool saved, int groupId);
    bool addBool(const std::string& name, bool defaultValue, bool saved, int groupId);
    bool addString(const std::string& name, const std::string& defaultValue, bool saved, int groupId);

    // Writes the group's settings as a console script that replaces the
    // file safely. False when the group does not exist or the file cannot be
    // written (reported with its path and the reason), and for a file that
    // load found but could not read: that file is never replaced.
    bool save(const std::string& fileName, int groupId);
    // Runs the file through the main console with end-user access. A file
    // that exists but cannot be read is reported and remembered.
    bool load(const std::string& fileName);

    // "float", "int", "U32", "string", "Vec3", "bool" or "".
    std::string getTypeName(const std::string& name);
    std::string listSettings();

    // Setters of the console commands: false for an unregistered name. A
    // change is announced with ECCoreCEChangedSetting. setString refuses a
    // value that the user settings file could not carry unchanged (see
    // isSavableText) and keeps the old value.
    bool setString(const std::string& name, const std::string& value);
    bool setBool(const std::string& name, bool value);
    bool setInt(const std::string& name, int value);
    bool setFloat(const std::string& name, float value);
    bool setU32(const std::string& name, std::uint32_t value);

    // Getters: the kind's unset default ("UnSet", false, -1, -1.0, 0) for an
    // unregistered name or a missing value.
    std::string getString(const std::string& name);
    bool getBool(const std::string& name);
    int getInt(const std::string& name);
    float getFloat(const std::string& name);
    std::uint32_t getU32(const std::string& name);

    // Whether a text value, written between double quotes after the name,
    // reads back as the same single argument when the file runs: no double
    // quote (the language has no escape), no control character, no '>'
    // (starts a redirection), not a variable or constant name ("v_", "c_"),
    // not the capture arrow "->", and the line within the console's line
    // length.
    static bool isSavableText(const std::string& name, const std::string& value);

    static constexpr const char* kUnsetString = "UnSet";

private:
    std::set<std::string> m_names;
    std::map<std::string, int> m_intDefaults;
    std::map<std::string, float> m_floatDefaults;
    std::map<std::string, std::uint32_t> m_u32Defaults;
    std::map<std::string, bool> m_boolDefaults;
    std::map<std::string, std::string> m_stringDefaults;
    std::map<int, std::set<std::string>> m_groups;
    // Files that load found but could not read.
    std::set<std::string> m_unreadable;
};

// The program's settings manager (created by the IO start-up registrations;
// null before them).
extern SettingsManager* g_settingsManager;

// Appends the ten commands of the console object "SettingsManager" (access
// mask 1, category 0), which act on g_settingsManager.
void addSettingsManagerCommands(ConsoleMethodList& list);

} // namespace io
