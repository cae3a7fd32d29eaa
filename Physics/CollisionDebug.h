#pragma once
// Development drawing of collision geometry. The debug meshes and drawing go
// through a renderer; a dedicated server has none, so building, releasing
// and drawing them do nothing here.

namespace physics {

class CollisionMeshTemplate;

void buildDebugMeshes(CollisionMeshTemplate& mesh);
void releaseDebugMeshes(CollisionMeshTemplate& mesh);

} // namespace physics
