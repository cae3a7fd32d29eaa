#pragma once
// The Physical part of an information record: the object's condition (a
// factor from 0.5 for a wreck-like share of hit points to 1 for a sound
// one), its health share, and forwarders to the game's Physical data
// (collision shape, radius and footprint, plug-in values). The cached
// variant keeps the health share, wreck state, reference point and two
// state flags from its last update; the direct one reads them when asked.

#include "AI/Main/InformationComponent.h"
#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class IAIPhysical;

class PhysicalInformation : public InformationComponent {
public:
    explicit PhysicalInformation(ObjectInformation* owner) : InformationComponent(owner) {}

    InformationComponentKind getKind() const final { return ICKPhysical; }
    // Takes the condition factor from the health share now.
    void update(double now) override;

    virtual float getHealthShare() const = 0;
    virtual void setHealthShare(float) {}
    // The plug-in's reference hit points.
    float getReferenceHitPoints() const;
    virtual float getConditionFactor();

    // Forwarders to the game's Physical data.
    math::AABB getCollisionBox() const;
    math::BoxCorners createBoxCorners(const math::Mat4& matrix) const;
    // 0 without a collision mesh.
    float getCollisionRadius() const;
    math::Vec3 getBoundsCentre() const;
    float getBoundsRadius() const;
    float fillFootprintPoints(std::vector<math::Vec2>& points) const;
    float getPhysicalScale() const;
    float getPhysicalValue2() const;
    float getPhysicalValue3() const;
    float getPhysicalValue4() const;
    int getStrengthType() const;
    int getReserved() const;
    float getManDownTimeLeft() const;
    // 1 without armor.
    float getWreckStayTime() const;

    virtual bool isWreck() const;
    // Whether there is one.
    virtual bool getReferencePoint(math::Vec3& out) const;
    // The object's player is man down (the game's player state); false
    // without a player.
    bool isManDown() const;
    virtual bool getStateFlagA() const;
    virtual bool getStateFlagB() const;

protected:
    IAIPhysical* gamePhysical() const;
    // Hit points over reference hit points, 0 when the reference is not
    // above 0.
    float computeHealthShare() const;

    float m_conditionFactor = 1.0f;
};

class DirectPhysicalInformation final : public PhysicalInformation {
public:
    explicit DirectPhysicalInformation(ObjectInformation* owner) : PhysicalInformation(owner) {}
    float getHealthShare() const override { return computeHealthShare(); }
    // Updates first.
    float getConditionFactor() override;
};

class CachedPhysicalInformation final : public PhysicalInformation {
public:
    // A new record starts from the object's health as it is when the side
    // first learns of it (else everything first seen would count as dead).
    explicit CachedPhysicalInformation(ObjectInformation* owner) : PhysicalInformation(owner)
    {
        m_healthShare = computeHealthShare();
    }
    // Also copies the share, wreck state, reference point and flags.
    void update(double now) override;
    float getHealthShare() const override { return m_healthShare; }
    void setHealthShare(float value) override { m_healthShare = value; }
    bool isWreck() const override { return m_isWreck; }
    bool getReferencePoint(math::Vec3& out) const override;
    bool getStateFlagA() const override { return m_stateFlagA; }
    bool getStateFlagB() const override { return m_stateFlagB; }

private:
    float m_healthShare = 0.0f;
    bool m_hasReferencePoint = false;
    math::Vec3 m_referencePoint;
    bool m_stateFlagA = false;
    bool m_stateFlagB = false;
    bool m_isWreck = false;
};

} // namespace ai
