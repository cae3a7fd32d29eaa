#pragma once
// Parachute: a one-seat player-controlled object that carries a soldier down
// to the ground, lets him go once it lands and then disappears. Every third
// of a second it works out its descent state from its height above the
// terrain; the first firm contact starts a short countdown, whose end
// releases the occupant, hides the parachute and removes it a moment later.
// Leaving by choice and dying under it end in the same removal. A pod is a
// parachute that entering does not level.

#include "Game/Objects/Game/IParachuteTemplate.h"
#include "Game/Objects/Game/PlayerControlObject.h"

namespace game {

class ParachuteTemplate;

// Object events the parachute posts to itself.
enum ParachuteEvent : int {
    PAEStateUpdate = 32,
    PAERemove = 33,
};

// Height above the terrain under which the parachute is near the ground.
constexpr float kParachuteNearGroundHeight = 8.0f;
// Seconds from landing to letting the soldier go, on ordinary ground and on
// material kind 1.
constexpr float kParachuteLandingDelay = 0.05f;
constexpr float kParachuteLandingDelayKind1 = 0.05f;
// The weakest impact that lands the parachute on another object.
constexpr float kParachuteMinimumImpact = 0.3f;
// Seconds between state updates, and from release to removal.
constexpr float kParachuteStatePeriod = 1.0f / 3.0f;
constexpr float kParachuteRemovalDelay = 0.1f;
// The parachute lands on an object carrying this flag only while that
// object's root moves at most this fast.
constexpr std::uint32_t kParachuteMovingObjectFlag = 8;
constexpr float kParachuteMovingObjectSpeed = 5.0f;

class Parachute final : public PlayerControlObject, public IParachuteObject {
public:
    explicit Parachute(ParachuteTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;

    void initialize() override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
               int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;

    bool enter(world::IPlayer* player) override;
    void exit() override;
    void exitKilled() override;

    int getDescentState() override { return m_descentState; }
    void setDescentState(int state) override;
    int getPreviousDescentState() const { return m_previousDescentState; }
    // The previous state takes the current one, the current the new one.
    void setState(int state);
    // -1 while the parachute has not landed.
    float getLandingCountdown() const { return m_landingCountdown; }
    bool isPod() const { return m_isPod; }

private:
    ~Parachute() override = default;

    // Event 32: the state from the height (on the server), shown on the
    // seat animation.
    void updateDescentState();
    void showDescentState();
    // The countdown ran out: the occupant goes, the parachute hides.
    void releaseAfterLanding();
    // Event 33: lets a soldier still seated go and removes the parachute.
    void removeParachute();
    void postEvent(int event, float delay);
    bool landingDisabled() const;
    // The impact on another object (null: the terrain) decides the landing.
    bool hitLands(world::IObject* other, const math::Vec3& velocity) const;
    math::Vec3 ownVelocity() const;

    bool m_isPod = false;
    float m_landingCountdown = -1.0f;
    int m_descentState = PDSNone;
    int m_previousDescentState = PDSNone;
    bool m_removed = false;
};

} // namespace game
