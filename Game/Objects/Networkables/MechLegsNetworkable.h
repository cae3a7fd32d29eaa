#pragma once
// The network state of a walker's leg assembly: its leg state and two leg
// flags. A client applies all three of the newest state at once, whichever
// of them the update carried.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class IMechLegs;
}

namespace game {

constexpr int kClassIdMechLegsNetworkable = 39026;

struct MechLegsState {
    float time = 0.0f;
    int legState = 0;
    bool legFlagA = false;
    bool legFlagB = false;
    bool valid = false;
};

class MechLegsNetworkable final : public HistoryNetworkable<MechLegsState> {
public:
    enum Bit : std::uint32_t {
        kLegState = 1u << 0,
        kLegFlagA = 1u << 1,
        kLegFlagB = 1u << 2,
    };
    static constexpr std::uint32_t kMaskBits = 3;

    MechLegsNetworkable();

    void attach(world::IObject* object) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 8; }
    void update(float) override {}

private:
    ~MechLegsNetworkable() override = default;

    world::IMechLegs* m_legs = nullptr;
};

} // namespace game
