#pragma once
// The network state of a projectile: its transformation while it flies
// free, its detonation (material, point and the networked object it hit),
// its hit points and its no-collision state. A client places the projectile
// from the received states and blends the shooter's locally predicted copy
// into it; a received detonation sets the projectile off once.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace physics {
class IPhysicsNode;
}

namespace game {

class IProjectile;

constexpr int kClassIdGenericProjectileNetworkable = 39021;

struct GenericProjectileState {
    float time = 0.0f;
    math::Vec3 position;
    math::Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool detonated = false;
    int detonationMaterial = 0;
    math::Vec3 detonationPoint;
    int hitPoints = 0;
    bool hasHitObject = false;
    std::uint16_t hitObjectId = 0;
    bool noCollisionActive = false;
    // Captured by the sending side: the record holds the owner's state.
    bool valid = false;
};

class GenericProjectileNetworkable final : public HistoryNetworkable<GenericProjectileState> {
public:
    enum Bit : std::uint32_t {
        kRotation = 1u << 0,
        kPosition = 1u << 1,
        kDetonation = 1u << 2,
        kUnused = 1u << 3,
        kHitPoints = 1u << 4,
        kNoCollision = 1u << 5,
    };
    static constexpr std::uint32_t kMaskBits = 6;
    // Detonation materials a receiver accepts (-1: none).
    static constexpr int kMinMaterial = -1;
    static constexpr int kMaxMaterial = 9999;

    GenericProjectileNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    void setActive(bool on) override;
    int getExtraStateSize() override { return 20; }
    float getAverageUpdateInterval() override { return historyInterval(); }
    void update(float time) override;

    // The clock time the blend of the predicted copy started at (ms), -1
    // until the first placement after attach, reset or enable.
    float getLerpStart() const { return m_lerpStart; }
    // The mask the last write put on the wire.
    std::uint32_t getLastWrittenMask() const { return m_lastWrittenMask; }

private:
    ~GenericProjectileNetworkable() override = default;

    IProjectile* projectile();
    // A parent, no physics node, or a frozen node: the projectile is not
    // placed from the network.
    bool isPassive();
    // Fills the fields of a record from the owner.
    void sample(GenericProjectileState& r);
    void placeFromHistory(float time, physics::IPhysicsNode* node);
    void blendPrediction(world::IObject* predicted, float f);

    float m_lerpStart = -1.0f;
    // Where the predicted copy was when the blend started.
    math::Vec3 m_blendStart;
    bool m_hasBlendStart = false;
    // A received detonation has been set off.
    bool m_detonationFired = false;
    std::uint32_t m_lastWrittenMask = 0;
};

} // namespace game
