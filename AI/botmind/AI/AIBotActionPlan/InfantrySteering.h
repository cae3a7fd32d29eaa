#pragma once
// How a soldier bot walks: the throttle and sprint inputs (drive), the zoom
// key of a ready weapon (updateZoom), and the sidestep around a unit that
// blocks the straight way (findSidestep, isSidestepValid), which the
// direct steering of the movement statements calls. The look direction is
// steered elsewhere. The reset of a soldier's inputs is in ControlResets.
//
// The sidestep search works on a snapshot of the bot's surroundings (the
// bot's object and the objects of its path follower's nearby list) and a
// walk over the navigation mesh, so it can be driven without a game; the
// bot's form fills the snapshot from the bot's records.

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/Interface/AIPlayerInputRecord.h"
#include "Core/Math/Vector.h"

#include <cstddef>

namespace ai {

class Bot;
class ControlInformation;

// The navigation-mesh walk the sidestep search measures free room with.
class SidestepMesh {
public:
    virtual ~SidestepMesh() = default;
    // Walks from the obstacle (from its path record when it has Mobile
    // data, else from its position placed on the mesh) towards the point;
    // reached is where the walk stopped (the zero vector when it reports
    // none). False when an obstacle without Mobile data cannot be placed
    // on the mesh.
    virtual bool walk(const GroundBody& obstacle, const math::Vec3& towards, math::Vec3& reached) = 0;
};

// What the sidestep search reads.
struct SidestepScene {
    GroundBody own;
    const GroundBody* nearby = nullptr;
    std::size_t nearbyCount = 0;
    // The bot's two associated objects, each taken to the vehicle it sits
    // in (-1 none): they count without the enlargement.
    int associated[2] = {-1, -1};
    SidestepMesh* mesh = nullptr;
};

namespace InfantryControl {

// The health share below which a unit counts as a wreck.
constexpr float kWreckHealth = 0.3f;

// Throttle and sprint: with the sprint flag full throttle (the sign of the
// maximum speed) and sprint; without, the squad member's walking speed over
// the maximum speed (1 without a squad member, 0 for a maximum speed of 0)
// and no sprint. While the bot's arc-fire flag is set it only restarts its
// path follower and crouches. The control information is not used.
void drive(Bot& bot, PlayerInputRecord* record, const ControlInformation* control, float maxSpeed, bool sprint);

// Alternates the zoom key of the active weapon while it is ready to fire;
// releases it when it is not.
void updateZoom(Bot& bot);

// Looks for the nearest unit ahead that blocks the straight way to the
// target and a point beside it (written to the avoidance record: obstacle,
// sidestep point and distance, obstacle point and radius, enlarged flag).
// True only when the obstacle found cannot be placed on the navigation
// mesh; false otherwise (also when nothing blocks, and then only the
// sidestep distance is written, as 0).
bool findSidestep(const SidestepScene& scene, const math::Vec2& target, MoveAvoidance& out, int ignoreObject,
                  bool includeIgnored);
bool findSidestep(Bot& bot, const math::Vec2& target, MoveAvoidance& out, int ignoreObject, bool includeIgnored);

// True when the sidestep must be chosen anew: the obstacle moved onto the
// sidestep point (within its radius) or away from it (beyond radius + 1.5).
// False when the obstacle no longer resolves.
bool isSidestepValid(const math::Vec2& sidestep, int obstacle, float radius);
bool isSidestepValid(const math::Vec2& sidestep, const math::Vec3& obstaclePosition, float radius);

} // namespace InfantryControl
} // namespace ai
