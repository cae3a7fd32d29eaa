// The demo camera: its file format, the recorded track and the operator's
// orbit controls.

#include "DemoTestSupport.h"

#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Core/Vars.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoCamera.h"
#include "IO/File/Stream.h"
#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"
#include "Game/Common/TickAccumulator.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/CompressedStream.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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
    void updateFreeCamera(const io::PlayerInputFrame&, float step) override
    {
        ++freeCameraUpdates;
        lastStep = step;
    }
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
    float lastStep = 0.0f;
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

// A free-view sample at a tick, placed at x = its number.
std::vector<std::uint8_t> cameraSamples(const std::vector<std::int64_t>& ticks)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        DemoCameraFrame frame;
        frame.m_tick = ticks[i];
        frame.m_position = math::Vec3(static_cast<float>(i), 0.0f, 0.0f);
        std::uint8_t sample[kMaxSampleBytes];
        const int n = encodeCameraSample(frame, false, sample);
        bytes.insert(bytes.end(), sample, sample + n);
    }
    return bytes;
}

// A demo of one timed block, played with a camera file of the given samples.
DemoSettings cameraPlayback(DemoEnvironment& env, const std::vector<std::int64_t>& ticks, bool sync)
{
    std::vector<std::uint8_t> demo = demoHeader();
    putBlock(demo, 100, {1, 2, 3});
    putBlock(demo, 200, {});
    EXPECT_TRUE(deflateWithPython(demo, env.path("track.qv7300demo")));
    EXPECT_TRUE(deflateWithPython(cameraSamples(ticks), env.path("track.qv7300cam")));
    DemoSettings settings;
    settings.m_demoFile = "track.qv7300demo";
    settings.m_cameraFile = "track.qv7300cam";
    settings.m_cameraMode = DCMPlayback;
    settings.m_syncCameraAndDemo = sync;
    return settings;
}

