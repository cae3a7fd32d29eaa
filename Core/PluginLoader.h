#pragma once
// Loading and unloading of the program's plug-in libraries (the AI library).
//
// A plug-in exports, with C linkage,
//   bool initDll(core::ClassManager* classManager);
//   void deinitDll();
// initDll receives the program's class manager and nothing else; the plug-in
// finds every engine service by name through it. Plug-ins live beside the
// executable; a name ending in ".dll" names the library lib<name>.so.

#include <string>

namespace core {

class ClassManager;

using PluginInitFunction = bool (*)(ClassManager* classManager);
using PluginDeinitFunction = void (*)();

// Loads the library named by at most the first 128 characters of name and
// calls its initDll with the program's class manager. Returns the library's
// handle when initDll returned true (and tells the allocator library the
// name). Otherwise null: a library that loaded is given its deinitDll (so none
// of its registrations outlive its code) and unloaded. Reports nothing; when
// reason is given, a failure leaves there the file tried and why ("cannot
// open …", "no initDll", "initDll answered false").
void* loadLibraryModule(const char* name, std::string* reason = nullptr);

// Calls the library's deinitDll (when exported) and unloads it; returns
// whether unloading succeeded (false for a null handle). An exception from
// either step is reported with the caption as its text and gives false; the
// library then stays loaded.
bool unloadLibraryModule(void* module, const char* caption);

constexpr unsigned kMaxPluginNameLength = 128;

} // namespace core
