#pragma once
// Names written into saved console scripts (players files, level and object
// scripts). A name is written as it is; a name that is empty or holds a
// blank or a tab is put in double quotes so that it stays one argument. A
// name holding a double quote, a line end or another control character
// cannot be written safely (a line end would start a new command in a file
// that is run later): such an entry is left out of the file.

#include <string>

namespace world {

// True when the name can be written into a script line.
bool isWritableScriptName(const std::string& name);
// Appends the name in its script form; false (and nothing appended) when it
// cannot be written.
bool appendScriptName(std::string& out, const std::string& name);

} // namespace world
