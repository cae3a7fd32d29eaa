// Fuzz target: the console lines of an animation system definition (the
// script a template names), written to a file and loaded as the server
// loads it: once at once (as a system acquired outside a level load) and
// once through the level's post-load. Lines may name bone animations (two
// small ones are on disk), value holders, bundles, triggers and every
// animationSystem, animationBundle, animationTrigger and animationManager
// command, reloadScript included. A loaded system is then played by an
// instance over several frames, saved, and its saved script loaded again;
// the properties checked: a load leaves either a system with its tables or
// nothing, the sampled poses are finite, and the saved script of the copy
// is the saved script of the original.

#include "Animation/BoneAnimation/AnimationModule.h"
#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/EventManager.h"
#include "Core/Math/Matrix.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "Core/ByteStream.h"
#include "support/AnimationFuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kBones = 12;

std::string skeletonBytes()
{
    core::ByteWriter out;
    out.u32(2);
    out.u32(kBones);
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "fuzzbone" + std::to_string(i);
        out.u16(static_cast<std::uint16_t>(name.size()));
        for (char c : name)
            out.u8(static_cast<std::uint8_t>(c));
        out.u16(i == 0 ? 0xFFFF : static_cast<std::uint16_t>(i - 1));
        const float numbers[7] = {0, 0, 0, 1, 0, 0.2f, 0};
        for (float f : numbers)
            out.f32(f);
    }
    return out.data();
}

// Bones 0 to 3 turning over frames frames, one value per frame.
std::string animationBytes(int frames)
{
    core::ByteWriter out;
    out.u32(4);
    out.u16(4);
    for (int b = 0; b < 4; ++b)
        out.u16(static_cast<std::uint16_t>(b));
    out.u32(static_cast<std::uint32_t>(frames));
    out.u8(15);
    for (int b = 0; b < 4; ++b) {
        out.u16(static_cast<std::uint16_t>(7 * (frames + 1)));
        for (int c = 0; c < 7; ++c) {
            out.u16(static_cast<std::uint16_t>(frames + 1));
            out.u16(static_cast<std::uint16_t>(frames | ((frames + 1) << 8)));
            for (int f = 0; f < frames; ++f)
                out.u16(static_cast<std::uint16_t>(c == 3 ? 30000 : (c == 2 ? f * 200 : 0)));
        }
    }
    return out.data();
}

using World = fuzz::AnimationWorld;

World& theWorld()
{
    static World* w = nullptr;
    if (w)
        return *w;
    w = fuzz::makeAnimationWorld(skeletonBytes());
    const std::string dir = fuzz::scratchFolder();
    fuzz::writeFile(dir + "walk.baf", animationBytes(24));
    fuzz::writeFile(dir + "run.baf", animationBytes(12));
    // Bounded runs, so that a fan-out of includes ends quickly.
    w->console.setRunBudget(200000, 64ll << 20);
    return *w;
}

void postLoad()
{
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEPostLoad, nullptr);
}

std::string readBack(const std::string& name)
{
    std::ifstream in(fuzz::scratchFolder() + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void checkLoaded(anim::AnimationSystem* system)
{
    if (!system)
        return;
    if (system->isLoaded() != (system->getTriggerTable() != nullptr))
        fuzz::fail("a loaded system lacks a table");
}

// Plays the system on the skeleton for a few frames: every pose is finite.
void play(World& w, anim::AnimationSystem* system)
{
    if (!system || !system->isLoaded())
        return;
    std::unique_ptr<anim::AnimationSystemInstance> instance(system->createInstance());
    anim::Skeleton skeleton;
    skeleton = *w.skeleton;
    for (int frame = 0; frame < 6; ++frame) {
        instance->setMessage(static_cast<std::uint32_t>(1u << (frame % 4)));
        instance->update(nullptr, 0.1f);
        instance->applyToSkeleton(skeleton, false);
        skeleton.computeBoneTransforms(nullptr, -1);
        for (int b = 0; b < skeleton.getBoneCount(); ++b) {
            const math::Vec3 p = skeleton.getAbsolute(b).getTranslation();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                fuzz::fail("a pose that is not finite");
        }
    }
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
    if (size > 16384)
        return 0;
    fuzz::writeFile(fuzz::scratchFolder() + "system.con", data, size);
    AnimationSystemManager& systems = *g_animationSystemManager;

    // Loaded at once.
    systems.setListening(false);
    AnimationSystem* atOnce = systems.acquire("system.con");
    checkLoaded(atOnce);
    play(w, atOnce);

    // Loaded by the post-load, then saved and the saved script loaded.
    if (atOnce)
        systems.release(atOnce);
    systems.setListening(true);
    AnimationSystem* later = systems.acquire("system.con");
    postLoad();
    checkLoaded(later);
    if (later && later->isLoaded()) {
        play(w, later);
        if (!later->save("saved.con", false))
            fuzz::fail("the system could not be saved");
        systems.setListening(false);
        AnimationSystem* copy = systems.acquire("saved.con");
        if (!copy || !copy->isLoaded())
            fuzz::fail("the saved script does not load");
        if (!copy->save("saved-again.con", false))
            fuzz::fail("the copy could not be saved");
        if (readBack("saved.con") != readBack("saved-again.con"))
            fuzz::fail("the saved script of the copy differs from the original's");
        systems.release(copy);
    }
    if (later)
        systems.release(later);
    systems.setListening(true);
    // The next input starts from an empty level.
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEUnloadLevel, nullptr);
    return 0;
}
