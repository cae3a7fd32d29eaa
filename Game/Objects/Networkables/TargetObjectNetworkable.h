#pragma once
// The network state of a target object: its position, whether it is active
// and its 8-bit target value, applied by a client as they arrive.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace game {

class ITargetObject;

constexpr int kClassIdTargetObjectNetworkable = 39018;

struct TargetObjectState {
    float time = 0.0f;
    math::Vec3 position;
    bool active = false;
    std::uint8_t targetValue = 0;
    bool valid = false;
};

class TargetObjectNetworkable final : public HistoryNetworkable<TargetObjectState> {
public:
    enum Bit : std::uint32_t {
        kPosition = 1u << 0,
        kActive = 1u << 1,
        kTargetValue = 1u << 2,
    };
    static constexpr std::uint32_t kMaskBits = 5;

    TargetObjectNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 40; }
    void update(float) override {}

private:
    ~TargetObjectNetworkable() override = default;

    ITargetObject* target();
};

} // namespace game
