#include "Core/PluginLoader.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Platform/DynamicLibrary.h"
#include "Platform/Paths.h"
#include "memcore/memcore.h"

#include <cstdio>
#include <string>

namespace core {

void* loadLibraryModule(const char* name, std::string* reason)
{
    if (!name)
        return nullptr;
    const std::string shortName = std::string(name).substr(0, kMaxPluginNameLength);
    const std::string path = platform::executableFolder() + "/" + platform::pluginFileName(shortName);

    void* library = platform::openLibrary(path);
    if (!library) {
        if (reason)
            *reason = path + ": cannot open: " + platform::libraryError();
        return nullptr;
    }

    auto init = reinterpret_cast<PluginInitFunction>(platform::librarySymbol(library, "initDll"));
    if (init && init(g_classManager)) {
        vosk::zum::memory::memory_update_modules(name);
        return library;
    }

    if (reason)
        *reason = path + (init ? ": initDll answered false" : ": no initDll");
    // initDll may have registered modules before it failed: let the library
    // take them back while its code is still loaded.
    if (init) {
        if (auto deinit = reinterpret_cast<PluginDeinitFunction>(platform::librarySymbol(library, "deinitDll")))
            deinit();
    }
    platform::closeLibrary(library);
    return nullptr;
}

bool unloadLibraryModule(void* module, const char* caption)
{
    try {
        if (module) {
            if (auto deinit = reinterpret_cast<PluginDeinitFunction>(platform::librarySymbol(module, "deinitDll")))
                deinit();
        }
        return platform::closeLibrary(module);
    } catch (...) {
        // There is no message box on a server: the text goes to stderr and
        // the log.
        const char* text = caption ? caption : "";
        std::fprintf(stderr, "DLL unload error:\n%s\n", text);
        QV_LOG << "DLL unload error: " << text;
        return false;
    }
}

} // namespace core
