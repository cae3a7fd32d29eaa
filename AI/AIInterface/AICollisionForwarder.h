#pragma once
// The game's "IQVCollisionHandler" for one level: the per-player movement
// trackers of the bots. The table has one record per player slot of the AI
// settings; indexes outside it (or any while the settings gave no count)
// are ignored: queries answer false, 0 or a shared zero vector.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVCollisionHandler.h"

#include <vector>

namespace ai {

class AICollisionForwarder final : public NamedInterface<IQVCollisionHandler, named::kCollisionHandler> {
public:
    struct Tracker {
        world::IObject* object = nullptr;
        bool active = false;
        bool done = false;
        math::Vec3 lastPosition;
        math::Vec3 endPosition;
        math::Vec3 startPosition;
        math::Vec3 target;
        float threshold = 0.0f;
        float peakHeight = 0.0f;
    };

    // The record count from "IAISettings" (bots and auto controllers); -1,
    // no records, while the AI library offers no settings.
    AICollisionForwarder();

    void resetTrackers() override;
    void clearAllTrackers() override;
    void updateTrackers() override;
    void startTracking(int index, world::IObject* object, const math::Vec3& target) override;
    void clearTracker(int index) override;
    bool isTrackingDone(int index) override;
    void getTrackingResult(int index, math::Vec3& lastPosition, math::Vec3& endPosition) override;
    const math::Vec3* getLastPosition(int index) override;
    const math::Vec3* getEndPosition(int index) override;
    const math::Vec3* getTarget(int index) override;
    float getPeakHeight(int index) override;

    int getTrackerCount() const { return m_count; }

private:
    Tracker* tracker(int index);

    int m_count = -1;
    std::vector<Tracker> m_trackers;
};

} // namespace ai
