/*
 * Checks a name before appending anything, so a refused name leaves the output as it was.
 */
#include "Scene/Object/ScriptNames.h"

namespace world {

bool isWritableScriptName(const std::string& name)
{
    for (const char c : name) {
        // The cast keeps bytes from 0x80 up out of the control range where char is signed.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || (u < 0x20 && c != ' ' && c != '\t') || u == 0x7F)
            return false;
    }
    return true;
}

bool appendScriptName(std::string& out, const std::string& name)
{
    if (!isWritableScriptName(name))
        return false;
    if (name.empty() || name.find_first_of(" \t") != std::string::npos) {
        out += '"';
        out += name;
        out += '"';
    } else {
        out += name;
    }
    return true;
}

} // namespace world
