// Script lines on an active projectile template (its components and their
// settings), then three projectiles of it fly for 300 steps past a box
// with real collision geometry, over materials that pass, refuse, turn
// away and hold water. Each input line picks one of the projectile's
// commands by its first byte and gives the rest as the argument text; the
// input's bytes, read again from the start, pick each step's event for a
// projectile (a hit on the box or the ground, a ricochet, a penetration, a
// detonation, or nothing). What a user would see must hold: no projectile
// stands, turns or moves by a value that is no number.

#include "CollisionWorld.h"

#include "Core/Math/Vector.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/IObject.h"
#include "support/FuzzSupport.h"
#include "support/TemplateFuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Sets up a projectile template from script lines and flies projectiles made from it through
// events the input chooses. The materials and the box mesh are built once and last; the templates
// and objects belong to one input and are cleared at its end. In the flight loop a projectile's
// physics node is moved first, then one event is applied and the numbers are checked, and the
// object manager updates last. The order of this table matters: entry 0 must stay createComponent,
// because that pick takes its argument from the component table instead of from the line's text.
const char* const kProjectileFuzzCommands[] = {
    "createComponent", "damage", "minDamage", "distToStartLoseDamage", "distToMinDamage", "timeToLive",
    "armingDelay", "detonateDelay", "dudMaterial", "material", "acceleration", "maxSpeed", "hasDirection",
    "collision.bouncing", "collision.maxStickAngle", "collision.stickToTerrain", "collision.stickToStaticObjects",
    "detonation.explosionMaterial", "detonation.explosionRadius", "detonation.explosionDamage",
    "detonation.explosionForce", "detonation.maxDepthForExplosion", "detonation.triggerRadius",
    "detonation.triggerType", "detonation.useMMOnEndEffect", "detonation.isEMPWeapon", "detonation.explosionYMod", "detonation.detonateDistanceToTarget",
    "penetrate.allowSolidPenetration", "penetrate.allowLiquidPenetration", "seek.targetType",
    "seek.maxDistLock", "seek.distLoseLock", "seek.trackingDelay", "follow.maxYaw", "follow.maxPitch",
    "follow.magneticBehaviour", "follow.changePitch", "follow.speedModifier", "follow.followTime"};
constexpr std::size_t kProjectileFuzzCommandCount = sizeof(kProjectileFuzzCommands) / sizeof(const char*);
// The second byte of a createComponent line picks from these 11 names, so random bytes still name
// a real component: '!' is 33, and 33 % 11 = 0 gives DefaultCollisionComp.
const char* const kProjectileFuzzComponents[] = {
    "DefaultCollisionComp",  "StickyCollisionComp",     "ReplenishCollisionComp", "DefaultDetonationComp",
    "ReplenishDetonationComp", "DefaultPenetrateComp", "DefaultRicochetComp",     "SeekClosestTargetComp",
    "FixedTargetComp",       "DefaultFollowComp",       "PreDestinedFollowComp"};
// At 1/30 of a second a step, 300 steps make 10 seconds of flight.
constexpr int kProjectileFuzzSteps = 300;
constexpr int kProjectileFuzzCount = 3;
// Material ids: a wood that passes, an armour never passed, a water, and a
// one-sided sheet.
constexpr int kProjectileFuzzMaterials[] = {2, 3, 5, 6};

// Kept for the whole process. The mesh is shared by the boxes of successive inputs, while the box
// object itself is made anew.
struct ProjectileFuzzWorld {
    game::MaterialManager* materials = nullptr;
    physics::CollisionGeometries box;
};

// Builds the world on the first call and returns the same one afterwards. The pointer is never
// deleted, so nothing here is torn down at exit while other globals may still refer to it.
ProjectileFuzzWorld& projectileFuzzWorld()
{
    static ProjectileFuzzWorld* w = nullptr;
    if (w)
        return *w;
    w = new ProjectileFuzzWorld();
    fuzzsupport::templateFuzzWorld();
    w->materials = new game::MaterialManager();
    // Set after the template world has started, so the global names this manager whatever that
    // start left there.
    game::g_materialManager = w->materials;
    for (int id : kProjectileFuzzMaterials) {
        // The setters below act on whichever material is active, so the id has to be made active
        // before the material is fetched.
        w->materials->setActiveMaterial(static_cast<unsigned>(id));
        game::Material* m = w->materials->getActiveMaterial();
        m->setDamageLoss(id == 3 ? -1.0f : 20.0f);
        m->setMinDamageLoss(2.0f);
        m->setMaxDamageLoss(50.0f);
        m->setPenetrationDeviation(0.3f);
        m->setHasWaterPhysics(id == 5);
        m->setIsOneSided(id == 6);
    }
    w->box = physicsscene::makeBoxMesh("fuzz_box", math::Vec3(1.0f, 1.0f, 0.5f), 2);
    return *w;
}

