#pragma once
// The property commands of the effect templates (console object
// "ObjectTemplate", access mask 2): those of the first start-up run
// (category "Default"), those of the particle systems (runs 2 to 6), those
// of the effect bundles and their properties block (run 6 and 7 to 14), and
// the readers of the save lines that no property command reads.

#include "IO/Console/ConsoleBinding.h"

namespace world {

// The colour value type "Vec3ColorFloat", read and written as a Vec3.
struct ConsoleColorFloat {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

} // namespace world

QV_CONSOLE_TYPE_NAME(world::ConsoleColorFloat, "Vec3ColorFloat")

namespace world {

// Run 1: EnvMap 1, Decal 18, Emitter 30, Particle 26 commands.
void addEnvMapCommands(const io::ConsoleCommandBuilder& builder);
void addDecalCommands(const io::ConsoleCommandBuilder& builder);
void addEmitterCommands(const io::ConsoleCommandBuilder& builder);
void addParticleCommands(const io::ConsoleCommandBuilder& builder);
// Runs 2 to 5 ("Emitter" 27, "Rendering" 16, "Animation" 28, "Particle" 18
// commands) and the particle systems' 28 commands of run 6 ("Physics");
// each run sets its category.
void addParticleSystemCommands(const io::ConsoleCommandBuilder& builder);
// The effect bundles' commands of run 6 ("Physics": the air draft's 4, the
// ground's 1), appended to that run after the particle systems'.
void addEffectBundlePhysicsCommands(const io::ConsoleCommandBuilder& builder);
// Runs 7 to 14: "EffectBundleSettings" 11, the effect properties block's 29
// in six runs ("AlphaIntensity" to "AgeScale"), "LodSettings" 3.
void addEffectBundleCommands(const io::ConsoleCommandBuilder& builder);
// The save-line readers of the effect bundles.
void addEffectBundleSaveLineReaders(const io::ConsoleCommandBuilder& builder);
// The save-line readers of the env map, the emitter, the particle and the
// particle systems.
void addEnvMapSaveLineReaders(const io::ConsoleCommandBuilder& builder);
void addEmitterSaveLineReaders(const io::ConsoleCommandBuilder& builder);
void addParticleSaveLineReaders(const io::ConsoleCommandBuilder& builder);
void addParticleSystemSaveLineReaders(const io::ConsoleCommandBuilder& builder);
// The value types these commands use ("Vec3ColorFloat", "uint",
// "PhysicsType"); once.
void registerEffectConsoleTypes();

} // namespace world
