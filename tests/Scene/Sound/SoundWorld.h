#pragma once
// The world modules and the sound module registered and initialised as the
// program does (ModuleWorld.h): what the sound tests and benchmarks run
// script lines against.

#include "Scene/Sound/SoundModule.h"

#include "../Object/ModuleWorld.h"

#include <string>

namespace soundtest {

class SoundWorld : public worldtest::ModuleWorld {
public:
    void start()
    {
        world::runWorldStartupRegistrations();
        sound::runSoundStartupRegistrations();
        soundModule = new world::SoundModule();
        startWith({soundModule});
    }

    // What the line answered.
    std::string line(const std::string& text)
    {
        std::string output;
        console.execute(text + "\n", output, false, false, false, false, true);
        return output;
    }

    world::SoundModule* soundModule = nullptr;
};

} // namespace soundtest
