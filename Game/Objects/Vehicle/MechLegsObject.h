#pragma once
// MechLegsObject: the walking legs of a walker vehicle. It reads the
// driver's input into a movement state (idle, forward, backward, turning,
// crouching), accelerates a walking speed that the legs' collision response
// holds the body to, turns the body, tells the vehicle's bundle animation
// which walk to play, keeps track of which foot touches the ground and
// pushes the body sideways while it stands on one foot or on none.

#include "Core/Math/Vector.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/IInputPart.h"
#include "Game/Objects/Vehicle/IMechLegs.h"
#include "Physics/VehiclePartServices.h"
#include "Scene/Object/ObjectHandle.h"

namespace game {

class MechLegsTemplate;

// Movement states of the legs.
enum MechLegsMoveState : int {
    MLSIdle = 0,
    MLSForward = 1,
    MLSBackward = 2,
    MLSTurnLeft = 3,
    MLSTurnRight = 4,
    MLSCrouch = 5,
};

// Fixed tuning of the walk.
constexpr float kMechLegsForwardSpeed = 7.5f;
constexpr float kMechLegsBackwardSpeed = 4.5f;
constexpr float kMechLegsSprintFactor = 1.3f;
constexpr float kMechLegsBalancePush = 30.0f;

class MechLegsObject final : public world::Bundle,
                             public physics::IMechLegsPart,
                             public world::IMechLegs,
                             public world::IInputPart {
public:
    explicit MechLegsObject(MechLegsTemplate* objectTemplate);

    // Makes the legs' networkable when the template names one.
    void onInitialize() override;
    void restoreFromObjectCache() override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;
    void handlePlayerInput(world::IPlayer* player, const io::PlayerInputFrame& record, float dt, int flags) override;

    // What the legs' collision response reads.
    float getLength() override;
    float getStepHeight() override;
    float getRadius() override;
    math::Vec3 getGroundVelocity() override { return m_isActive ? m_walkVelocity : math::Vec3(); }

    // The network state: the movement state, moving and sprinting.
    int getLegState() override { return m_moveState; }
    bool getLegFlagA() override { return m_isMoving; }
    bool getLegFlagB() override { return m_isSprinting; }
    void setLegValues(int state, bool flagA, bool flagB) override;

    void resetLegs();
    void setActive(bool active) { m_isActive = active; }
    bool isActive() const { return m_isActive; }
    const math::Vec3& getWalkVelocity() const { return m_walkVelocity; }
    float getSpeed() const { return m_speed; }
    int getMoveState() const { return m_moveState; }
    // The movement input as the legs last took it.
    float getThrottle() const { return m_throttle; }
    float getTurn() const { return m_turn; }
    float getCrouch() const { return m_crouch; }
    // Bit 0: the left foot touches; bit 1: the right foot.
    int getFootContacts() const;
    // The first force object below the root that keeps the body upright.
    world::IObject* getKeepUpForceObject();
    float getPushForce() const { return m_pushForce; }

private:
    ~MechLegsObject() override = default;

    void updateMoveState();
    void probeFeet();
    bool probeObjects(const math::Vec3& probe);

    MechLegsTemplate* m_template;
    float m_throttle = 0.0f;
    float m_turn = 0.0f;
    float m_crouch = 0.0f;
    float m_action = 0.0f;
    bool m_isSprinting = false;
    float m_speed = 0.0f;
    math::Vec3 m_walkVelocity;
    int m_stateChangeTick = 0;
    bool m_isActive = true;
    int m_moveState = MLSIdle;
    bool m_isMoving = false;
    int m_leftFootTicks = 0;
    int m_rightFootTicks = 0;
    world::ObjectHandlePtr m_keepUpForceObject;
    bool m_keepUpLookedUp = false;
    int m_nextPushTick = 0;
    float m_pushForce = -kMechLegsBalancePush;
};

} // namespace game
