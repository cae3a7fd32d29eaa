// The tracked objects' hooks over the library's strategic object manager.

#include "BridgeHooks.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"

namespace ai::test {

// Counts the strategic object manager's tracked and marked objects and describes the one nearest
// to a point for a side. It answers false only without a manager or an output; finding no site
// still answers true, with the counts filled.
bool trackedObjectsView(float x, float y, float z, int side, TrackedObjectsView* out)
{
    ai::AIStrategicObjectManager* manager = ai::AIStrategicObjectManager::getInstance();
    if (!manager || !out)
        return false;
    *out = TrackedObjectsView{};
    for (const auto& entry : manager->getTrackedObjects()) {
        ++out->tracked;
        if (entry.mark)
            ++out->marked;
    }
    math::Vec3 direction;
    float distance = 0.0f;
    IAIObject* site = manager->findNearestTrackedObject(math::Vec3(x, y, z), true, side, direction, distance);
    if (site) {
        out->siteFound = true;
        out->siteDistanceSquared = distance;
        out->direction[0] = direction.x;
        out->direction[1] = direction.y;
        out->direction[2] = direction.z;
        // The search returns the object without its entry, so the value is found by matching
        // pointers.
        for (const auto& entry : manager->getTrackedObjects())
            if (entry.object == site)
                out->value = entry.value;
    }
    return true;
}

} // namespace ai::test
