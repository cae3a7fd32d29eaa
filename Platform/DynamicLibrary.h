#pragma once
// Shared libraries loaded at run time (dlopen, dlsym, dlclose).

#include <string>

namespace platform {

// Loads the library at path with every symbol bound now, keeping its symbols
// to itself. Null when it cannot be loaded (libraryError tells why).
void* openLibrary(const std::string& path);
// The address of an exported symbol; null when absent or handle is null.
void* librarySymbol(void* handle, const char* name);
// Unloads the library; false for a null handle or when the system refuses.
bool closeLibrary(void* handle);
// The system's text for the last failure of the calls above (empty when none).
std::string libraryError();

// The file name of a plug-in named the way the program's settings name it:
// a name ending in ".dll" (any case) is the library lib<name>.so, so
// "botmind.dll" is "libbotmind.so" (a folder in front stays in front); any
// other name is used as it is.
std::string pluginFileName(const std::string& name);

} // namespace platform
