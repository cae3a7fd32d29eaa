#pragma once
// Loading a whole collision mesh file (folder + name + ".collisionMesh"):
// the three-word header, one geometry body per geometry, the clean-up of
// geometries that came without levels of detail, and the steep edges of the
// first geometry.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace physics {

class CollisionMeshTemplate;

using CollisionGeometries = std::vector<std::unique_ptr<CollisionMeshTemplate>>;

// Reads the file's bytes into the mesh's geometries; geometries[0] must
// exist (it gives the folder and name of new ones). A damaged file is
// refused with one log line naming the file and the field, and leaves every
// geometry as it was. Returns true when the file was taken.
bool readCollisionMeshFile(const std::string& fileName, const std::uint8_t* data, std::size_t size,
                           CollisionGeometries& geometries);

// Opens the file of geometries[0] through the file manager and reads it. A
// missing file leaves the geometries unloaded and reports nothing.
bool loadCollisionMeshFile(CollisionGeometries& geometries);
// The same with the file named; opened (when given) tells whether the file
// opened at all.
bool loadCollisionMeshFile(const std::string& fileName, CollisionGeometries& geometries, bool* opened = nullptr);

} // namespace physics
