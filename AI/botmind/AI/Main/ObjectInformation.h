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
#include "AI/Main/ObjectHandleTable.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace ai {

class AerialHeightMap;
class ArmamentInformation;
class ControlInformation;
class IAIObject;
class IAIPlayer;
class MobileInformation;
class PhysicalInformation;
class UnitInformation;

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
    // The least height above the ground over samples from the position
    // along the vector (at 0, 0.2, 0.3, ... 1.0 of it).
    virtual float getLowestClearance(const math::Vec3& vector) const;
    // getLowestClearance's walks from the start along each of the vectors
    // over the map, their lowest into lowest (one per vector): the start
    // read once and the other samples of all the walks together in
    // batched lookups.
    static void lowestClearances(const AerialHeightMap& map, const math::Vec3& start, const math::Vec3* vectors,
                                 int count, float* lowest);
    // The height of getPosition above the level's aerial height map; 0
    // without a map.
    virtual float getHeightAboveGround() const;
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
    // The player of the object; -1 (null) when none.
    int getPlayerId() const;
    IAIPlayer* getPlayer() const;
    // The object has parts (seats) that it carries.
    bool isVehicle() const;
    // The handle for side of the vehicle the object sits in (a vehicle's
    // own); -1 when it sits in none.
    int getVehicleHandle(int side) const;
    // A cursor over a vehicle's occupants: 0 to start with for a vehicle, -1
    // otherwise. The first and next answer each occupant's handle for side
    // and -1 at the end.
    int beginOccupants() const;
    int firstOccupantHandle(int& cursor, int side) const;
    int nextOccupantHandle(int& cursor, int side) const;
    // The handle for side of the object that carries this one; -1 when none.
    int getOwnerVehicleHandle(int side) const;
    // Calls the action on the record of every occupant for the side.
    template <class Action>
    void forEachOccupant(int side, Action action) const;
    // The name of the object's template.
    std::string getTemplateName() const;
    // The flag of the player-controlled object that carries the object;
    // false when none does.
    bool getCarrierStateFlag() const;
    // No parent, or a parent the object is free to leave (ladder, parachute).
    bool isTopOfHierarchy() const;
    // The game object's handle of side 1, else of side 2, that names this
    // record; -1 when neither does.
    int getOwnHandle() const;

    void setClaim(int playerId);
    void clearClaim();
    bool isClaimed() const { return m_claimed; }
    int getClaimingPlayer() const { return m_claimingPlayer; }
    // Whether or not the claim is set.
    bool isClaimedBy(int playerId) const { return m_claimingPlayer == playerId; }

    ArmamentInformation* getArmament() const { return m_armament; }
    ControlInformation* getControlInfo() const { return m_controlInfo; }
    MobileInformation* getMobile() const { return m_mobile; }
    PhysicalInformation* getPhysical() const { return m_physical; }
    UnitInformation* getUnit() const { return m_unit; }
    // Takes the component into the place of its kind when that is empty;
    // false (the component not taken) otherwise, or when it is not of the
    // class of its kind.
    bool attachComponent(InformationComponent* component);
    // Takes the owner's Armament component as this record's, shared.
    void shareArmament(ObjectInformation& owner) { m_armament = owner.m_armament; }
    // Lets go of the Armament component without deleting it.
    void dropArmament() { m_armament = nullptr; }

protected:
    // Refreshes the components: the Armament first (unless the unit is
    // inactive or the object a wreck), then ControlInfo, Mobile, Physical
    // and Unit.
    void updateComponents(double now)
    {
        if (m_armament || m_controlInfo || m_mobile || m_physical || m_unit)
            updateParts(now);
    }
    // Refreshes the Physical part and hands its health share to the Unit.
    void updateHealth(double now)
    {
        if (m_unit && m_physical)
            passHealthShare(now);
    }
    // Refreshes the record of every occupant for the vehicle's side (a
    // vehicle's).
    void updateOccupants(double now);

    void setLastUpdateTime(double time) { m_lastUpdateTime = time; }

private:
    void updateParts(double now);
    void passHealthShare(double now);

    std::uint32_t m_types;
    float m_allowedTimeDiff;
    float m_basicTemp;
    float m_temperature;
    double m_lastUpdateTime = 0.0;
    IAIObject* m_gameObject;
    bool m_claimed = false;
    int m_claimingPlayer = -1;
    ArmamentInformation* m_armament = nullptr;
    ControlInformation* m_controlInfo = nullptr;
    MobileInformation* m_mobile = nullptr;
    PhysicalInformation* m_physical = nullptr;
    UnitInformation* m_unit = nullptr;
};

// The record a handle names in the library's table; null when none.
inline ObjectInformation* objectInformationOf(int handle)
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    return holder ? static_cast<ObjectInformation*>(holder->table().get(static_cast<std::uint32_t>(handle)))
                  : nullptr;
}

IAIObject* InformationComponent::gameObject() const
{
    const ObjectInformation* owner = getOwner();
    return owner ? owner->getGameObject() : nullptr;
}

template <class Action>
void ObjectInformation::forEachOccupant(int side, Action action) const
{
    int cursor = beginOccupants();
    if (cursor == -1)
        return;
    for (int h = firstOccupantHandle(cursor, side); cursor != -1; h = nextOccupantHandle(cursor, side))
        if (ObjectInformation* occupant = objectInformationOf(h))
            if (occupant != this)
                action(*occupant);
}

} // namespace ai
