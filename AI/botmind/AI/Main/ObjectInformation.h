#pragma once
// The AI's record of one game object as one side knows it. A direct record
// (the object's own side, or every side for an object of side 0) reads the
// game object live; a perceived record keeps a snapshot (position,
// transform, side) from its last refresh, reads live only while the side
// sees the object, and reports a certainty that decays with the time since
// the object was last seen. Records are reached through handles of the
// object-information table and deleted by the game through the information
// courier; a record deletes the components it holds.

#include "AI/Main/InformationComponent.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class IAIObject;

enum ObjectInformationKind {
    OIKDirect = 0,
    OIKPerceived = 1,
};

class ObjectInformation {
public:
    ObjectInformation(IAIObject* gameObject, std::uint32_t types, float basicTemp, float allowedTimeDiff);
    // Deletes the components it holds (Physical, Mobile, Armament, Unit,
    // ControlInfo): a record sharing another's Armament drops it first.
    virtual ~ObjectInformation();
    ObjectInformation(const ObjectInformation&) = delete;
    ObjectInformation& operator=(const ObjectInformation&) = delete;

    virtual int getInformationKind() const = 0;
    virtual bool perceive(double now, float strength) = 0;
    virtual bool update(double now) = 0;
    virtual double getLastSeenTime() const = 0;
    virtual void beginLive() = 0;
    virtual void endLive() = 0;
    // The side no longer sees the object: the record stops being live.
    virtual void endAllLive() = 0;
    virtual bool isLive() const = 0;
    virtual float getCertainty() const = 0;
    virtual float getCertaintyAt(double time) const = 0;
    // Where the side believes the object is.
    virtual math::Vec3 getPosition() const = 0;
    virtual math::Mat4 getTransform() const = 0;
    // The third row of the transform.
    virtual math::Vec3 getForwardAxis() const = 0;
    virtual int getSide() const = 0;

    // The collision radius of the record's Physical component; 0 without one.
    virtual float getCollisionRadius() const;

    IAIObject* getGameObject() const { return m_gameObject; }
    std::uint32_t getTypes() const { return m_types; }
    float getAllowedTimeDiff() const { return m_allowedTimeDiff; }
    float getBasicTemp() const { return m_basicTemp; }
    float getTemperature() const { return m_temperature; }
    double getLastUpdateTime() const { return m_lastUpdateTime; }
    // 1 to 4 (standing, crouching, lying, swimming); 0 for no soldier.
    int getSoldierPose() const;
    // The game object's handle of side 1, else of side 2, that names this
    // record; -1 when neither does.
    int getOwnHandle() const;

    void setClaim(int playerId);
    void clearClaim();
    bool isClaimed() const { return m_claimed; }
    int getClaimingPlayer() const { return m_claimingPlayer; }
    // Whether or not the claim is set.
    bool isClaimedBy(int playerId) const { return m_claimingPlayer == playerId; }

    InformationComponent* getArmament() const { return m_armament; }
    InformationComponent* getControlInfo() const { return m_controlInfo; }
    InformationComponent* getMobile() const { return m_mobile; }
    InformationComponent* getPhysical() const { return m_physical; }
    InformationComponent* getUnit() const { return m_unit; }
    // Takes the component into the place of its kind when that is empty;
    // false (the component not taken) otherwise.
    bool attachComponent(InformationComponent* component);
    // Takes the owner's Armament component as this record's, shared.
    void shareArmament(ObjectInformation& owner) { m_armament = owner.m_armament; }
    // Lets go of the Armament component without deleting it.
    void dropArmament() { m_armament = nullptr; }

protected:
    // Refreshes the components: the Armament first, then ControlInfo,
    // Mobile, Physical and Unit.
    void updateComponents(double now);
    void setLastUpdateTime(double time) { m_lastUpdateTime = time; }

private:
    std::uint32_t m_types;
    float m_allowedTimeDiff;
    float m_basicTemp;
    float m_temperature;
    double m_lastUpdateTime = 0.0;
    IAIObject* m_gameObject;
    bool m_claimed = false;
    int m_claimingPlayer = -1;
    InformationComponent* m_armament = nullptr;
    InformationComponent* m_controlInfo = nullptr;
    InformationComponent* m_mobile = nullptr;
    InformationComponent* m_physical = nullptr;
    InformationComponent* m_unit = nullptr;
};

} // namespace ai
