#pragma once
// The network state of a destroyable object: its armor's hit points, the
// direction and strength of the last hit, and whether each of its first
// eight child parts is still alive. A client applies what it reads at once.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class IArmorComponent;
}

namespace game {

constexpr int kClassIdDestroyableObjectNetworkable = 39030;

struct DestroyableObjectState {
    static constexpr int kChildren = 8;

    float time = 0.0f;
    int hitPoints = 0;
    math::Vec3 lastHitDirection;
    float lastHitValue = 1.0f;
    bool childAlive[kChildren] = {};
    bool valid = false;
};

class DestroyableObjectNetworkable final : public HistoryNetworkable<DestroyableObjectState> {
public:
    enum Bit : std::uint32_t {
        kHitPoints = 1u << 0,
        kLastHit = 1u << 1,
        kChildren = 1u << 2,
    };
    static constexpr std::uint32_t kMaskBits = 3;
    static constexpr float kDirectionPrecision = 0.01f;

    DestroyableObjectNetworkable();

    void attach(world::IObject* object) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 6; }
    float getAverageUpdateInterval() override { return historyInterval(); }
    void update(float) override {}

    // The child parts whose state travels: the first eight of the owner's
    // children (more are reported once and not carried).
    int childCount();

private:
    ~DestroyableObjectNetworkable() override = default;

    world::IArmorComponent* armor();
    // The limits of the hit-point field: the wreck limit L and the maximum M
    // as whole numbers; false when they make no field.
    bool hitPointRange(world::IArmorComponent* a, int& wreck, int& maximum);

    bool m_reportedChildren = false;
};

} // namespace game
