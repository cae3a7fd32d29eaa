/*
 * Defines building and releasing of debug meshes as empty operations.
 */
#include "Physics/CollisionDebug.h"

namespace physics {

void buildDebugMeshes(CollisionMeshTemplate&) {}

void releaseDebugMeshes(CollisionMeshTemplate&) {}

} // namespace physics
