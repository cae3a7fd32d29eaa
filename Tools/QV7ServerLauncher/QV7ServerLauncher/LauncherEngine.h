#pragma once
// The engine services the launcher runs on, set up by the main dialog's
// initialisation: the file manager on the disk file system ("@ROOT@" the
// working folder, "@HOME@" the per-user folder, as the server resolves
// them), the settings repository, the class manager with the launcher's
// module table (core, IO, IO classes and the launcher's own console list),
// the console, and the launcher's copies of the server settings and the
// map list on that file manager.

namespace io {
class IConsole;
}

namespace launcher {

// Sets the services up; false when one could not be made (the launcher
// cannot edit settings then). A second call while set up does nothing.
bool setUpLauncherEngine();
// Takes them down again, last made first.
void tearDownLauncherEngine();
bool isLauncherEngineUp();

// The console the launcher's pages talk to (null before set-up).
io::IConsole* launcherConsole();

} // namespace launcher
