#pragma once
// The engine's debugging services in the launcher's console: "Memory" (the
// allocator's status and reports), "profiler" (the frame and timer
// profiler) and "debugCounterManager" (the debug counters and their graph).

#include <string>

namespace io {
class ConsoleMethodList;
}

namespace launcher {

void addEngineDebugConsoleObjects(io::ConsoleMethodList& list);

// A file the Memory commands write: a plain name in the per-user folder.
// Empty (after an error line) for anything else.
std::string memoryFilePath(const std::string& name);

// Whether Memory.drawStatus asked for the memory overlay (the launcher has
// no text drawer, so nothing is drawn).
bool memoryStatusOverlayOn();

} // namespace launcher
