#pragma once
// The property commands of the engine's template kinds: one console command
// per template property or template method, acting on the active template
// (or nothing while the active template is of another kind).

namespace io {
class ConsoleMethodList;
}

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

// The value types the commands use; once.
void registerEngineTemplateConsoleTypes();

} // namespace world
