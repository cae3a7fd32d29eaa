#pragma once
// The network state of a vehicle's spring part: its position relative to its
// parent, its physics node's spring vector and, where both the spring's
// settings and its collision response ask for it, the spring value. Ordinary
// updates carry nothing (the class's state mask is 0): the state travels only
// in the full-state writes of the control-object update to the driver, and a
// client applies it at once.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class ISpringObject;
}

namespace game {

constexpr int kClassIdSpringNetworkable = 39004;

struct SpringState {
    float time = 0.0f;
    math::Vec3 position;
    math::Vec3 springVector;
    // 0 when the value is not synchronised.
    float springValue = 0.0f;
    bool valid = false;
};

class SpringNetworkable final : public HistoryNetworkable<SpringState> {
public:
    static constexpr std::uint32_t kPosition = 1u << 0;
    static constexpr float kVectorPrecision = 0.002f;
    // Values of this magnitude or more are not sent.
    static constexpr float kValueLimit = 256.0f;

    SpringNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    std::uint32_t getStateMask(int) override { return 0; }
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 48; }
    void update(float) override {}

private:
    ~SpringNetworkable() override = default;

    // The value travels: the settings ask for it (kept at reset) and the
    // response's flag is set now.
    bool valueTravels();

    world::ISpringObject* m_spring = nullptr;
    bool m_syncValue = false;
};

} // namespace game
