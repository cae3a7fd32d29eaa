// Firearm script text with the aim families (deviation, recoil, zoom, gun
// sway, animation), then 300 input steps of every firearm made from it,
// held by a player, with a shot every third step: the look values the sway
// leaves and the velocity of every launched object stay finite numbers.

#include "../../tests/Scene/Object/NeutralPlayer.h"

#include "Core/SimulationClock.h"
#include "Game/Common/AppliedInputSequence.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "IO/Input/InputNames.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// At the 1/30 s passed to the sway and update calls, 300 steps are ten simulated seconds. Each
// firearm gets 100 shots, at steps 0, 3, 6 up to 297.
constexpr int kAimFuzzSteps = 300;
constexpr std::size_t kAimFuzzFirearms = 2;

// A flying object of the firearm's own template with a point node.
world::IObject* aimFuzzLaunched(world::IObjectTemplate* t)
{
    world::IObject* object = t->createObject();
    if (!object)
        return nullptr;
    auto* node = new physics::PointPhysicsNode();
    node->attach(object);
    object->setExtension(world::kExtPhysicsNode, node);
    // The local reference is given up only once the node is attached and set as the object's
    // extension; from here on it is reached through the object.
    node->release();
    object->initialize();
    // Every shot starts from the same finite velocity, so a non-finite one found later came from
    // the firearm's handling of the shot.
    physics::getPhysicsNode(object)->setVelocity(math::Vec3(0.0f, 0.0f, 100.0f));
    return object;
}

// The look and movement values of a step, from the input's bytes.
io::PlayerInputFrame aimFuzzInput(const std::uint8_t* data, std::size_t size, int step)
{
    io::PlayerInputFrame input;
    const int actions[] = {io::PIThrottle, io::PIYaw, io::PIMouseLookX, io::PIMouseLookY, io::PISprint,
                           io::PINextItem, io::PIPrevItem};
    for (std::size_t i = 0; i < sizeof(actions) / sizeof(actions[0]); ++i) {
        // Each step takes seven bytes, one per action, and wraps round at the end of the input.
        // With size 10, step 1 reads bytes 7, 8, 9, 0, 1, 2, 3. Empty input reads as zeros, which
        // also avoids a modulo by zero.
        const std::uint8_t byte = size ? data[(static_cast<std::size_t>(step) * 7 + i) % size] : 0;
        if (byte & 1)
            input.validMask |= 1ull << actions[i];
        // Maps a byte to -2 up to just under 2: 0 gives -2, 128 gives 0, 192 gives 1. The value is
        // written even when the low bit leaves the action out of the mask.
        input.values[actions[i]] = (static_cast<float>(byte) - 128.0f) / 64.0f;
    }
    return input;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::templateFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::TemplateFuzzWorld& w = fuzzsupport::templateFuzzWorld();
    for (const std::string& line : fuzz::splitLines(data, size))
        w.answer(line);

    // Declared outside the loops because the firearms are given its address; it outlives their
    // deletion below.
    worldtest::NeutralPlayer player;
    std::vector<world::IObject*> made;
    std::vector<game::GenericFireArm*> fireArms;
    for (world::IObjectTemplate* t : w.templates->getTemplates()) {
        if (!t->castToClass(game::kClassIdGenericFireArmTemplate) || fireArms.size() >= kAimFuzzFirearms)
            continue;
        world::IObject* object = t->createObject();
        if (!object)
            continue;
        object->initialize();
        // Recorded before the cast, so an object that turns out not to be a firearm is still
        // deleted at the end.
        made.push_back(object);
        if (game::GenericFireArm* fireArm = game::asGenericFireArm(object)) {
            fireArm->setOwner(&player);
            fireArm->select();
            fireArms.push_back(fireArm);
        }
    }

    // Restarting the tick for each input makes step 0 run at tick 2 every time, whatever ran
    // before.
    core::setTick(1);
    for (int step = 0; step < kAimFuzzSteps; ++step) {
        core::advanceTicks(1);
        // Depends only on step and size, so the same input replays the same numbers. The largest
        // step adds 299 * 7919 = 2367781.
        game::setAppliedInputSequence(step * 7919 + static_cast<int>(size));
        for (game::GenericFireArm* fireArm : fireArms) {
            // Built anew for each firearm, since the sway changes the values in place.
            io::PlayerInputFrame input = aimFuzzInput(data, size, step);
            fireArm->receivePlayerInput(input, (step & 4) != 0);
            fireArm->applyGunSway(input, 1.0f / 30.0f);
            for (float value : input.values)
                if (!std::isfinite(value))
                    fuzz::fail("the sway left a look value that is not a number");
            if (step % 3 == 0) {
                if (step % 9 == 0)
                    fireArm->stepZoom(7);
                world::IObject* launched = aimFuzzLaunched(fireArm->getTemplate());
                // Both reports go to the same object, so the second works on the velocity the
                // first left.
                for (int index = 0; launched && index < 2; ++index) {
                    game::ShotRecord shot;
                    shot.launchedObject = launched;
                    shot.index = index;
                    shot.trailing = index > 0;
                    fireArm->reportLaunchedObject(shot);
                    if (!math::isFiniteVector(physics::getPhysicsNode(launched)->getVelocity()))
                        fuzz::fail("a launched object's velocity is not a number");
                }
                if (launched)
                    w.objects->deleteObject(launched);
            }
            // Shots fall on odd and even steps in turn, so both argument values follow a shot.
            fireArm->update(1.0f / 30.0f, (step & 1) ? 4 : 0);
        }
    }

    // Objects go before the templates they were made from, and the active object and template are
    // cleared before their managers are emptied.
    for (world::IObject* object : made)
        w.objects->deleteObject(object);
    game::setAppliedInputSequence(0);
    w.objects->setActiveObject(nullptr);
    w.objects->shutdown();
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
    return 0;
}
