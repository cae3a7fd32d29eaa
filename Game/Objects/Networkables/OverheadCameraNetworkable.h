#pragma once
// The network state of the overhead (map) camera: its position, its two
// horizontal velocities, its camera value and the process-wide overhead
// switch. A client keeps the camera looking straight down and moves it only
// horizontally: between two received states that lie close enough, or on
// past the newest by the received velocities.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class OverheadCamera;
}

namespace game {

constexpr int kClassIdOverheadCameraNetworkable = 39025;

struct OverheadCameraState {
    float time = 0.0f;
    math::Vec3 position;
    float velocityX = 0.0f;
    float velocityZ = 0.0f;
    int cameraValue = 0;
    bool overheadSwitch = true;
    // Captured by the sending side: the record holds the camera's state.
    bool valid = false;
};

class OverheadCameraNetworkable final : public HistoryNetworkable<OverheadCameraState> {
public:
    enum Bit : std::uint32_t {
        kVelocities = 1u << 0,
        kPosition = 1u << 1,
        kCameraValue = 1u << 2,
        kSwitch = 1u << 3,
    };
    static constexpr std::uint32_t kMaskBits = 4;
    static constexpr float kPositionPrecision = 0.001f;
    // The camera value travels as a signed 8-bit integer.
    static constexpr int kCameraValueLimit = 127;

    // The process-wide overhead switch (on at start): while it is off the
    // overhead camera pans only while the game is paused.
    static bool getOverheadSwitch();
    static void setOverheadSwitch(bool on);
    // Received states further apart than this (tweak variable
    // "overheadCamera-maxPositionDelta", 7) are not interpolated.
    static float maxPositionDelta();

    OverheadCameraNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    bool storeState(ReferenceStateBuffer& buffer) override;
    int getExtraStateSize() override { return 50; }
    void update(float time) override;

private:
    ~OverheadCameraNetworkable() override = default;

    void sample(OverheadCameraState& r);
    float maxSpeed() const;
    // Looks straight down from the position.
    void place(const math::Vec3& position);

    world::OverheadCamera* m_camera = nullptr;
};

} // namespace game
