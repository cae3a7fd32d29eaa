#pragma once
// The network state of a free-moving object with its own transformation and
// physics: position, rotation, the physics node's motion vectors and rest
// state, the armor's hit points and EMP level, the team-change points, a
// controllable owner's active weapons, control value and flags (a
// parachute's descent state), its children's damage and the timed
// no-collision of its response. The server marks what changed each step and writes it; a client
// keeps the last four received states and places the object between them
// (or carries it on past the newest) every frame.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace physics {
class IPhysicsNode;
}
namespace world {
class IArmorComponent;
}

namespace game {

constexpr int kClassIdSimpleObjectNetworkable = 39000;
// The children whose damage an object's state carries.
constexpr int kSimpleObjectMaxChildren = 16;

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
    // The armor's hit points (rounded up) and EMP level.
    int hitPoints = 0;
    int empLevel = 0;
    int componentValue = 0;
    int objectState = 0;
    // A controllable owner's active weapon of positions 0 to 2 (index in
    // the position's list, -1 none), its control value and two flags; a
    // parachute's state instead.
    int activeWeapon[3] = {-1, -1, -1};
    int parachuteState = 0;
    int controlValue = 0;
    bool controlFlagA = false;
    bool controlFlagB = false;
    // Per child: alive, or (graded children) its damage in eighths.
    bool childAlive[kSimpleObjectMaxChildren] = {};
    int childDamage[kSimpleObjectMaxChildren] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    bool noCollisionActive = false;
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
        kHitPoints = 1u << 4,
        kEmpLevel = 1u << 5,
        kComponentValue = 1u << 6,
        kForce = 1u << 7,
        kTorque = 1u << 8,
        kAtRest = 1u << 9,
        kContactForce = 1u << 10,
        kContactTorque = 1u << 11,
        kObjectState = 1u << 12,
        kWeapon0 = 1u << 13,
        kWeapon1 = 1u << 14,
        kParachuteState = 1u << 15,
        kSyncVectors = 1u << 16,
        kSupplyFlag = 1u << 17,
        kControlValue = 1u << 18,
        kWeapon2 = 1u << 19,
        kControlFlagA = 1u << 20,
        kControlFlagB = 1u << 21,
        kReserved = 1u << 22,
        kChildren = 1u << 23,
        kNoCollision = 1u << 24,
    };
    static constexpr std::uint32_t kMaskBits = 25;
    static constexpr std::uint32_t kStateMask = 0x01F6127B;
    static constexpr std::uint32_t kTitanStateMask = 0x00F61270;
    // What titan motion leaves to its own channel.
    static constexpr std::uint32_t kTitanMotion = kRotation | kPosition | kVelocity | kAngularVelocity | kForce |
                                                  kTorque | kContactForce | kContactTorque | kSyncVectors;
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
    bool isTitan();
    world::IArmorComponent* ownArmor();
    // Fills the owner's own values (armor, controls, children, collision)
    // into r and marks what differs from previous.
    void captureValues(SimpleObjectState& r, const SimpleObjectState& previous, bool valid, std::uint32_t& mask);
    bool writeValues(net::BitStream& s, const SimpleObjectState& r, std::uint32_t mask);
    bool readValues(net::BitStream& s, SimpleObjectState& r, std::uint32_t mask);
    void applyValues(const SimpleObjectState& r, std::uint32_t mask);
    math::Mat4 ownerTransformation();
    void place(const math::Quat& rotation, const math::Vec3& position);
    // Fills the fields of a record from the owner; titans skip the physics.
    void sample(SimpleObjectState& r, physics::IPhysicsNode* node);

    float m_renderTime = 0.0f;
    bool m_keepAwake = false;
    // More children than the state carries was reported.
    bool m_childrenReported = false;
    std::uint32_t m_lastWrittenMask = 0;
};

} // namespace game
