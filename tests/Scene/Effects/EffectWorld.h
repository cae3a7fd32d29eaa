#pragma once
// The world modules, the sound, engine template and effects modules
// registered and initialised as the program does (ModuleWorld.h): what the
// effect template tests, fuzz target and benchmarks run script lines
// against.

#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Object/IObject.h"
#include "Scene/Sound/SoundModule.h"

#include "../Object/ModuleWorld.h"

#include <sstream>
#include <string>

namespace effecttest {

class EffectWorld : public worldtest::ModuleWorld {
public:
    void start()
    {
        world::runWorldStartupRegistrations();
        world::runEngineTemplateRegistrations();
        world::runEffectsStartupRegistrations();
        sound::runSoundStartupRegistrations();
        // The sound module as the program has it: an effect bundle makes its
        // "Start" sound template when it is made.
        startWith({new world::SoundModule(), new world::EngineTemplateModule(), new world::EffectsModule()});
    }

    // What the lines answered.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }

    // The template's console save; "<refused>" when it answers false.
    std::string save(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        auto* saveable = t ? static_cast<world::IConsoleSaveable*>(t->queryInterface(world::kIdConsoleSaveable))
                           : nullptr;
        if (!saveable)
            return "<none>";
        std::ostringstream out;
        return saveable->save(out) ? out.str() : "<refused>";
    }
};

} // namespace effecttest
