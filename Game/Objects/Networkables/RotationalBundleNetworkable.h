#pragma once
// The network state of a rotational bundle: per axis its angle and turning
// speed, the remembered pitch input and, for bundles of a controllable object
// that ignore their parent's rotation, the regulation angles and the local
// rotation. Clients place the bundle by interpolating angles and speeds.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class RotationalBundle;
}

namespace game {

constexpr int kClassIdRotationalBundleNetworkable = 39001;

struct RotationalBundleState {
    float time = 0.0f;
    float rotationSpeed[3] = {};
    float rotation[3] = {};
    float pitchExcessInput = 0.0f;
    float resetTriple[3] = {};
    float regulationAngles[3] = {};
    math::Quat localRotation{0.0f, 0.0f, 0.0f, 1.0f};
    // Captured by the sending side: the record holds the bundle's state.
    bool valid = false;
};

class RotationalBundleNetworkable final : public HistoryNetworkable<RotationalBundleState> {
public:
    static constexpr std::uint32_t kStateMask = 0xF3F;
    static constexpr std::uint32_t kPitchExcessBit = 1u << 6;
    static constexpr std::uint32_t kLocalRotationBit = 1u << 8;

    RotationalBundleNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    std::uint32_t getStateMask(int mode) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(ReferenceStateBuffer& buffer) override;
    int getExtraStateSize() override { return 24; }
    void update(float time) override;

    std::uint32_t getAllowedMask() const { return m_allowedMask; }

private:
    ~RotationalBundleNetworkable() override = default;

    world::RotationalBundle* bundle() const { return m_bundle; }
    bool usesParentCompensation();
    void fillFromBundle(RotationalBundleState& r, bool compensation);
    // Puts speeds and angles on the bundle, clamps and refreshes it.
    void place(const math::Vec3& speed, const math::Vec3& angle);

    world::RotationalBundle* m_bundle = nullptr;
    std::uint32_t m_allowedMask = 0;
};

} // namespace game
