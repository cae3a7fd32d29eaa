#pragma once
// The property commands of the rotational bundle, camera, entry point, free
// camera and overhead camera template kinds, and the value types they use.

namespace io {
class ConsoleMethodList;
}

namespace world {

// The "Vec3ColorFloatIntensity" value type: a colour read and written as a
// Vec3.
struct ConsoleColorVec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Appends the rotational bundle properties (category 7).
void addRotationalBundleCommands(io::ConsoleMethodList& list);
// Appends the camera, entry point, free and overhead camera properties
// (category 8).
void addCameraCommands(io::ConsoleMethodList& list);
// Registers "io::PlayerInputMap", "CameraViewMode" and
// "Vec3ColorFloatIntensity"; once.
void registerViewConsoleTypes();

} // namespace world
