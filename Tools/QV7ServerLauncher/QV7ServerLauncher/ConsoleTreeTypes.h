#pragma once
// What the console-object property tree decides without a window: the hook
// phases and their function type, the record each property item carries,
// the editor kind and style flags a console type name gives, and the text
// helpers for dotted command names.

#include <string>

namespace VivarUzuzedid {
class ISuperTreeItem;
}

namespace launcher {

enum ConsoleTreePhase : int {
    PHASE_CREATE = 0,
    PHASE_CLAIM = 1,
    PHASE_CONFIGURE = 2,
    PHASE_WRITE = 3,
    PHASE_SHOW = 4,
};

// (phase, command name, kind, flags, text, item); kind and flags may be
// changed in phases 0 and 1, text in phase 3 (it is what is sent). True:
// the hook handled the step and the tree's own step is skipped.
using ConsoleTreeHook = bool (*)(int phase, const std::string& commandName, int& kind, unsigned& flags,
                                 std::string& text, VivarUzuzedid::ISuperTreeItem* item);

// Attached to every property item as its user data.
struct ConsoleTreeItemRecord {
    int kind = 0; // kindForConsoleType of the type as if it had no range
    std::string commandName;
    bool claimed = false;
};

// Style flags handed to new option items.
enum ConsoleTreeFlag : unsigned {
    TreeFlagAction = 0x2,
    TreeFlagColorFloat = 0x4,
    TreeFlagColorInt = 0x8,
    TreeFlagColorRef = 0x10,
    TreeFlagColorIntensity = 0x20,
    TreeFlagBundle2 = 0x40,
    TreeFlagBundle3 = 0x80,
    TreeFlagBundle4 = 0x100,
    TreeFlagFloat = 0x200,
    TreeFlagLiveUpdate = 0x400,
    TreeFlagRandomDistribution = 0x8000,
    TreeFlagUnsigned = 0x10000,
    TreeFlagComboItem = 0x100000,
};

// The item kind for a console type name (first matching rule); ors its
// style flags into flags.
int kindForConsoleType(const std::string& typeName, unsigned& flags, bool hasRange);

std::string beforeFirstDot(const std::string& text);
std::string afterLastDot(const std::string& text);
bool endsWithNoCase(const std::string& text, const std::string& tail);

// Optional blanks, an optional sign and the digits that follow; 0 without
// digits.
int readLeadingInt(const std::string& text);

} // namespace launcher
