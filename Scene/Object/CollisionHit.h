#pragma once
// The face of a collision mesh that a ray or contact touched: the collision
// level-of-detail type, the sub-geometry and the face index. Hit callbacks
// of world objects receive it for their own mesh and for the other object's.

#include <cstdint>

namespace world {

struct CollisionHit {
    std::uint8_t lodType = 0;
    std::uint8_t subGeometry = 0;
    std::uint16_t face = 0;
};

} // namespace world
