#pragma once
// The Mobile part of an information record: how the object moves (its
// velocity and two further motion values), where it is expected to be, the
// template's movement values, and three path records: one for the map the
// path-finding manager serves now and two for the other map, of which a
// selector names the one in use.
//
// The direct variant reads the game whenever asked. The cached variant, in a
// perceived record, reads the game only while its record is live; otherwise
// it answers the motion frozen at the last end of sight and predicts the
// position along it, damped by the record's certainty, and copies the path
// records from the object's own-side record at each refresh.

#include "AI/Main/InformationComponent.h"
#include "Core/Math/Vector.h"

namespace ai {

class IAIMobile;

// Two path-finding identifiers (-1 when not set) and a position.
struct MobilePathRecord {
    int idA = -1;
    int idB = -1;
    math::Vec3 position;
};

// The three path records and the selector, as a whole.
struct MobilePathState {
    MobilePathRecord currentMap;
    MobilePathRecord otherMapA;
    MobilePathRecord otherMapB;
    bool useOtherMapA = false;
};

class MobileInformation : public InformationComponent {
public:
    explicit MobileInformation(ObjectInformation* owner) : InformationComponent(owner) {}

    InformationComponentKind getKind() const final { return ICKMobile; }

    virtual void beginLive() {}
    virtual void endLive() {}
    virtual math::Vec3 getVelocity() const;
    virtual math::Vec3 getMotionB() const;
    virtual math::Vec3 getMotionC() const;
    float getSpeed() const { return getVelocity().length(); }
    // The radius at which the object is heard at its current speed.
    float getSoundSphereRadius() const;
    virtual math::Vec3 predictPosition(double time) const = 0;
    virtual math::Vec3 getPredictedPositionNow() const = 0;
    virtual int getLinkedHandle() const = 0;
    virtual int getMobileValueB() const;
    virtual void setCurrentMapPath(const MobilePathRecord& record);
    virtual void setOtherMapPath(const MobilePathRecord& record);

    // The template's values (the game's defaults when it has no Mobile
    // data).
    int getVehicleNumber() const;
    float getMaxSpeed() const;
    float getSpaceNeededTweak() const;
    float getSpeedAtZeroSpace() const;
    float getBackingSpeed() const;
    float getBrakeDistance() const;
    float getMaxBrakePercentage() const;
    float getLookAheadTime() const;
    float getMinSpeedForLookAhead() const;
    float getMinAngleDiffForSlowDown() const;
    float getAngleSlowDownScale() const;
    float getMaxAngleDiffSlowDown() const;
    float getSoundSphereValueA() const;
    float getSoundSphereValueB() const;
    float getHearingProbabilityA() const;
    float getHearingProbabilityB() const;
    float getMobileValueC() const;

    // The record for the map served now when mapId names it, else the
    // other-map record the selector names.
    const MobilePathRecord& getPathState(int mapId) const;
    const MobilePathRecord& getOwnPathState() const { return getPathState(getVehicleNumber()); }
    bool usesOtherMapA() const { return m_path.useOtherMapA; }
    const MobilePathState& getPathRecords() const { return m_path; }
    // Takes the three records and the selector whole.
    void setPathRecords(const MobilePathState& state) { m_path = state; }

protected:
    IAIMobile* gameMobile() const;

private:
    MobilePathState m_path;
};

class DirectMobileInformation final : public MobileInformation {
public:
    explicit DirectMobileInformation(ObjectInformation* owner) : MobileInformation(owner) {}
    void update(double) override {}
    // The position now moved along the velocity for time - now.
    math::Vec3 predictPosition(double time) const override;
    math::Vec3 getPredictedPositionNow() const override;
    int getLinkedHandle() const override;
};

class CachedMobileInformation final : public MobileInformation {
public:
    // Freezes the game's motion and copies the own-side path records.
    explicit CachedMobileInformation(ObjectInformation* owner);

    void update(double now) override;
    void beginLive() override;
    void endLive() override;
    math::Vec3 getVelocity() const override;
    math::Vec3 getMotionB() const override;
    math::Vec3 getMotionC() const override;
    math::Vec3 predictPosition(double time) const override;
    math::Vec3 getPredictedPositionNow() const override;
    int getLinkedHandle() const override { return m_linkedHandle; }
    // The value copied at the last refresh while live.
    int getMobileValueB() const override { return m_mobileValueB; }
    // Taken only while live.
    void setCurrentMapPath(const MobilePathRecord& record) override;
    void setOtherMapPath(const MobilePathRecord& record) override;

    bool isLive() const { return m_live; }
    double getLastUpdateTime() const { return m_lastUpdateTime; }

private:
    void freezeMotion();
    // From the Mobile part of the object's record for its own side.
    void copyOwnSidePathRecords();

    bool m_live = false;
    math::Vec3 m_velocity;
    math::Vec3 m_motionB;
    math::Vec3 m_motionC;
    double m_lastUpdateTime = 0.0;
    int m_linkedHandle = -1;
    int m_mobileValueB = 0;
};

} // namespace ai
