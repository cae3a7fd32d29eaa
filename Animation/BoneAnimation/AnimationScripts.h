#pragma once
// What the animation definitions need of the console and the file manager:
// running a definition script quietly, writing a script file in place of
// the old one, and the float format of written script lines.

#include <iosfwd>
#include <string>

namespace anim {

// Runs a script file through the main console with its echo switched off;
// false when there is no console or the script did not run.
bool runScriptQuietly(const std::string& file);

// Writes text as the file's new content, replacing it whole. Refused, with a
// log line, for a name that is not a plain relative path when plainOnly is
// set (console arguments), and for a file that cannot be written.
bool writeScriptFile(const std::string& file, const std::string& text, bool plainOnly, const char* what);

// A stream set up as script lines are written: the "C" locale and the
// default notation of six significant digits.
void prepareScriptStream(std::ostream& out);

} // namespace anim
