#pragma once
// RemoteControlledObject: a marker part that tells the game rules that the
// structure it sits in (its mount, the parent it had when it entered the
// world) offers a remote-controlled service, and finds the firearm of that
// structure. It keeps its object id as the key the rules know it by.
// TurnableRemoteControlledObject turns its mount toward a direction, in the
// horizontal or the vertical plane by its type, at its template's speed, and
// within a rotational bundle's limits.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/Bundle.h"

#include <vector>

namespace game {

class IFireArm;
class RemoteControlledObjectTemplate;
class TurnableRemoteControlledObjectTemplate;

// The firearms that belong to a structure: the root itself when it is one,
// else the firearms found breadth-first below it, in child order, without
// searching inside player-controllable objects (a vehicle in the structure
// keeps its own).
void collectFireArms(world::IObject* root, std::vector<world::IObject*>& out);

class RemoteControlledObject : public world::Bundle {
public:
    explicit RemoteControlledObject(RemoteControlledObjectTemplate* objectTemplate);

    void initialize() override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void destroy(bool calledDirectly) override;

    // Registers again with the flag (the vehicle code's call).
    void reRegister(bool flag);
    // The team the object's root reports as a player-controllable object;
    // 0 when it is none.
    static int getRootTeam(world::IObject* object);

    int getRemoteControlId() const { return m_id; }
    world::IObject* getMount() const { return m_mount; }
    IFireArm* getFireArm() const { return m_fireArm; }
    int getRemoteControlType() const;

protected:
    ~RemoteControlledObject() override;

    RemoteControlledObjectTemplate* m_remoteTemplate;
    int m_id = -1;
    world::IObject* m_mount = nullptr;
    IFireArm* m_fireArm = nullptr;
};

class TurnableRemoteControlledObject : public RemoteControlledObject {
public:
    enum TurnState { TSIdle = 0, TSTurning = 1, TSReached = 2, TSStopped = 3 };

    explicit TurnableRemoteControlledObject(TurnableRemoteControlledObjectTemplate* objectTemplate);

    // Starts a turn toward the direction (world space); a type that is not a
    // turning type, or no mount, stops at once.
    virtual void startTurn(const math::Vec3& target);
    // One step of dt seconds; the turn's state.
    virtual int updateTurn(float dt);
    virtual int getTurnState() { return m_state; }

protected:
    ~TurnableRemoteControlledObject() override;

private:
    void applyTurn(const math::Mat4& transform);

    TurnableRemoteControlledObjectTemplate* m_turnTemplate;
    math::Vec3 m_target;
    math::Vec3 m_start;
    float m_sign = 1.0f;
    int m_axisA = 0;
    int m_axisB = 2;
    float m_totalAngle = 0.0f;
    float m_lastAngle = -1.0f;
    math::Vec3 m_lastRotation;
    bool m_hasLastRotation = false;
    int m_state = TSIdle;
};

// The angle between two vectors of a plane (radians): 0 when either has no
// length or their normalised dot product exceeds 1.
float remotePlaneAngle(float ax, float ay, float bx, float by);

} // namespace game
