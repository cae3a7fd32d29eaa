// Fuzz target: arbitrary bytes read as the animation state of an object, as
// a client reads it from the object's network state, into an instance that
// plays bundles of numbered triggers. What the instance then writes must
// read back into the same trigger numbers and times.

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/PlayingBundle.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "IO/Network/BitStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace anim;

// A system whose root starts ten bundles of triggers numbered 1 to 11, and
// whose trigger "deep" (the end of a chain) has a number above 127.
struct World {
    AnimationSystemManager manager;
    AnimationSystem* system = nullptr;

    World()
    {
        manager.setListening(false);
        system = new AnimationSystem(manager);
        system->addRef();
        system->load("");
        BundleTable& bundles = *system->getBundleTable();
        TriggerTable& triggers = *system->getTriggerTable();
        Trigger* root = triggers.createTrigger("Trigger", "root");
        for (int i = 0; i < 10; ++i) {
            const std::string name = "t" + std::to_string(i);
            Trigger* trigger = triggers.createTrigger("Trigger", name);
            Bundle* bundle = bundles.createBundle("b" + name);
            bundle->length = 0.5f + static_cast<float>(i);
            bundle->isLooping = i % 2 == 0;
            bundle->useNewSystem = i % 3 == 0;
            trigger->addBundle(bundle);
            root->addChild(trigger);
        }
        Trigger* previous = triggers.createTrigger("Trigger", "chain");
        for (int i = 0; i < 130; ++i) {
            Trigger* next = triggers.createTrigger("Trigger", "c" + std::to_string(i));
            previous->addChild(next);
            previous = next;
        }
        Bundle* deep = bundles.createBundle("deep");
        deep->length = 2.0f;
        previous->addBundle(deep);
        root->addChild(triggers.findTrigger("chain"));
        triggers.numberTriggers();
    }
    ~World() { delete system; }
};

World& theWorld()
{
    static World w;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    if (size > 1024)
        return 0;
    std::unique_ptr<AnimationSystemInstance> instance(w.system->createInstance());
    instance->update(nullptr, 0.05f);
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(data, static_cast<std::uint32_t>(size));
    instance->readState(in);
    instance->update(nullptr, 0.02f);

    std::uint8_t buffer[64] = {};
    net::BitStream out(buffer, sizeof buffer);
    if (!instance->writeState(out))
        std::abort();
    std::unique_ptr<AnimationSystemInstance> copy(w.system->createInstance());
    copy->update(nullptr, 0.05f);
    net::BitStream back(nullptr, 0);
    back.setReadBuffer(buffer, (out.getLength() + 7) / 8);
    if (!copy->readState(back))
        std::abort();
    // Every record of a trigger that was described reads back its time.
    const auto& mine = instance->getPlaying();
    const auto& theirs = copy->getPlaying();
    const std::size_t first = mine.size() > 7 ? mine.size() - 7 : 0;
    for (std::size_t i = first; i < mine.size(); ++i) {
        const int number = mine[i]->getTrigger()->index;
        if (number > 127)
            continue;
        for (const auto& record : theirs) {
            if (record->getTrigger()->index != number)
                continue;
            const float length = record->getBundle().length;
            const float expected = std::fmin(std::fmax(mine[i]->getNormalizedTime(), 0.0f), 1.0f) * length;
            if (!(std::fabs(record->time - expected) <= length / 65535.0f + 1e-4f))
                std::abort();
        }
    }
    return 0;
}
