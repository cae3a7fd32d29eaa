#pragma once
// The network state of a free-moving object with its own transformation and
// physics: position, rotation and the physics node's motion vectors and rest
// state. The server marks what changed each step and writes it; a client
// keeps the last four received states and places the object between them
// (or carries it on past the newest) every frame.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace physics {
class IPhysicsNode;
}

namespace game {

constexpr int kClassIdSimpleObjectNetworkable = 39000;

struct SimpleObjectState {
    float time = 0.0f;
    math::Vec3 position;
    math::Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math::Vec3 velocity;
    math::Vec3 force;
    math::Vec3 contactForce;
    math::Vec3 angularVelocity;
    math::Vec3 torque;
    math::Vec3 contactTorque;
    math::Vec3 syncVectorA;
    math::Vec3 syncVectorB;
    bool atRest = false;
    bool supplyFlag = false;
    // Captured by the sending side: the record holds the owner's state.
    bool valid = false;
};

class SimpleObjectNetworkable final : public HistoryNetworkable<SimpleObjectState> {
public:
    enum Bit : std::uint32_t {
        kRotation = 1u << 0,
        kPosition = 1u << 1,
        kVelocity = 1u << 2,
        kAngularVelocity = 1u << 3,
        kForce = 1u << 7,
        kTorque = 1u << 8,
        kAtRest = 1u << 9,
        kContactForce = 1u << 10,
        kContactTorque = 1u << 11,
        kSyncVectors = 1u << 16,
        kSupplyFlag = 1u << 17,
        kReserved = 1u << 22,
    };
    static constexpr std::uint32_t kMaskBits = 25;
    static constexpr std::uint32_t kStateMask = 0x01F6127B;
    static constexpr std::uint32_t kTitanStateMask = 0x00F61270;
    // The fields this build carries; a received mask with any other bit is
    // refused.
    static constexpr std::uint32_t kCarried = kRotation | kPosition | kVelocity | kAngularVelocity | kForce |
                                              kTorque | kAtRest | kContactForce | kContactTorque | kSyncVectors |
                                              kSupplyFlag | kReserved;
    // The bits of a player-controllable owner's values (weapon positions,
    // parachute, control value and flags): they carry nothing for any other
    // owner, and are not carried yet for a controllable one.
    static constexpr std::uint32_t kControlBits =
        (1u << 13) | (1u << 14) | (1u << 15) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 21);
    static constexpr int kReferenceRecordBytes = 36;

    SimpleObjectNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    std::uint32_t getStateMask(int mode) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(ReferenceStateBuffer& buffer) override;
    int getExtraStateSize() override { return 80; }
    float getAverageUpdateInterval() override { return historyInterval(); }
    void update(float time) override;

    // The time the last placement showed the object at (ms).
    float getRenderTime() const { return m_renderTime; }
    // The mask the last write put on the wire.
    std::uint32_t getLastWrittenMask() const { return m_lastWrittenMask; }

private:
    ~SimpleObjectNetworkable() override = default;

    physics::IPhysicsNode* dynamicNode();
    // The bits this owner's updates may hold.
    std::uint32_t carriedBits();
    math::Mat4 ownerTransformation();
    void place(const math::Quat& rotation, const math::Vec3& position);
    // Fills the fields of a record from the owner; titans skip the physics.
    void sample(SimpleObjectState& r, physics::IPhysicsNode* node);

    float m_renderTime = 0.0f;
    bool m_keepAwake = false;
    std::uint32_t m_lastWrittenMask = 0;
};

} // namespace game
