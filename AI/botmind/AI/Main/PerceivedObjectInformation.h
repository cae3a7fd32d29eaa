#pragma once
// The record of an object for a side other than its own: what that side
// knows. It keeps a snapshot of the object's position, transform and side
// from its last refresh, answers from the game object only while the side
// sees it (a live count above 0), and reports a certainty that falls along
// the S-shaped curve over the template's degeneration time since the object
// was last seen. A refresh happens at most once per allowedTimeDiff.

#include "AI/Main/ObjectInformation.h"

namespace ai {

class PerceivedObjectInformation final : public ObjectInformation {
public:
    // Takes the snapshot and counts as refreshed and seen at now.
    PerceivedObjectInformation(IAIObject* gameObject, std::uint32_t types, double now, float degeneration,
                               float basicTemp, float allowedTimeDiff, int viewingSide);

    int getInformationKind() const override { return OIKPerceived; }
    // A sighting of the given strength (clamped to [0, 1]); a strength not
    // above the current certainty, or not a number, changes nothing. A weak
    // sighting counts as an earlier one, so certainty starts below 1.
    bool perceive(double now, float strength) override;
    // False (only the time of sight moved) within allowedTimeDiff of the
    // last refresh.
    bool update(double now) override;
    double getLastSeenTime() const override { return m_lastSeenTime; }
    void beginLive() override;
    void endLive() override;
    void endAllLive() override;
    bool isLive() const override { return m_liveCount > 0; }
    float getCertainty() const override;
    float getCertaintyAt(double time) const override;
    math::Vec3 getPosition() const override;
    math::Mat4 getTransform() const override;
    math::Vec3 getForwardAxis() const override { return m_transform.getRow(2); }
    int getSide() const override { return m_objectSide; }

    int getViewingSide() const { return m_viewingSide; }
    float getDegeneration() const { return m_degeneration; }
    int getLiveCount() const { return m_liveCount; }

private:
    void takeSnapshot();

    double m_lastSeenTime;
    float m_degeneration;
    math::Vec3 m_position;
    math::Mat4 m_transform;
    int m_objectSide = 0;
    int m_viewingSide;
    int m_liveCount = 0;
};

} // namespace ai