// Playing a track: samples in step with the demo, or (sync off) moved so
// that the first sample is now. Ticks at the ends of the file's range move
// like any other: the far ones wait in the future instead of wrapping into
// the past.
TEST(DemoCameraTrack, PlaybackFollowsTheTrackInTime)
{
    struct Case {
        const char* what;
        std::vector<std::int64_t> ticks;
        bool sync;
        std::int64_t now;
        bool view;      // a view comes from the track at now
        float positionX; // of that view (blend 0: the first sample kept)
    };
    const Case cases[] = {
        {"in sync", {99, 100, 101, 102, 103}, true, 100, true, 1.0f},
        {"in sync, track used up", {99, 100, 101}, true, 100, false, 0.0f},
        {"moved to now", {5000, 5001, 5002, 5003}, false, 100, true, 0.0f},
        {"moved, ends of the range", {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX}, false, 100, true, 0.0f},
        {"moved, far end first", {INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX}, false, 100, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoEnvironment env;
        Demo demo(cameraPlayback(env, c.ticks, c.sync), nullptr, nullptr);
        ASSERT_TRUE(demo.isOk());
        ASSERT_TRUE(demo.isCameraPlaying());
        core::setTick(static_cast<unsigned>(c.now));
        math::Mat4 view;
        float zoom = 0.0f;
        EXPECT_EQ(demo.getCamera()->getViewTransform(view, zoom, 0, 0.0f), c.view);
        EXPECT_EQ(demo.isCameraFinished(), !c.view);
        if (c.view) {
            EXPECT_FLOAT_EQ(view.getTranslation().x, c.positionX);
        }
    }
}

// Recording while the clock stands at the end of the 32-bit range: the
// samples that fit are written, the track stops before a tick would wrap.
TEST(DemoCameraTrack, RecordingStopsAtTheLastTickTheFileHolds)
{
    DemoEnvironment env;
    LogCapture log;
    StandInScene scene;
    scene.local = IDemoCameraScene::LocalView::Camera;
    DemoSettings settings;
    settings.m_demoMode = DMRecord;
    settings.m_demoFile = "end.qv7300demo";
    settings.m_cameraMode = DCMRecord;
    settings.m_cameraFile = "end-def.qv7300cam";
    core::setTick(INT_MAX - 1u);
    {
        Demo demo(settings, nullptr, &scene);
        ASSERT_TRUE(demo.isCameraRecording());
        demo.recordCameraFrames(3);
        core::setTick(INT_MAX + 5u);
        demo.recordCameraFrames(2);
    }
    core::setTick(0);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(inflateWithPython(env.path("end-def.qv7300cam"), bytes));
    BytesStream stream(bytes);
    DemoCameraFrame read;
    ASSERT_TRUE(readCameraSample(stream, read));
    EXPECT_EQ(read.m_tick, INT_MAX - 1);
    ASSERT_TRUE(readCameraSample(stream, read));
    EXPECT_EQ(read.m_tick, INT_MAX);
    EXPECT_FALSE(readCameraSample(stream, read));
    EXPECT_NE(log.text().find("Camera track of 'end-def.qv7300cam' ends at tick 2147483647"), std::string::npos);
}

// With demo and camera in step, the camera file is closed when the played
// demo ends: a track being written is complete from then on.
TEST(DemoCameraTrack, TrackInStepIsClosedWithTheDemo)
{
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "in step" : "not in step");
        DemoEnvironment env;
        StandInScene scene;
        std::vector<std::uint8_t> bytes = demoHeader();
        putBlock(bytes, -1, {1});
        putBlock(bytes, 50, {2});
        putBlock(bytes, 60, {});
        ASSERT_TRUE(deflateWithPython(bytes, env.path("rec.qv7300demo")));
        DemoSettings settings;
        settings.m_demoFile = "rec.qv7300demo";
        settings.m_cameraMode = DCMRecord;
        settings.m_cameraFile = "rec.qv7300cam";
        settings.m_syncCameraAndDemo = sync;
        Demo demo(settings, nullptr, &scene);
        ASSERT_TRUE(demo.isOk());
        net::BitStream packet(nullptr, 0);
        core::setTick(0);
        ASSERT_TRUE(demo.readPacket(0, packet));
        ASSERT_TRUE(demo.readPacket(0, packet)); // synchronises the clock to 50
        demo.recordCameraFrames(2);
        EXPECT_FALSE(demo.readPacket(static_cast<int>(core::getTick()), packet));
        ASSERT_TRUE(demo.hasEnded());

        std::vector<std::uint8_t> track;
        EXPECT_EQ(inflateWithPython(env.path("rec.qv7300cam"), track), sync);
        if (sync) {
            EXPECT_EQ(track.size(), 2u * 38u);
        }
        demo.recordCameraFrames(1); // nothing more once closed
        demo.close();
        ASSERT_TRUE(inflateWithPython(env.path("rec.qv7300cam"), track));
        EXPECT_EQ(track.size(), (sync ? 2u : 3u) * 38u);
    }
}

