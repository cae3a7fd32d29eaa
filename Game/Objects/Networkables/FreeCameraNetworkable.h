#pragma once
// The network state of a player's free camera: its position, rotation and
// camera value. A client places the camera between the received states (or
// carries it on past the newest by the velocity of the last two), except
// while the camera follows or watches something (mode 6), when its own view
// decides.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class FreeCamera;
}

namespace game {

constexpr int kClassIdFreeCameraNetworkable = 39002;

struct FreeCameraState {
    float time = 0.0f;
    math::Vec3 position;
    // Derived on the receiving side from the two newest positions.
    math::Vec3 velocity;
    math::Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    int cameraValue = 0;
    // Captured by the sending side: the record holds the camera's state.
    bool valid = false;
};

class FreeCameraNetworkable final : public HistoryNetworkable<FreeCameraState> {
public:
    enum Bit : std::uint32_t {
        kRotation = 1u << 0,
        kPosition = 1u << 1,
        kCameraValue = 1u << 2,
    };
    static constexpr std::uint32_t kMaskBits = 3;
    static constexpr float kPositionPrecision = 0.001f;
    // The camera value travels as a signed 9-bit integer.
    static constexpr int kCameraValueLimit = 255;
    // The camera mode in which the network state does not place the camera.
    static constexpr int kUnplacedMode = 6;

    FreeCameraNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(ReferenceStateBuffer& buffer) override;
    void update(float time) override;

private:
    ~FreeCameraNetworkable() override = default;

    void sample(FreeCameraState& r);
    void place(const math::Quat& rotation, const math::Vec3& position);

    world::FreeCamera* m_camera = nullptr;
};

} // namespace game