// Destroyed objects are worked off before their templates go, since an object still waiting there
// was made from one of them. The active template is dropped before the deletion, so no pointer to
// a deleted template stays behind.
void projectileFuzzClear(fuzzsupport::TemplateFuzzWorld& w)
{
    w.objects->processDestroyedObjects();
    w.templates->setActiveTemplate(nullptr);
    w.templates->deleteTemplates(false);
}

// Checks all four rows of the absolute transformation, and the velocity if the object has a
// physics node. The caller must pass an object that is not destroyed.
void projectileFuzzCheck(world::IObject* object)
{
    const math::Mat4& m = object->getAbsoluteTransformation();
    for (int row = 0; row < 4; ++row)
        if (!math::isFiniteVector(m.getRow(row)))
            fuzz::fail("a projectile's transformation holds a value that is no number");
    if (physics::IPhysicsNode* node = physics::getPhysicsNode(object))
        if (!math::isFiniteVector(node->getVelocity()))
            fuzz::fail("a projectile's velocity is no number");
}

} // namespace

// Building the world here keeps its cost and its allocations out of the first input's run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    projectileFuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::TemplateFuzzWorld& w = fuzzsupport::templateFuzzWorld();
    ProjectileFuzzWorld& p = projectileFuzzWorld();
    // The tick starts from the same value each time, so an input's timing does not depend on the
    // inputs run before it.
    core::setTick(1);
    // The shell is created after the box, which leaves the shell as the active template that the
    // following lines set. Its defaults come before the input's lines, so the input can override
    // them.
    w.answer("ObjectTemplate.create SimpleObject fuzz_box");
    w.answer("ObjectTemplate.create GenericProjectile fuzz_shell");
    w.answer("ObjectTemplate.timeToLive CRD_NONE/5/0/0");
    w.answer("ObjectTemplate.damage 100");
    for (const std::string& line : fuzz::splitLines(data, size)) {
        if (line.empty())
            continue;
        // The cast gives bytes above 127 the values 128 to 255 whether or not char is signed. For
        // the line "A1", 'A' is 65 and 65 % 40 = 25, which sends
        // "ObjectTemplate.detonation.isEMPWeapon 1".
        const std::size_t pick = static_cast<std::uint8_t>(line[0]) % kProjectileFuzzCommandCount;
        std::string command = std::string("ObjectTemplate.") + kProjectileFuzzCommands[pick];
        if (pick == 0 && line.size() > 1)
            command += std::string(" ") +
                       kProjectileFuzzComponents[static_cast<std::uint8_t>(line[1]) %
                                                 (sizeof(kProjectileFuzzComponents) / sizeof(const char*))];
        else if (line.size() > 1)
            command += " " + line.substr(1);
        // The answer is ignored, because a refused line is as good an input as an accepted one.
        w.answer(command);
    }

    // The box across the flight, with real collision geometry.
    world::IObjectTemplate* boxTemplate = w.templates->findTemplate("fuzz_box");
    world::IObject* box = boxTemplate ? w.objects->createObject(boxTemplate, 0, nullptr) : nullptr;
    if (box) {
        auto* collision = new physics::CollisionMesh(p.box.at(0).get(), nullptr);
        box->setExtension(world::kExtCollision, collision);
        // Gives up the creator's reference; the box's extension slot keeps the mesh from here on.
        collision->release();
        box->setAbsolutePosition(math::Vec3(0.0f, 0.0f, 10.0f));
    }
    world::IObjectTemplate* shellTemplate = w.templates->findTemplate("fuzz_shell");
    // Handles rather than plain pointers, because a projectile can be destroyed in the middle of
    // the flight and is looked up again at each step.
    std::vector<world::ObjectHandlePtr> shells;
    for (int i = 0; shellTemplate && i < kProjectileFuzzCount; ++i) {
        world::IObject* object = w.objects->createObject(shellTemplate, 0, nullptr);
        game::GenericProjectile* shell = game::asGenericProjectile(object);
        if (!shell)
            continue;
        // The velocity is set below without a null check, so a projectile that came without a
        // physics node gets a point node here.
        if (!physics::getPhysicsNode(object)) {
            auto* node = new physics::PointPhysicsNode();
            node->attach(object);
            object->setExtension(world::kExtPhysicsNode, node);
            node->release();
        }
        object->setAbsolutePosition(math::Vec3(static_cast<float>(i) * 0.3f, 0.2f, 0.0f));
        shell->launch();
        // Set between launch and onLaunched, so the latter runs with the starting speed in place.
        // The speeds are 60, 80 and 100, or 2, 2.7 and 3.3 units a step: undisturbed, the shells
        // reach the box at z = 10 after about 5, 4 and 3 steps.
        physics::getPhysicsNode(object)->setVelocity(math::Vec3(0.0f, 0.0f, 60.0f + 20.0f * static_cast<float>(i)));
        shell->onLaunched();
        shells.emplace_back(object->getHandle());
    }

    for (int step = 0; step < kProjectileFuzzSteps; ++step) {
        core::advanceTicks(1);
        for (std::size_t i = 0; i < shells.size(); ++i) {
            world::IObject* object = shells[i].get();
            game::GenericProjectile* shell = game::asGenericProjectile(object);
            if (!shell || object->isObjectDestroyed())
                continue;
            physics::IPhysicsNode* node = physics::getPhysicsNode(object);
            if (node && !node->isDisabled())
                node->update(1.0f / 30.0f);
            // Each step takes three neighbouring bytes, one per projectile, and wraps at the end:
            // with 5 bytes, step 2 and projectile 1 read byte 7 % 5 = 2. An empty input gives 0,
            // which also avoids a remainder by zero.
            const std::uint8_t byte = size > 0 ? data[(static_cast<std::size_t>(step) * 3 + i) % size] : 0;
            // One byte decides everything about the event. Byte 42 gives material index 2 (id 5),
            // a normal with x 0.2 before scaling, an offset of -0.1, the box as the object hit
            // (bit 3 is set) and, as 42 % 6 = 0, the onHit call.
            const int material = kProjectileFuzzMaterials[(byte >> 4) % 4];
            const math::Vec3 velocity = node ? node->getVelocity() : math::Vec3();
            const math::Vec3 normal = math::normalised(math::Vec3(0.1f * static_cast<float>(byte & 3), 1.0f, -1.0f));
            const math::Vec3 offset(0.0f, 0.0f, -0.05f * static_cast<float>(byte & 7));
            world::IObject* hit = (byte & 8) && box ? box : nullptr;
            switch (byte % 6) {
            case 0:
                shell->onHit(hit, velocity, normal, offset, 4, material, nullptr, nullptr);
                break;
            case 1:
                // Dividing by 128 lets the value pass 1: byte 127 gives about 0.99 and byte 253
                // about 1.98.
                shell->tryRicochet(offset, velocity, normal, static_cast<float>(byte) / 128.0f);
                break;
            case 2:
                shell->tryPenetrate(hit, offset, 4, material, static_cast<float>(byte) / 128.0f);
                break;
            case 3:
                // Ten byte values pass both tests (201, 207 and so on up to 255), which keeps
                // detonations rare enough for flights to go on.
                if (byte > 200)
                    shell->handleEvent(game::kProjectileDetonate, 0, 0);
                break;
            default:
                break;
            }
            // The event may just have destroyed the projectile, and a destroyed one has no state
            // worth checking.
            if (!object->isObjectDestroyed())
                projectileFuzzCheck(object);
        }
        w.objects->update(1.0f / 30.0f, 0, 0);
        w.objects->processDestroyedObjects();
    }
    // Projectiles that outlived the flight are deleted here; the clearing below then finishes them
    // off before the templates go.
    for (const world::ObjectHandlePtr& handle : shells)
        if (world::IObject* object = handle.get(); object && !object->isObjectDestroyed())
            w.objects->deleteObject(object);
    if (box)
        w.objects->deleteObject(box);
    projectileFuzzClear(w);
    return 0;
}
