// Script lines on an active firearm template with fire and ammo
// components, then a firearm of it fires and reloads for 300 steps. Each
// input line picks one of the firearm's commands by its first byte and
// gives the rest as the argument text (so special fire, ammo and target
// components come in through createComponent); the input's bytes, read
// again from the start, pick each step's action (press, hold, release,
// reload or nothing) and its input (normal or alternate). What a user would
// see must hold: every projectile a shot made sits at a finite position,
// the loaded magazine never reads below -1 and a throw's strength stays a
// number in 0..1.

#include "Core/Math/Vector.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IObject.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kFireArmFuzzCommands[] = {
    "fire.roundsPerMinute", "fire.fireStartDelay", "fire.fireLaunchDelay", "fire.addFireRate", "fire.burstSize",
    "fire.batchSize", "fire.maxProjectilesInWorld", "fire.projectileStartPosition", "fire.busyUntilButtonRelease",
    "fire.hideWeaponAfterReloadDelay", "fire.showWeaponAfterReloadDelay", "fire.useDistanceCounter",
    "fire.maximumVehicleTiltForFire", "fire.addBarrelName", "fire.useDummyProjectiles", "fire.allowZoomOnROF",
    "ammo.nrOfMags", "ammo.magSize", "ammo.reloadTime", "ammo.reloadAmount", "ammo.changeMagAt", "ammo.autoReload",
    "ammo.minimumTimeUntilReload", "ammo.firstShotExtraTime", "ammo.lastShotExtraTime", "ammo.allowReloadWithFullMag",
    "ammo.instantReloadOnEnable", "createComponent", "velocity", "addTemplate", "setPosition",
    // The special fire, ammo and target components.
    "fire.altFireInput", "fire.pullbackTime", "fire.useDoubleClick", "fire.randomRotationSpeed",
    "fire.projectileStartRotation", "fire.isPodLauncher", "fire.hasAlternateOrigin", "fire.timeToReachMaxStrengthSlow",
    "fire.detonatorObject", "fire.toggleWeaponTime", "fire.triggerChargesTime", "fire.radioMessageDelay",
    "ammo.abilityCost", "ammo.abilityMaterial", "ammo.abilityRadius", "ammo.abilityDrain", "ammo.abilityStrength",
    "ammo.onlyActiveWhileFiring", "ammo.replenishingType", "ammo.protectionRadius", "ammo.detonateMaterial",
    "pulse.fov", "pulse.viewDistance", "pulse.revealTime", "target.lockDelay", "target.maxDistance",
    "target.targetSystem", "target.useDynamicVelocity"};
constexpr std::size_t kFireArmFuzzCommandCount = sizeof(kFireArmFuzzCommands) / sizeof(const char*);
constexpr int kFireArmFuzzSteps = 300;
const int kFireArmFuzzActions[] = {game::ECEPressed, game::ECEHeld, game::ECEReleased, 10, game::ECENone};

using FireArmWorld = fuzzsupport::TemplateFuzzWorld;

void fireArmFuzzClear(FireArmWorld& w)
{
    w.objects->processDestroyedObjects();
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
}

void fireArmFuzzCheckShot(game::IFireComp* fire)
{
    auto* runtime = dynamic_cast<game::FireCompRuntime*>(fire);
    if (!runtime)
        return;
    for (world::IObject* shot : runtime->getShotObjects()) {
        if (!shot)
            continue;
        if (!math::isFiniteVector(shot->getAbsolutePosition()))
            fuzz::fail("a projectile was launched at a position that is no number");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FireArmWorld& w = fuzzsupport::templateFuzzWorld();
    (void)w;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FireArmWorld& w = fuzzsupport::templateFuzzWorld();
    core::setTick(1);
    w.answer("ObjectTemplate.create SimpleObject fuzz_barrel");
    w.answer("ObjectTemplate.create GenericProjectile fuzz_bullet");
    w.answer("ObjectTemplate.timeToLive CRD_NONE/0.5/0/0");
    w.answer("ObjectTemplate.create GenericFireArm fuzz_gun");
    w.answer("ObjectTemplate.projectileTemplate fuzz_bullet");
    w.answer("ObjectTemplate.createComponent SingleFireComp");
    w.answer("ObjectTemplate.createComponent DefaultAmmoComp");
    for (const std::string& line : fuzz::splitLines(data, size)) {
        if (line.empty())
            continue;
        const std::size_t pick = static_cast<std::uint8_t>(line[0]) % kFireArmFuzzCommandCount;
        std::string command = std::string("ObjectTemplate.") + kFireArmFuzzCommands[pick];
        if (line.size() > 1)
            command += " " + line.substr(1);
        w.answer(command);
    }
    world::IObjectTemplate* gunTemplate = w.templates->findTemplate("fuzz_gun");
    world::IObject* object = gunTemplate ? w.objects->createObject(gunTemplate, 0, nullptr) : nullptr;
    game::GenericFireArm* gun = game::asGenericFireArm(object);
    if (!gun) {
        fireArmFuzzClear(w);
        return 0;
    }
    gun->select();
    gun->setForcedInputs(true, false);
    auto* fire = static_cast<game::IFireComp*>(gun->getExtension(game::kIdFireComp, game::kIdFireComp));
    auto* ammo = static_cast<game::IAmmoComp*>(gun->getExtension(game::kIdAmmoComp, game::kIdAmmoComp));
    for (int step = 0; step < kFireArmFuzzSteps; ++step) {
        const std::uint8_t byte = size > 0 ? data[static_cast<std::size_t>(step) % size] : 0;
        const int action = kFireArmFuzzActions[byte % 5];
        const bool alternate = (byte & 0x80) != 0;
        gun->setForcedInputs(!alternate, alternate);
        if (action != game::ECENone)
            gun->handleAction(action, nullptr);
        fireArmFuzzCheckShot(fire);
        core::advanceTicks(1);
        gun->update(1.0f / 30.0f, 0);
        // Projectiles run out of life and leave as in the game's frame.
        w.objects->update(1.0f / 30.0f, 0, 0);
        w.objects->processDestroyedObjects();
        if (ammo && ammo->getMagazineCount() > 0 && ammo->getMagazineRounds(0) < -1)
            fuzz::fail("the loaded magazine reads below -1");
        const float strength = gun->getThrowStrength();
        if (!(strength >= 0.0f && strength <= 1.0f))
            fuzz::fail("a throw's strength is outside 0..1");
    }
    w.objects->deleteObject(object);
    fireArmFuzzClear(w);
    return 0;
}
