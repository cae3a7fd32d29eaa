#pragma once
// Where the strategic map tells the AI's debug drawer that the areas or the
// landing zones changed. The drawer installs its listener; while none is
// installed the notices go nowhere.

namespace ai {

class IStrategicNotices {
public:
    virtual ~IStrategicNotices() = default;
    // Before (about to change) and after a change of the area list.
    virtual void areasChanging() = 0;
    virtual void areasChanged() = 0;
    virtual void zonesChanged() = 0;
};

namespace strategic {

// The listener (null to remove it); the caller keeps it alive while set.
void setNoticeListener(IStrategicNotices* listener);
IStrategicNotices* noticeListener();
void notifyAreasChanging();
void notifyAreasChanged();
void notifyZonesChanged();

} // namespace strategic
} // namespace ai
