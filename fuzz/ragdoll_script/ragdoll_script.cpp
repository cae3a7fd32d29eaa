// Fuzz target: console lines of a ragdoll definition script, run through a
// console that holds the animation module's commands (the RagDoll object
// among them), as a level's scripts run them. The definition is then used as
// the server uses it: ragdolls are made from it on a skeleton of 48 bones,
// pushed through the console, advanced by the manager's frame update (with
// and without a view point), written to and read from the network state,
// and a level unload makes the manager anew while one of them still lives.

#include "Animation/BoneAnimation/AnimationModule.h"
#include "Animation/BoneAnimation/RagDoll.h"
#include "Animation/BoneAnimation/RagDollManager.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/EventManager.h"
#include "Core/Math/Matrix.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/Network/BitStream.h"
#include "Core/ByteStream.h"
#include "support/AnimationFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// A skeleton file of 48 bones in chains of six, each bone 0.2 m above and a
// little beside its parent.
std::string skeletonBytes()
{
    core::ByteWriter out;
    constexpr int kBones = 48;
    out.u32(2);
    out.u32(kBones);
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "fuzzbone" + std::to_string(i);
        out.u16(static_cast<std::uint16_t>(name.size()));
        for (char c : name)
            out.u8(static_cast<std::uint8_t>(c));
        out.u16(i % 6 == 0 ? 0xFFFF : static_cast<std::uint16_t>(i - 1));
        const float numbers[7] = {0, 0, 0, 1, 0.05f * static_cast<float>(i % 3), 0.2f,
                                  i % 6 == 0 ? 0.3f * static_cast<float>(i / 6) : 0.0f};
        for (float f : numbers)
            out.f32(f);
    }
    return out.data();
}

using World = fuzz::AnimationWorld;

World& theWorld()
{
    static World* w = nullptr;
    if (!w)
        w = fuzz::makeAnimationWorld(skeletonBytes());
    return *w;
}

void unloadLevel()
{
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEUnloadLevel, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    theWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace anim;
    World& w = theWorld();
    if (size > 8192)
        return 0;
    for (const std::string& line : fuzz::splitLines(data, size)) {
        std::string output;
        w.console.execute(line + "\n", output, false, false, false, false, true);
    }
    RagDollManager* manager = g_ragDollManager;
    if (!manager)
        fuzz::fail("the ragdoll manager is missing");

    math::Mat4 place = math::Mat4::identity();
    place.setTranslation(math::Vec3(3, 10, -2));
    std::unique_ptr<RagDoll> first(manager->createRagDoll(place, math::Vec3(0, 5, 60), w.skeleton.get(), nullptr));
    std::unique_ptr<RagDoll> second(manager->createRagDoll(math::Mat4::identity(), math::Vec3(), w.skeleton.get(), nullptr));
    if (first->particles().size() != manager->definition().particles.size())
        fuzz::fail("a ragdoll does not have one particle per template particle");
    std::string output;
    w.console.execute("ragDoll.addForce 6 10/0/0\n", output, false, false, false, false, true);
    w.console.execute("ragDoll.addForce -1 0/0/3\n", output, false, false, false, false, true);
    for (int frame = 0; frame < 4; ++frame)
        manager->update(false, math::Vec3(), math::Vec3(), 1.0f / 30.0f);
    second.reset();
    w.console.execute("ragDoll.addForce 6 10/0/0\n", output, false, false, false, false, true);
    manager->update(true, math::Vec3(0, 1, 0), math::Vec3(1, 0, 0), 0.05f);

    std::uint8_t bytes[128] = {};
    net::BitStream stream(bytes, sizeof(bytes));
    first->writeNetState(stream);
    const std::uint32_t written = stream.getWritePosition();
    stream.setReadBuffer(bytes, sizeof(bytes));
    stream.setLength(written);
    stream.setMode(net::BitStream::kModeRead);
    std::unique_ptr<RagDoll> receiver(manager->createRagDoll(place, math::Vec3(), w.skeleton.get(), nullptr));
    receiver->readNetState(stream);
    receiver.reset();

    // A level unload while the first ragdoll lives: it keeps its definition.
    unloadLevel();
    first->update(1.0f / 30.0f);
    first->updateSkeleton();
    first.reset();
    if (!g_ragDollManager || !g_ragDollManager->instances().empty())
        fuzz::fail("the new manager is not empty");
    return 0;
}
