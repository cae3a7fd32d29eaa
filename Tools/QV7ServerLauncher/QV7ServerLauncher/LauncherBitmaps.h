#pragma once
// The launcher's own pictures: the program's icon and the control library's
// button and item bitmaps, compiled in as resources ":/bitmaps/<id>" (drawn
// by scripts/make_launcher_images.sh).

#include <QIcon>

namespace launcher {

// Registers the nine bitmap pairs the launcher's controls use (key: image
// id, mask id): 8: 131, 132; 9: 133, 130; 10: 139, 140; 11: 137, 138;
// 15: 141, 134; 16: 135, 136; 28: 145, 144; 23: 150, 149; 22: 147, 148.
void registerLauncherBitmaps();

// The program's icon (resource 128).
QIcon launcherIcon();

} // namespace launcher
