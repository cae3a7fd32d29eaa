/*
 * Declares the one-bit networkable of a kit, whose ring of records holds little more than a
 * position and the time it was received.
 */
#pragma once
// The network state of a dropped kit: its position alone, applied by a
// client as it arrives.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace game {

constexpr int kClassIdKitObjectNetworkable = 39006;

struct KitState {
    float time = 0.0f;
    math::Vec3 position;
    // False after a reset, which makes the next capture mark the position even if the kit has not
    // moved; a capture sets it.
    bool valid = false;
};

class KitObjectNetworkable final : public HistoryNetworkable<KitState> {
public:
    static constexpr std::uint32_t kPosition = 1u << 0;
    static constexpr std::uint32_t kMaskBits = 1;

    KitObjectNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 38; }
    // Four records received at 100, 200, 300 and 400 ms give 300 / 4 = 75 ms.
    float getAverageUpdateInterval() override { return historyInterval(); }
    void update(float) override {}

private:
    ~KitObjectNetworkable() override = default;
};

} // namespace game
