#pragma once
// The AI library's entry: what its two exports do. initDll receives the
// program's class manager, fetches the engine services by name and, only
// when every required one exists, registers the library's module (whose
// init registers the console commands and makes "AI"); deinitDll takes the
// modules back, last first. A false initDll registers nothing, so a
// deinitDll after it does nothing.

namespace core {
class ClassManager;
}

namespace ai {

bool initLibrary(core::ClassManager* classManager);
void deinitLibrary();

} // namespace ai
