#pragma once
// The network state of a destroyable window bundle: which of its windows are
// intact, one bit per window, written whole in every update in as many bits
// as the bundle has windows. A client applies it at once.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class IDestroyableWindowsBundle;
}

namespace game {

constexpr int kClassIdDestroyableWindowsBundleNetworkable = 39031;

struct WindowsBundleState {
    float time = 0.0f;
    std::uint32_t windowMask = 0;
    bool valid = false;
};

class DestroyableWindowsBundleNetworkable final : public HistoryNetworkable<WindowsBundleState> {
public:
    DestroyableWindowsBundleNetworkable();

    void attach(world::IObject* object) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 32; }
    void update(float) override {}

private:
    ~DestroyableWindowsBundleNetworkable() override = default;

    // The bundle's window count, or -1 when it has none usable (no bundle,
    // or a count outside 0..32).
    int windowCount();

    world::IDestroyableWindowsBundle* m_bundle = nullptr;
};

} // namespace game
