#pragma once
// What the launcher's tests share: one application on the offscreen
// platform in the Fusion style, run in a fresh working folder holding a
// copy of the sample mod's settings, with the launcher's engine set up
// (once per process: the file system keeps its first root); running lines
// through the launcher's console; the medal scripts put in and taken out;
// message boxes and dialogs answered in place of a person.

#include <QString>

#include <string>
#include <vector>

class QDialog;

namespace game {
class ModInfo;
}

namespace launchertest {

// Makes the application and the engine once; call first in every test.
void ensureLauncher();
// A base that makes the application before a fixture's own widgets.
struct LauncherFirst {
    LauncherFirst() { ensureLauncher(); }
};

// The working folder.
std::string workFolder();

// One line through the launcher's console; its answer.
std::string run(const std::string& line);

// Writes or removes both medal scripts under the working folder.
void setMedalScripts(bool present);

// Every message box shown while it lives, answered with OK.
struct MessageBoxes {
    MessageBoxes();
    ~MessageBoxes();
    std::vector<QString> texts;
};

// The settings back to their defaults and the launcher's texts too.
void resetSettings();

// The per-user folder ("@HOME@", below the working folder: HOME and
// XDG_DATA_HOME point there).
std::string homeFolder();

// The mod catalogue of the working folder, loaded once: the sample mod's
// two levels (sample_flats: gpm_cq and gpm_coop; sample_ridge: gpm_cq),
// lv00 .. lv59 ("Level 00" ...: gpm_cq), ti_a and ti_b ("Tide A", "Tide B":
// gpm_ti only); and the mod "second" with far_hills ("Far Hills": gpm_cq).
game::ModInfo& catalogue();

} // namespace launchertest
