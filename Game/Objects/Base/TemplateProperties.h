#pragma once
// The property commands of the engine's template kinds: one console command
// per template property or template method, acting on the active template
// (or nothing while the active template is of another kind).

#include "IO/Console/ConsoleBinding.h"

namespace io {
struct ConsoleType;
}

namespace world {

// The value types "uint", "Math::Vec3" and "Vec3ColorFloatIntensity" (a
// colour read and written as a Vec3) of these commands.
struct ConsoleUint {
    unsigned value = 0;
};
struct ConsoleMathVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct ConsoleColorVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

} // namespace world

QV_CONSOLE_TYPE_NAME(world::ConsoleUint, "uint")
QV_CONSOLE_TYPE_NAME(world::ConsoleMathVec3, "Math::Vec3")
QV_CONSOLE_TYPE_NAME(world::ConsoleColorVec3, "Vec3ColorFloatIntensity")

namespace world {

// Appends the generic, physics and animated-UV property commands, then the
// bundle commands, in their registration order.
void addEngineTemplateCommands(io::ConsoleMethodList& list);

// The wind affector, Ik and light source property commands.
void addWindAffectorCommands(const io::ConsoleCommandBuilder& builder);
void addIkCommands(const io::ConsoleCommandBuilder& builder);
void addLightSourceCommands(const io::ConsoleCommandBuilder& builder);

// The value types the commands use; once.
void registerEngineTemplateConsoleTypes();
// A console type named name that reads and writes as the existing type.
io::ConsoleType consoleTypeAlias(const char* name, const char* existing);

} // namespace world
