#pragma once
// Where the scripts' sys.stdout and sys.stderr go: line by line into the
// server console, so script output never draws over the status screen.

namespace game {

// Replaces sys.stdout and sys.stderr of the running interpreter; false when
// they could not be replaced (the interpreter's own streams stay).
bool installPythonOutput();
// Hands out a last line that had no line feed.
void flushPythonOutput();

} // namespace game
