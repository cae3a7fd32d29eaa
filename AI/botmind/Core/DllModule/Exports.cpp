// The library's two exports, with C linkage. Everything else the game and
// the library exchange passes through the class manager.

#include "Core/DllModule/DllEntry.h"

#define BOTMIND_EXPORT extern "C" __attribute__((visibility("default")))

BOTMIND_EXPORT bool initDll(core::ClassManager* classManager)
{
    return ai::initLibrary(classManager);
}

BOTMIND_EXPORT void deinitDll()
{
    ai::deinitLibrary();
}
