#pragma once
// The camera track of a demo: while recording it writes the view (of the
// local player, or its own) into the camera file; while playing it moves the
// view along the recorded track, follows a player at a distance or flies
// freely under the operator's controls.
//
// Camera file: one zlib stream of samples, integers and floats 32-bit
// little-endian: tick, attached (1 = attached), free-camera byte,
// forced-free byte, then either player index, view-mode byte and yaw,
// pitch, distance, offset x, offset y (an attached sample that is neither
// free nor forced free), or rotation x, y, z, w and position x, y, z.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace io {
class IStreamBase;
struct PlayerInputFrame;
} // namespace io

namespace game {

class Demo;
class IDemoCameraScene;

struct DemoCameraFrame {
    int m_attached = 0;
    // A 32-bit field in the file; held wider so that a track moved in time
    // (demo and camera not in sync) cannot overflow.
    std::int64_t m_tick = 0;
    int m_playerIndex = -1;
    bool m_viewMode = false;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    float m_distance = 0.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    bool m_freeCamera = false;
    math::Quat m_rotation;
    math::Vec3 m_position;
};

// Encodes one sample as the camera file holds it (forcedFree: written as a
// free view whatever the sample says). Returns the bytes used (at most
// kMaxSampleBytes); the tick must fit the file's 32-bit field.
constexpr int kMaxSampleBytes = 4 + 4 + 1 + 1 + 4 + 1 + 5 * 4 + 7 * 4;
int encodeCameraSample(const DemoCameraFrame& frame, bool forcedFree, std::uint8_t* out);
// Reads one sample; false when the stream ran out (or was damaged) first.
bool readCameraSample(io::IStreamBase& stream, DemoCameraFrame& frame);

class DemoCamera {
public:
    static constexpr int kBufferSize = 4;

    DemoCamera(Demo& demo, IDemoCameraScene* scene);
    ~DemoCamera();
    DemoCamera(const DemoCamera&) = delete;
    DemoCamera& operator=(const DemoCamera&) = delete;

    // Set by the demo when it opens or closes the camera file. The demo
    // keeps the streams' references.
    void setPlaying(bool playing) { m_playing = playing; }
    void setReadStream(io::IStreamBase* stream) { m_readStream = stream; }
    void setWriteStream(io::IStreamBase* stream) { m_writeStream = stream; }
    bool isPlaying() const { return m_playing; }
    bool hasTrackEnded() const { return m_trackEnded; }
    // The played track ends here (its file was closed with the demo).
    void endTrack() { m_trackEnded = true; }

    // Writes the current view count times (ticks counting up).
    void recordFrames(int count);
    // The view for the renderer: along the track while a camera file plays,
    // else the followed player's orbit or the free camera. blend is the
    // share of the step between the first two buffered samples. False when
    // there is no view yet.
    bool getViewTransform(math::Mat4& view, float& zoom, int seat, float blend);
    // The operator's controls for one control frame.
    void handleInput(const io::PlayerInputFrame& frame, float step);

    void followNext();
    void followPrevious();
    void toggleFollow();
    void setSeat(int seat) { m_seat = seat; }

    // State, for the view and tests.
    int getPlayerIndex() const { return m_playerIndex; }
    bool isFollowing() const { return m_following; }
    bool isFreeView() const { return m_freeView; }
    int getViewMode() const { return m_viewMode; }
    float getDistance() const { return m_distance; }
    float getYaw() const { return m_yaw; }
    float getPitch() const { return m_pitch; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }
    const math::Mat4& getView() const { return m_view; }
    void setView(const math::Mat4& view) { m_view = view; }

private:
    bool pressed(int action, const io::PlayerInputFrame& frame);
    void follow(int direction);
    void stopFollowing();
    void steerOrbit(const io::PlayerInputFrame& frame, float step);
    DemoCameraFrame currentSample();
    bool fillBuffer();
    bool orbitView(int playerIndex, int viewMode, float yaw, float pitch, float distance, float offsetX,
                   float offsetY, math::Mat4& view);

    Demo& m_demo;
    IDemoCameraScene* m_scene;
    // One byte per watched button: held at the previous call.
    std::uint8_t m_latch[16] = {};
    int m_playerIndex = -1;
    bool m_following = false;
    bool m_playing = false;
    bool m_trackEnded = false;
    math::Mat4 m_view;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    int m_buffered = 0;
    DemoCameraFrame m_buffer[kBufferSize];
    DemoCameraFrame m_history[kBufferSize];
    int m_historyCount = 0;
    io::IStreamBase* m_readStream = nullptr;
    io::IStreamBase* m_writeStream = nullptr;
    int m_viewMode = 0;
    float m_distance = 2.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    // Smoothed inputs: mouse x, mouse y, throttle, yaw, lie, crouch.
    float m_smoothed[6] = {};
    bool m_freeView = false;
    bool m_started = false;
    bool m_timeOffsetKnown = false;
    std::int64_t m_timeOffset = 0;
    bool m_tickRangeReported = false;
    int m_seat = 0;
};

// Declares the camera's tweak variables with their defaults.
void declareDemoCameraVars();

} // namespace game
