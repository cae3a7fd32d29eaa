/*
 * Brings the library up in a fixed order and takes it down in reverse. Services come first because
 * the modules' init and deinit read them, and they are cleared last for the same reason.
 */
#include "Core/DllModule/DllEntry.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/DllModule/AILibraryModule.h"
#include "Core/DllModule/EngineServices.h"
#include "memcore/memcore.h"

namespace ai {

bool initLibrary(core::ClassManager* classes)
{
    // 1.
    EngineServices& services = engineServices();
    if (services.memoryNameId < 0)
        services.memoryNameId = vosk::zum::memory::addMemoryName("externDll");
    // 2. Without a class manager nothing can be found or registered.
    if (!classes) {
        ::core::DebugMessage(::core::DLLog, "Core/DllModule", 72, "pClsMgr").stream()
            << "Debug assertion failed! pClsMgr";
        return false;
    }
    // 3, 4.
    if (!fetchEngineServices(classes)) {
        // A failed fetch can still have filled part of the table, so it is emptied before giving
        // up.
        clearEngineServices();
        return false;
    }
    // 5.
    fillModuleList();
    core::IModule** modules = moduleList();
    const int count = moduleCount();
    for (int i = 0; i < count; ++i)
        classes->registerServer(modules[i]);
    // Starts only after every module is registered.
    for (int i = 0; i < count; ++i)
        modules[i]->init();
    // 6.
    return true;
}

void deinitLibrary()
{
    core::IModule** modules = moduleList();
    // 1.
    const int count = moduleCount();
    // 2.
    for (int i = count - 1; i >= 0; --i)
        modules[i]->deinit();
    // 3.
    core::ClassManager* classes = classManager();
    for (int i = count - 1; i >= 0; --i) {
        core::IModule* module = modules[i];
        if (classes)
            classes->unregisterServer(module);
        // May delete the module, so its list entry is cleared straight afterwards and the pointer
        // isn't used again.
        module->release();
        clearModuleEntry(i);
    }
    clearEngineServices();
}

} // namespace ai
