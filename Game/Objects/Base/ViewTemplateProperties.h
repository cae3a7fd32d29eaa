#pragma once
// The property commands of the rotational bundle, camera, entry point, free
// camera and overhead camera template kinds, and the value types they use.

#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/ICamera.h"

QV_CONSOLE_TYPE_NAME(world::CameraViewMode, "CameraViewMode")

namespace world {

// Appends the rotational bundle properties (category 7).
void addRotationalBundleCommands(io::ConsoleMethodList& list);
// Appends the camera, entry point, free and overhead camera properties
// (category 8).
void addCameraCommands(io::ConsoleMethodList& list);
// Registers "io::PlayerInputMap", "CameraViewMode" and the engine template
// value types ("Vec3ColorFloatIntensity" among them); once.
void registerViewConsoleTypes();

} // namespace world
