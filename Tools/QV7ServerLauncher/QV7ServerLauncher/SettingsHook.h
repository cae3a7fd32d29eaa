#pragma once
// The settings page's hook on the property tree: hides the ranked server's
// settings without the medal scripts, gives some settings a choice list or
// a dialog, limits the server name, masks the passwords and keeps the
// dependent player counts consistent by running further console commands.

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleTreeTypes.h"

#include <string>

class QDialog;

namespace launcher {

// The longest server name the edit takes.
constexpr int kMaxServerNameLength = 32;

// A ConsoleTreeHook.
bool settingsHook(int phase, const std::string& commandName, int& kind, unsigned& flags, std::string& text,
                  VivarUzuzedid::ISuperTreeItem* item);

// Runs the launcher's dialogs modally (null: exec). Tests answer them.
using DialogRunner = int (*)(QDialog& dialog, void* context);
void setDialogRunner(DialogRunner runner, void* context);
// A dialog run through the runner; its result.
int runDialog(QDialog& dialog);

} // namespace launcher
