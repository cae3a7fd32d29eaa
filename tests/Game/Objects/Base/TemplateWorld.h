#pragma once
// The program's world singletons, the world modules and the engine template
// module registered and initialised as the program does, a game stand-in,
// and the program's console over a registry of the real commands: what
// template tests and benchmarks run content script against. start() sets it
// up, stop() takes it down in the reverse order.

#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IObjectManager.h"

#include "../../../Scene/Object/ModuleWorld.h"

namespace templatetest {

class TemplateWorld : public worldtest::ModuleWorld {
public:
    void start()
    {
        world::runWorldStartupRegistrations();
        world::runEngineTemplateRegistrations();
        startWith({new world::EngineTemplateModule()});
    }
};

} // namespace templatetest
