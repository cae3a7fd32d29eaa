#pragma once
// The tracked objects' hooks: what the strategic object manager tracks of
// the game's destroyable obstacles, which of them are marked for repair and
// the repair site nearest a point.

namespace ai::test {

struct TrackedObjectsView {
    int tracked = 0;
    int marked = 0;
    // The nearest marked object (every site counts), its squared distance,
    // repair direction and mark value.
    bool siteFound = false;
    float siteDistanceSquared = 0.0f;
    float direction[3] = {};
    int value = 0;
};

// False without a strategic object manager.
bool trackedObjectsView(float x, float y, float z, int side, TrackedObjectsView* out);

} // namespace ai::test