// The controller's part in each frame, in the order the main loop calls it.
TEST(DemoControllerFrame, StepsOfAFrameFollowTheDemo)
{
    DemoEnvironment env;
    declareDemoCameraVars();
    platform::ManualClock clock;
    StandInScene scene;
    StandInClient client;
    DemoController controller;
    controller.setCameraScene(&scene);
    TickAccumulator mainSteps(10, 30);

    // Without a demo every step leaves the frame alone.
    float delta = 0.25f;
    int steps = 12;
    int demoSteps = -1;
    float demoPeriod = -1.0f;
    EXPECT_EQ(controller.getFrameTime(0.02), 0.02);
    EXPECT_TRUE(controller.isInteractive());
    EXPECT_FALSE(controller.applyFrameRateLimit());
    controller.adjustSteps(delta, steps, demoSteps, demoPeriod, mainSteps);
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(demoSteps, -1);
    EXPECT_FALSE(controller.endFrame(false));

    // "rendersound": fixed 1/30 s frames and one step each, the demo's own
    // steps, and camera input steps scaled by the time scale.
    DemoSettings settings = cameraPlayback(env, {0, 1, 2, 3, 4}, true);
    settings.m_demoMode = DMRenderSound;
    ASSERT_TRUE(controller.playFromSettings(client, settings));
    EXPECT_EQ(controller.getFrameTime(0.02), 1.0 / 30.0);
    EXPECT_EQ(client.timeScale, 100);
    EXPECT_TRUE(controller.isInteractive());
    const double before = core::g_system->getTime();
    EXPECT_TRUE(controller.applyFrameRateLimit());
    EXPECT_NEAR(core::g_system->getTime() - before, 0.033333, 1e-9);
    clock.advanceSeconds(0.11);
    steps = 12;
    controller.adjustSteps(delta, steps, demoSteps, demoPeriod, mainSteps);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(delta, 0.033333335f);
    EXPECT_EQ(demoSteps, 3);
    EXPECT_FLOAT_EQ(demoPeriod, 1.0f / 30.0f);

    io::PlayerInputFrame input;
    controller.getDemo()->queueCameraInput(input); // starts the camera
    controller.getDemo()->queueCameraInput(input);
    *core::Vars::getFloat("demo-slomo-cam", 0.0f) = 1.0f;
    controller.applyCameraInput(50);
    *core::Vars::getFloat("demo-slomo-cam", 0.0f) = 0.0f;
    EXPECT_EQ(scene.freeCameraUpdates, 1);
    EXPECT_FLOAT_EQ(scene.lastStep, 50.0f * (1.0f / 30.0f) * 0.01f);
    controller.getDemo()->queueCameraInput(input);
    controller.applyCameraInput(50);
    EXPECT_FLOAT_EQ(scene.lastStep, 1.0f / 30.0f);

    // The frame goes on until the camera track has run out, then the
    // controller ends the demo.
    core::setTick(0);
    math::Mat4 view;
    float zoom = 0.0f;
    EXPECT_TRUE(controller.getDemo()->getCamera()->getViewTransform(view, zoom, 0, 0.0f));
    EXPECT_FALSE(controller.endFrame(false));
    core::setTick(3);
    EXPECT_FALSE(controller.getDemo()->getCamera()->getViewTransform(view, zoom, 0, 0.0f));
    EXPECT_TRUE(controller.endFrame(false));
    EXPECT_EQ(controller.getDemo(), nullptr);

    // A played demo in step with its camera track ends the track with it.
    ASSERT_TRUE(controller.playFromSettings(client, cameraPlayback(env, {0, 1, 2, 3, 4}, true)));
    net::BitStream packet(nullptr, 0);
    core::setTick(0);
    while (controller.getDemo()->readPacket(static_cast<int>(core::getTick()), packet))
        core::setTick(core::getTick() + 1);
    EXPECT_TRUE(controller.endFrame(false));

    // A playback whose frames come too many at once records one step.
    settings = cameraPlayback(env, {0}, true);
    settings.m_cameraMode = DCMRecord;
    settings.m_cameraFile = "frames.qv7300cam";
    ASSERT_TRUE(controller.playFromSettings(client, settings));
    core::setTick(0);
    ASSERT_TRUE(controller.getDemo()->readPacket(0, packet)); // synchronised
    steps = 11;
    controller.adjustSteps(delta, steps, demoSteps, demoPeriod, mainSteps);
    EXPECT_EQ(steps, 1);
    steps = 4;
    controller.adjustSteps(delta, steps, demoSteps, demoPeriod, mainSteps);
    EXPECT_EQ(steps, 4);
    controller.stop();
    std::vector<std::uint8_t> track;
    ASSERT_TRUE(inflateWithPython(env.path("frames.qv7300cam"), track));
    EXPECT_EQ(track.size(), 5u * 38u);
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
