// The demo camera: its file format, the recorded track and the operator's
// orbit controls.

#include "DemoTestSupport.h"

#include "Core/SimulationClock.h"
#include "Core/Vars.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoCamera.h"
#include "IO/File/Stream.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "IO/Network/CompressedStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace game::test {
namespace {

class StandInScene final : public IDemoCameraScene {
public:
    LocalView getLocalPlayerView(int, math::Mat4& out) override
    {
        out = view;
        return local;
    }
    bool playerExists(int index) override { return index == followable; }
    bool canFollowPlayer(int index) override { return index == followable; }
    bool getPlayerObjectTransform(int index, math::Mat4& world) override
    {
        world = math::Mat4();
        world.setTranslation(math::Vec3(10.0f, 0.0f, 0.0f));
        return index == followable;
    }
    bool ensureFreeCamera() override { return true; }
    void setFreeCameraTransform(const math::Mat4&) override { ++freeCameraMoves; }
    void updateFreeCamera(const io::PlayerInputFrame&, float) override { ++freeCameraUpdates; }
    bool getFreeCameraView(int, math::Mat4& out) override
    {
        out = math::Mat4();
        return true;
    }
    void releaseFreeCamera() override {}
    void setTimeScale(int percent) override { timeScale = percent; }

    LocalView local = LocalView::None;
    math::Mat4 view;
    int followable = 3;
    int freeCameraMoves = 0;
    int freeCameraUpdates = 0;
    int timeScale = -1;
};

// A byte stream over a vector, for the sample reader.
class BytesStream final : public io::IStreamBase {
public:
    explicit BytesStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return this; }
    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        const std::uint32_t left = static_cast<std::uint32_t>(m_bytes.size() - m_at);
        const std::uint32_t got = n < left ? n : left;
        std::copy_n(m_bytes.begin() + static_cast<long>(m_at), got, static_cast<std::uint8_t*>(buffer));
        m_at += got;
        return got;
    }
    std::uint32_t write(const void*, std::uint32_t) override { return 0; }
    bool skip(std::uint32_t) override { return false; }
    std::uint32_t getAvailableBytes() override { return static_cast<std::uint32_t>(m_bytes.size() - m_at); }
    io::IStreamBase* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool flush() override { return true; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

DemoCameraFrame attachedFrame()
{
    DemoCameraFrame f;
    f.m_attached = 1;
    f.m_tick = 77;
    f.m_playerIndex = 5;
    f.m_viewMode = true;
    f.m_yaw = 10.0f;
    f.m_pitch = -20.0f;
    f.m_distance = 3.5f;
    f.m_offsetX = 0.25f;
    f.m_offsetY = -1.0f;
    f.m_rotation = math::Quat(0.0f, 0.7071068f, 0.0f, 0.7071068f);
    f.m_position = math::Vec3(1.0f, 2.0f, 3.0f);
    return f;
}

TEST(DemoCameraSample, AttachedSamplesKeepTheOrbitAndForcedOnesTheView)
{
    struct Case {
        bool forced;
        bool free;
        int size;
        int attachedRead;
        bool orbit;
    };
    const Case cases[] = {
        {false, false, 35, 1, true}, // player, view mode and five floats
        {true, false, 38, 0, false}, // forced free: rotation and position only, not attached
        {false, true, 38, 1, false}, // a free view: rotation and position
    };
    for (const Case& c : cases) {
        DemoCameraFrame frame = attachedFrame();
        frame.m_freeCamera = c.free;
        std::uint8_t bytes[kMaxSampleBytes];
        const int n = encodeCameraSample(frame, c.forced, bytes);
        ASSERT_EQ(n, c.size);
        BytesStream stream(std::vector<std::uint8_t>(bytes, bytes + n));
        DemoCameraFrame read;
        ASSERT_TRUE(readCameraSample(stream, read));
        EXPECT_EQ(read.m_tick, 77);
        EXPECT_EQ(read.m_attached, c.attachedRead);
        if (c.orbit) {
            EXPECT_EQ(read.m_playerIndex, 5);
            EXPECT_TRUE(read.m_viewMode);
            EXPECT_FLOAT_EQ(read.m_distance, 3.5f);
            EXPECT_FLOAT_EQ(read.m_offsetY, -1.0f);
        } else {
            EXPECT_FLOAT_EQ(read.m_rotation.y, 0.7071068f);
            EXPECT_FLOAT_EQ(read.m_position.z, 3.0f);
        }
        // Any byte less is no sample.
        BytesStream cut(std::vector<std::uint8_t>(bytes, bytes + n - 1));
        EXPECT_FALSE(readCameraSample(cut, read));
    }
    // Positions from another world are dropped.
    DemoCameraFrame far;
    far.m_position = math::Vec3(1e6f, 0.0f, 0.0f);
    std::uint8_t bytes[kMaxSampleBytes];
    const int n = encodeCameraSample(far, false, bytes);
    BytesStream stream(std::vector<std::uint8_t>(bytes, bytes + n));
    DemoCameraFrame read;
    ASSERT_TRUE(readCameraSample(stream, read));
    EXPECT_FLOAT_EQ(read.m_position.x, 0.0f);
}

TEST(DemoCameraTrack, RecordingWritesTheLocalViewOncePerStep)
{
    DemoEnvironment env;
    StandInScene scene;
    scene.local = IDemoCameraScene::LocalView::Camera;
    scene.view.setTranslation(math::Vec3(4.0f, 5.0f, 6.0f));
    *core::Vars::getInt("demo-cam-force-write-freecam", 0) = 1;
    DemoSettings settings;
    settings.m_demoMode = DMRecord;
    settings.m_demoFile = "cam.qv7300demo";
    settings.m_cameraMode = DCMRecord;
    settings.m_cameraFile = "cam-def.qv7300cam";
    core::setTick(40);
    {
        Demo demo(settings, nullptr, &scene);
        ASSERT_TRUE(demo.isOk());
        ASSERT_TRUE(demo.isCameraRecording());
        demo.recordCameraFrames(3);
        demo.recordCameraFrames(0);
    }
    *core::Vars::getInt("demo-cam-force-write-freecam", 0) = 0;

    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(inflateWithPython(env.path("cam-def.qv7300cam"), bytes));
    ASSERT_EQ(bytes.size(), 3u * 38u);
    BytesStream stream(bytes);
    for (int i = 0; i < 3; ++i) {
        DemoCameraFrame read;
        ASSERT_TRUE(readCameraSample(stream, read));
        EXPECT_EQ(read.m_tick, 40 + i);
        EXPECT_EQ(read.m_attached, 0);
        EXPECT_FLOAT_EQ(read.m_position.x, 4.0f);
        EXPECT_FLOAT_EQ(read.m_position.z, 6.0f);
        EXPECT_NEAR(read.m_rotation.w, 1.0f, 1e-6f);
    }
}

TEST(DemoCameraControls, OrbitDistanceStopsAtItsMinimum)
{
    DemoEnvironment env;
    declareDemoCameraVars();
    StandInScene scene;
    DemoSettings settings;
    settings.m_demoMode = 99; // no files: the camera alone
    Demo demo(settings, nullptr, nullptr);
    DemoCamera camera(demo, &scene);

    io::PlayerInputFrame frame;
    camera.handleInput(frame, 1.0f / 30.0f); // the first call only starts the camera
    frame.values[io::PIAltFire] = 1.0f;
    camera.handleInput(frame, 1.0f / 30.0f);
    ASSERT_TRUE(camera.isFollowing());
    EXPECT_EQ(camera.getPlayerIndex(), 3);

    frame = io::PlayerInputFrame();
    frame.values[io::PIThrottle] = 1.0f; // held forward: the camera closes in
    frame.values[io::PIMouseLookY] = 1.0f;
    for (int i = 0; i < 3000; ++i) {
        camera.handleInput(frame, 1.0f / 30.0f);
        ASSERT_GE(camera.getDistance(), 0.2f);
        ASSERT_LE(camera.getPitch(), 89.0f);
    }
    EXPECT_FLOAT_EQ(camera.getDistance(), 0.2f);
    EXPECT_FLOAT_EQ(camera.getPitch(), 89.0f);

    // The orbit view looks at the followed object.
    math::Mat4 view;
    float zoom = 0.0f;
    ASSERT_TRUE(camera.getViewTransform(view, zoom, 0, 0.0f));
    EXPECT_FLOAT_EQ(zoom, 1.0f);
    const math::Vec3 eye = view.getTranslation();
    const float dx = eye.x - 10.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + eye.y * eye.y + eye.z * eye.z), 0.2f, 1e-4f);

    // Weapon keys set the time scale; the free view takes the free camera.
    frame = io::PlayerInputFrame();
    frame.values[io::PIWeaponSelect3] = 1.0f;
    camera.handleInput(frame, 1.0f / 30.0f);
    EXPECT_EQ(scene.timeScale, 5);
    frame.values[io::PIFire] = 1.0f;
    camera.handleInput(frame, 1.0f / 30.0f);
    EXPECT_TRUE(camera.isFreeView());
    EXPECT_EQ(scene.freeCameraUpdates, 1);

    // Nobody left to follow: following ends.
    scene.followable = -1;
    camera.followNext();
    EXPECT_FALSE(camera.isFollowing());
}

} // namespace
} // namespace game::test
