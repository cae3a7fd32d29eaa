#pragma once
// The network state of a vehicle engine: its gear, the angles and turning
// speed of the rotational bundle it is, four engine values, the direction of
// its throttle and, for engines that report it, the engine speed. Clients
// take the values as they arrive and put the newest ones on the engine again
// every frame while the network drives it.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class RotationalBundle;
class RotationalBundleTemplate;
}

namespace game {

class IEngine;

constexpr int kClassIdEngineNetworkable = 39011;

struct EngineState {
    float time = 0.0f;
    int gear = 0;
    float value3 = 0.0f;
    float rotationSpeedZ = 0.0f;
    float rotationZ = 0.0f;
    float rotationX = 0.0f;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value4 = 0.0f;
    bool inputActive = false;
    bool inputNegative = false;
    float rpm = 0.0f;
    bool rpmNegative = false;
    float rpmFraction = 0.0f;
    // Captured by the sending side: the record holds the engine's state.
    bool valid = false;
};

class EngineNetworkable final : public HistoryNetworkable<EngineState> {
public:
    enum Bit : std::uint32_t {
        kGear = 1u << 1,
        kRotationZ = 1u << 2,
        kRotationX = 1u << 3,
        kRotationSpeedZ = 1u << 4,
        kValue1 = 1u << 5,
        kValue2 = 1u << 6,
        kValue3 = 1u << 7,
        kValue4 = 1u << 8,
        kInput = 1u << 9,
        kRpm = 1u << 10,
    };
    static constexpr std::uint32_t kMaskBits = 11;
    static constexpr std::uint32_t kStateMask = 0x327;
    static constexpr int kReferenceRecordBytes = 16;
    // An input of at most this magnitude counts as none.
    static constexpr float kInputDeadZone = 0.01f;

    EngineNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    std::uint32_t getStateMask(int mode) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(ReferenceStateBuffer& buffer) override;
    int getExtraStateSize() override { return 32; }
    void update(float time) override;

    // The width of the gear field for this engine.
    std::uint32_t gearBits() const;

private:
    ~EngineNetworkable() override = default;

    // The scales of the two angles and of the turning speed.
    float rotationZScale() const;
    float rotationXScale() const;
    float rotationSpeedScale() const;
    // The bits this engine's updates may hold.
    std::uint32_t carriedBits() const;

    world::RotationalBundle* m_bundle = nullptr;
    const world::RotationalBundleTemplate* m_template = nullptr;
    IEngine* m_engine = nullptr;
};

} // namespace game
