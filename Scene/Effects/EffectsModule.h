#pragma once
// The effects module: the effect template classes, their type names and the
// module's command list (the effect templates' property commands, built once
// per process before the module's init).

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace world {

class EffectProperties;
class ParticleSystemBase;
class RenderedParticleSystemBase;

io::ConsoleMethodList& effectsCommandList();
// Builds the command list, run by run, then the save-line readers, and
// registers the value types the commands use; once per process.
void runEffectsStartupRegistrations();

// The active template when it is a particle system (tried as a sprite, a
// mesh, a particle-system emitter, a trail and a non-screen-aligned
// system), or null.
ParticleSystemBase* getActiveParticleSystemTemplate();
// The same for the four that draw their particles (sprite, mesh, trail,
// non-screen-aligned).
RenderedParticleSystemBase* getActiveRenderedParticleSystemTemplate();

// The effect properties block of the active template when it is an effect
// bundle, a wheel effect bundle or an air draft effect bundle, or null.
EffectProperties* getActiveEffectProperties();

class EffectsModule : public core::RefCounted<core::IModule> {
public:
    EffectsModule();

    void* queryInterface(int interfaceId) override;
    // The class records, in the module's table order.
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Registers the command list with the console and the type names with
    // the template manager.
    bool init() override;
    // Unregisters the command list; the type names stay.
    bool deinit() override;

protected:
    ~EffectsModule() override;
};

} // namespace world
