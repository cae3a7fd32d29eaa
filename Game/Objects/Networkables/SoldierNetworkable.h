#pragma once
// The network state of a soldier: where it is and how it moves, where it
// looks, its pose, its armor's health, the item in its hands, its ladder,
// and, while it lies as a ragdoll, the ragdoll's particles. The server marks
// what changed each step and writes it (coarser in ghost updates than in the
// soldier's own control update); a client keeps the last four received
// states and moves the soldier between them every frame.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace physics {
class IPhysicsNode;
}
namespace world {
class IArmorComponent;
}

namespace game {

class ISoldier;

constexpr int kClassIdSoldierNetworkable = 39003;

struct SoldierNetworkState {
    float time = 0.0f;
    bool valid = false;
    math::Vec3 position;
    math::Vec3 velocity;
    math::Vec3 acceleration;
    math::Vec3 contactAcceleration;
    math::Vec3 angularVelocity;
    float yaw = 0.0f;
    float secondPitch = 0.0f;
    float roll = 0.0f;
    float pitch = 0.0f;
    int pose = 0;
    int targetPose = 0;
    int hitPointsFraction = 0;
    int armorLevel = 0;
    int armorFlag = 0;
    float moveInputA = 0.0f;
    float moveInputB = 0.0f;
    int activeItem = 0;
    int moveFlags = 0;
    float signedValue = 0.0f;
    float controlLevel = 0.0f;
    bool controlFlag = false;
    bool poseBlockA = false;
    bool poseBlockB = false;
    bool itemRaised = false;
    int fireArmValueA = 0;
    int fireArmValueB = 0;
    int ladderId = 0;
    float ladderPosition = 0.0f;
    bool visualFlag = false;
    int itemState = 15;
};

class SoldierNetworkable final : public HistoryNetworkable<SoldierNetworkState> {
public:
    enum Bit : std::uint32_t {
        kPosition = 1u << 0,
        kYaw = 1u << 1,
        kSecondPitch = 1u << 2,
        kRoll = 1u << 3,
        kPitch = 1u << 4,
        kPose = 1u << 5,
        kHitPoints = 1u << 6,
        kArmorLevel = 1u << 7,
        kVelocity = 1u << 8,
        kAcceleration = 1u << 9,
        kContactAcceleration = 1u << 10,
        kMoveInputA = 1u << 11,
        kMoveInputB = 1u << 12,
        kActiveItem = 1u << 13,
        kMoveFlags = 1u << 14,
        kControl = 1u << 15,
        kRagDoll = 1u << 16,
        kLadder = 1u << 17,
        kSignedValue = 1u << 18,
        kAngularVelocity = 1u << 19,
        kItemState = 1u << 20,
    };
    static constexpr std::uint32_t kMaskBits = 21;
    static constexpr std::uint32_t kStateMask = 0x0012A1FF;
    static constexpr std::uint32_t kRagDollMask = kRagDoll | kHitPoints;

    SoldierNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    std::uint32_t getStateMask(int mode) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(ReferenceStateBuffer& buffer) override;
    int getExtraStateSize() override { return 100; }
    float getAverageUpdateInterval() override { return historyInterval(); }
    void setOwnerPlayerId(int playerId) override;
    void update(float time) override;

    // The mask the last write put on the wire.
    std::uint32_t getLastWrittenMask() const { return m_lastWrittenMask; }

private:
    ~SoldierNetworkable() override = default;

    ISoldier* soldier();
    world::IArmorComponent* armor();
    // Sets the soldier's transformation (identity rotation at position) and
    // that of its physics node.
    void placeAt(const math::Vec3& position);
    // Applies the look, pose and control values of b (interpolated from a
    // by f when a is given).
    void applyValues(const SoldierNetworkState* a, const SoldierNetworkState& b, float f);
    // Applies a received record to the soldier (read steps after the
    // armor).
    void applyRecord(const SoldierNetworkState& r, std::uint32_t mask, bool full, int mode);

    std::uint32_t m_lastWrittenMask = 0;
};

} // namespace game
