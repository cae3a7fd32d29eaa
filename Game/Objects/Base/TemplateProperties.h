#pragma once
// The property commands of the engine's template kinds: one console command
// per template property or template method, acting on the active template
// (or nothing while the active template is of another kind).

namespace io {
class ConsoleMethodList;
template <class T>
class ConsoleBuilder;
using ConsoleCommandBuilder = ConsoleBuilder<void>;
} // namespace io

namespace world {

// The value types "uint" and "Math::Vec3" of these commands.
struct ConsoleUint {
    unsigned value = 0;
};
struct ConsoleMathVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Appends the generic, physics and animated-UV property commands, then the
// bundle commands, in their registration order.
void addEngineTemplateCommands(io::ConsoleMethodList& list);

// The wind affector, Ik and light source property commands.
void addWindAffectorCommands(const io::ConsoleCommandBuilder& builder);
void addIkCommands(const io::ConsoleCommandBuilder& builder);
void addLightSourceCommands(const io::ConsoleCommandBuilder& builder);

// The value types the commands use; once.
void registerEngineTemplateConsoleTypes();

} // namespace world
