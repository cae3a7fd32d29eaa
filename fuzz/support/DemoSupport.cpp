// Demo playback for the demo targets (see DemoSupport.h).

#include "support/DemoSupport.h"

#include "support/FuzzSupport.h"

#include "Core/Math/Matrix.h"
#include "Core/SimulationClock.h"
#include "Game/Demo/Demo.h"
#include "Game/Demo/DemoCamera.h"
#include "Game/Demo/DemoController.h"
#include "Game/Demo/DemoHost.h"
#include "IO/Input/InputFrame.h"
#include "IO/Network/BitStream.h"

#include <string>

namespace fuzz {
namespace {

// The client game: takes the demo and does nothing else.
class PlaybackClient final : public game::IDemoPlaybackClient {
public:
    bool startPlayback(game::Demo&) override { return true; }
    void restartDemo() override {}
    void togglePlayerDemo(bool) override {}
    void toggleCameraDemo() override {}
    void toggleDemoPauseOrPlay() override {}
    void setTimeScale(int) override {}
};

// A world of eight players, each with an object that can be followed.
class PlaybackScene final : public game::IDemoCameraScene {
public:
    LocalView getLocalPlayerView(int, math::Mat4&) override { return LocalView::None; }
    bool playerExists(int index) override { return index >= 0 && index < 8; }
    bool canFollowPlayer(int index) override { return index >= 0 && index < 8; }
    // Puts each player at a different place: index 3 stands at (30, 0, 5). An index outside 0 to 7
    // answers false and leaves the matrix untouched.
    bool getPlayerObjectTransform(int index, math::Mat4& world) override
    {
        if (index < 0 || index >= 8)
            return false;
        world = math::Mat4();
        world.setTranslation(math::Vec3(10.0f * static_cast<float>(index), 0.0f, 5.0f));
        return true;
    }
    bool ensureFreeCamera() override { return true; }
    void setFreeCameraTransform(const math::Mat4&) override {}
    void updateFreeCamera(const io::PlayerInputFrame&, float) override {}
    // Answers true on every call, so a view through the free camera is available at any step.
    bool getFreeCameraView(int, math::Mat4& view) override
    {
        view = math::Mat4();
        return true;
    }
    void releaseFreeCamera() override {}
    void setTimeScale(int) override {}
};

// Writes the low byte first whatever the byte order of the machine: 258 becomes 02 01 00 00. The
// cast to unsigned gives negative values their two's complement bytes.
void putInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}

// The length goes first and no terminator follows: "gpm_cq" takes 4 + 6 = 10 bytes.
void putText(std::vector<std::uint8_t>& out, const std::string& text)
{
    putInt(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

// The fields carry no tags, so their order is the format. Before compression the file is 53 bytes
// long.
std::vector<std::uint8_t> minimalDemoFile(int endTick)
{
    std::vector<std::uint8_t> bytes;
    putInt(bytes, game::Demo::kVersion);
    putInt(bytes, 0);
    putText(bytes, "Fuzz Server");
    putText(bytes, "fuzz_map");
    putText(bytes, "gpm_cq");
    putInt(bytes, endTick);
    putInt(bytes, 0);
    return deflate(bytes.data(), bytes.size());
}

void playDemo(const DemoRun& run)
{
    startFileServices();
    // These objects and the controller outlive the call and serve every run, which is why each way
    // out of this function stops the controller.
    static PlaybackClient client;
    static PlaybackScene scene;
    static game::DemoController controller;
    controller.setCameraScene(&scene);

    const std::string& folder = scratchFolder();
    writeFile(folder + "fuzz.qv7300demo", run.demoFile.data(), run.demoFile.size());
    game::DemoSettings settings;
    settings.m_demoMode = run.demoMode;
    // A bare name is enough, because the scratch folder is the search path of the file services
    // started above. Each run overwrites the same file.
    settings.m_demoFile = "fuzz.qv7300demo";
    settings.m_syncCameraAndDemo = run.syncCameraAndDemo;
    if (run.withCamera) {
        writeFile(folder + "fuzz.qv7300cam", run.cameraFile.data(), run.cameraFile.size());
        settings.m_cameraFile = "fuzz.qv7300cam";
        settings.m_cameraMode = game::DCMPlayback;
    }

    // Set before the demo is opened, so that a run doesn't depend on the tick where the previous
    // one ended.
    core::setTick(0);
    // A refused demo is an ordinary outcome for arbitrary bytes, not a failure of the target.
    if (!controller.playFromSettings(client, settings)) {
        controller.stop();
        return;
    }
    game::Demo* demo = controller.getDemo();
    net::BitStream packet(nullptr, 0);
    std::uint8_t bits[64];
    bool demoRunning = true;
    for (int step = 0; step < run.maxSteps && demo; ++step) {
        if (demoRunning) {
            demoRunning = demo->readPacket(static_cast<int>(core::getTick()), packet);
            // Lengths are in bits. The buffer holds 64 * 8 = 512 of them, so a packet of 600 bits
            // is read only up to bit 512.
            if (demoRunning && packet.getLength() > 0)
                packet.readBits(bits, packet.getLength() < 512 ? packet.getLength() : 512);
        }
        demo->takeRenderStart();
        bool cameraRunning = false;
        if (game::DemoCamera* camera = demo->getCamera()) {
            math::Mat4 view;
            float zoom = 1.0f;
            camera->getViewTransform(view, zoom, 0, 0.5f);
            // The camera advances by a thirtieth of a second per step, whatever ticksPerStep is.
            demo->processCameraInput(1.0f / 30.0f);
            // Without a camera file the camera doesn't count here, so the end of the demo alone
            // ends the run.
            cameraRunning = run.withCamera && !demo->isCameraFinished();
        }
        // The run goes on until both have ended: a camera path longer than the demo plays out with
        // no more packets read. With ticksPerStep 0 the clock stands still and maxSteps still
        // bounds the loop.
        if (!demoRunning && !cameraRunning)
            break;
        core::setTick(core::getTick() + static_cast<unsigned>(run.ticksPerStep));
    }
    controller.stop();
}

} // namespace fuzz
