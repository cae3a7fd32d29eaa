#pragma once
// A console command over one setting, as the server settings, the map list
// and the reserved slots declare theirs: with no argument it reads the
// value, with one it sets it through a setter that may refuse.
//
// A property (kind 1) answers a read with the value in its own type and a
// set with nothing, or with the setter's refusal text. A guarded method
// (kind 0, 0 or 1 argument) answers both with text: the value read, or the
// setter's result (empty when the change was taken).

#include "IO/Console/ConsoleMethod.h"

#include <string>

namespace game {

enum class SettingType { Bool, Int, Float, Text, ConnectionType };

struct SettingValue {
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
};

using SettingGet = void (*)(SettingValue& out);
// Empty text when the value was taken, else the refusal.
using SettingSet = std::string (*)(const SettingValue& value);

class SettingCommand final : public io::ConsoleMethod {
public:
    // Takes the console's current object (name, access mask, category).
    SettingCommand(const char* name, int kind, SettingType type, SettingGet get, SettingSet set,
                   bool (*active)());

protected:
    bool isActiveImpl() const override { return !m_active || m_active(); }
    const void* execute() override;
    void resultToString(std::string& out) const override;
    void parseArgument(int position, const std::string& text) override;

private:
    SettingType m_type;
    SettingGet m_get;
    SettingSet m_set;
    bool (*m_active)();
    SettingValue m_value;
    bool m_parsed = true;
    std::string m_resultText;
};

// Appends a setting command to the list.
void addSettingCommand(io::ConsoleMethodList& list, const char* name, int kind, SettingType type, SettingGet get,
                       SettingSet set, bool (*active)() = nullptr);

} // namespace game
