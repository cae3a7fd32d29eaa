/*
 * Builds the surroundings in which the animation tests run and takes them down again. SetUp
 * empties the test's folder, sets the global event manager and console, and only then starts the
 * animation module. In between, the helpers write files, feed lines to the console and send the
 * post-load event.
 */
#include "AnimationWorld.h"

#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "IO/Console/IConsole.h"

#include <cstdint>
#include <sstream>

namespace anim::test {

namespace {

// Writes the low byte first; put32 builds on this with the low half first.
void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

void AnimationWorld::SetUp()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::string("anim-") + info->test_suite_name() + "-" + info->name() + "/";
    iotest::run("rm -rf '" + iotest::workFolder() + "/" + m_folder + "'");
    iotest::run("mkdir -p '" + iotest::workFolder() + "/" + m_folder + "'");
    events = new core::EventManager();
    core::g_eventManager = events;
    io::g_consoleObjects = &registry;
    io::g_mainConsole = &console;
    runAnimationStartupRegistrations();
    module = new AnimationModule();
    module->init();
}

void AnimationWorld::TearDown()
{
    // The module goes first, while the console and event manager it was started with are still in
    // place.
    module->deinit();
    module->release();
    io::g_mainConsole = nullptr;
    io::g_consoleObjects = nullptr;
    core::g_eventManager = nullptr;
    events->release();
}

std::string AnimationWorld::write(const std::string& name, const std::string& content)
{
    iotest::writeFile(iotest::workFolder() + "/" + m_folder + name, content);
    return m_folder + name;
}

std::string AnimationWorld::writeAnimation(const std::string& name, int frames)
{
    std::string out;
    put32(out, 4);     // version
    put16(out, 1);     // one track
    put16(out, 0);     // of bone 0
    put32(out, static_cast<std::uint32_t>(frames));
    out += static_cast<char>(15); // position precision
    put16(out, 14);    // seven channels of two words
    for (int channel = 0; channel < 7; ++channel) {
        put16(out, 2);
        // The low byte holds the frame count with bit 0x80 marking a constant run, hence at most
        // 127 frames; the high byte is the run's size in words. 48 frames give 0x02B0.
        put16(out, static_cast<unsigned>(frames) | 0x80u | (2u << 8)); // one constant run
        put16(out, channel == 3 ? 32767 : 0);                         // the identity
    }
    return write(name, out);
}

std::string AnimationWorld::run(const std::string& lines)
{
    std::string all;
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        std::string output;
        // The console gets one line per call, so each output can be collected separately.
        console.execute(line + "\n", output, false, false, false, false, true);
        if (!output.empty())
            all += output + "\n";
    }
    return all;
}

void AnimationWorld::postLoad()
{
    events->sendEvent(core::kEventCategoryCore, core::ECCoreCEPostLoad, nullptr);
}

} // namespace anim::test
