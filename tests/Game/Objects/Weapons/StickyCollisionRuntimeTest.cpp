// The per-projectile sticky collision: which hits mark a stick (surface
// angle, soldiers, projectiles, water, the kinds of surface), the stick the
// next update applies (to the world or as a child of the object hit, the
// physics frozen, the clients told), the registry from launch to stop, no
// sticking to a copy of itself, and the received stick on a client: the
// event read from the wire (bad ids and transformations refused) makes the
// client's copy stick to the same part or place.

#include "ProjectileTestSupport.h"

#include "Game/Common/IStuckProjectileRegistry.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Objects/Weapons/ProjectileComponents/StickyCollisionRuntime.h"
#include "Scene/Object/NeutralControlObject.h"

#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace projectiletest {
namespace {

// Feeds hand-made hits to a launched projectile's sticky component and checks what it does with
// them, first on the server's side and then on a client. A hit goes through hit() into
// onCollision, which may mark a pending stick; the next update() applies it and onStop() undoes
// it. The received stick takes another path: an event is written to a bit stream, read back and
// executed, and finds its objects by id in the network manager. The registry, the water materials
// and the network manager are reached through globals, so the fixtures set them before a
// projectile launches and clear them afterwards.
class StickyRegistry final : public game::IStuckProjectileRegistry {
public:
    void collectStuckProjectiles(std::vector<game::StuckProjectileRecord>&) override {}
    void addProjectile(world::IObject* projectile) override { held.push_back(projectile); }
    void removeProjectile(world::IObject* projectile) override
    {
        held.erase(std::remove(held.begin(), held.end(), projectile), held.end());
    }
    std::vector<world::IObject*> held;
};

// A network state stand-in: the stick only asks whether there is one.
class StickyNetworkable final : public core::RefCounted<core::IRefCounted> {
public:
    void* queryInterface(int id) override { return id == world::kExtNetworkable ? this : nullptr; }
};

class StickyCollisionRuntimeTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        // With these materials a hit on material 7 counts as water, while the default material 3
        // of hit() does not.
        physics::setResponseMaterials(&water);
        game::g_stuckProjectileRegistry = &registry;
    }
    void TearDown() override
    {
        // The base fixture goes down while the registry and the materials are still in place, so a
        // projectile that stops on the way out can still reach them. The templates are released
        // last because the objects from thing() were constructed with them.
        ProjectileFixture::TearDown();
        game::g_stuckProjectileRegistry = nullptr;
        physics::setResponseMaterials(nullptr);
        for (worldtest::TestTemplate* t : objectTemplates)
            t->release();
    }
    // Gives null when the projectile's collision component is of another kind.
    static game::StickyCollisionRuntime* stickyOf(world::IObject* projectile)
    {
        return dynamic_cast<game::StickyCollisionRuntime*>(static_cast<game::ICollisionComp*>(
            projectile->getExtension(game::kIdProjCollisionComp, game::kIdProjCollisionComp)));
    }
    // The projectile starts at (1, 2, 3), the height from which the expected positions are worked
    // out. Creating the component again gives it fresh settings, so a script used for one grenade
    // does not carry over to the next in the same test.
    game::GenericProjectile* grenade(const std::string& script = "")
    {
        run("ObjectTemplate.createComponent StickyCollisionComp\n" + script);
        game::GenericProjectile* projectile = makeProjectile();
        projectile->setAbsolutePosition(math::Vec3(1.0f, 2.0f, 3.0f));
        projectile->launch();
        return projectile;
    }
    // A controllable object of the template class, or a plain one for 0.
    world::IObject* thing(int templateClass, bool networked = false)
    {
        // Class 0 becomes a plain object of class 38014, so thing(0) and thing(38014) share the
        // class id but differ in being controllable. The object stands at height 0, right below a
        // fresh grenade.
        auto* t = new worldtest::TestTemplate("thing" + std::to_string(templateClass), templateClass ? templateClass : 38014);
        objectTemplates.push_back(t);
        world::IObject* o = templateClass ? static_cast<world::IObject*>(new worldtest::NeutralControlObject(t))
                                          : static_cast<world::IObject*>(new worldtest::CountingObject(t));
        o->setAbsolutePosition(math::Vec3(1.0f, 0.0f, 3.0f));
        if (networked) {
            auto* n = new StickyNetworkable();
            o->setExtension(world::kExtNetworkable, n);
            // The object holds the extension from here on, so the reference from creation is given
            // up.
            n->release();
        }
        made.emplace_back(o->getHandle());
        return o;
    }
    // Answers what onCollision answers. True means that the hit was handled without a stick. False
    // comes with a new or already pending stick, but also when a projectile was hit or the rules
    // did not handle the hit, so tests look at isStickPending() where the difference matters.
    bool hit(game::GenericProjectile* projectile, world::IObject* what, const math::Vec3& normal, int material = 3)
    {
        return stickyOf(projectile)->onCollision(what, math::Vec3(0, -10, 0), normal, math::Vec3(0, -0.5f, 0), 2,
                                                 material, -1, nullptr, nullptr);
    }

    WaterMaterials water;
    StickyRegistry registry;
    std::vector<worldtest::TestTemplate*> objectTemplates;
};

TEST_F(StickyCollisionRuntimeTest, TheSurfaceAngleDecidesAndTheDefaultSticksEvenToACeiling)
{
    // The angle is measured between the normal and straight up, so its cosine is the normal's y.
    // With a limit of 45 degrees (cosine 0.707), a y of 0.8 is about 37 degrees and sticks, while
    // 0.5 is 60 degrees and does not. A ceiling is 180 degrees, which the default still allows.
    const struct {
        const char* script;
        math::Vec3 normal;
        bool sticks;
    } cases[] = {
        {"", {0.0f, -1.0f, 0.0f}, true},
        {"ObjectTemplate.collision.maxStickAngle 45\n", {0.0f, 1.0f, 0.0f}, true},
        {"ObjectTemplate.collision.maxStickAngle 45\n", {0.0f, 0.8f, 0.6f}, true},
        {"ObjectTemplate.collision.maxStickAngle 45\n", {0.0f, 0.5f, 0.8660254f}, false},
    };
    for (const auto& c : cases) {
        game::GenericProjectile* projectile = grenade(c.script);
        EXPECT_EQ(hit(projectile, nullptr, c.normal), !c.sticks) << c.script << c.normal.y;
        EXPECT_EQ(stickyOf(projectile)->isStickPending(), c.sticks) << c.script << c.normal.y;
    }
}

TEST_F(StickyCollisionRuntimeTest, TheNextUpdateSticksToTheWorldFreezesAndTellsTheClients)
{
    game::GenericProjectile* projectile = grenade();
    EXPECT_EQ(registry.held, std::vector<world::IObject*>{projectile}) << "registered at launch";
    // The projectile is given a speed first, so that the zero velocity after the update shows the
    // freeze at work.
    nodeOf(projectile)->setVelocity(math::Vec3(0, -10, 0));
    EXPECT_FALSE(hit(projectile, nullptr, math::Vec3(0, 1, 0)));
    EXPECT_FALSE(hit(projectile, nullptr, math::Vec3(0, 1, 0))) << "a pending stick takes no other hit";
    ASSERT_EQ(rules.hits.size(), 2u) << "the rules handle each hit first";
    game::StickyCollisionRuntime* sticky = stickyOf(projectile);
    // The hit only marks the stick. The first update applies it and answers true; with nothing
    // pending any more, the second answers false.
    EXPECT_TRUE(sticky->update(1.0f / 30.0f, 0));
    EXPECT_FALSE(sticky->update(1.0f / 30.0f, 0)) << "applied once";
    EXPECT_EQ(sticky->getStuckToObject(), nullptr);
    EXPECT_TRUE(sticky->isPhysicsFrozen());
    EXPECT_EQ(nodeOf(projectile)->getVelocity().length(), 0.0f);
    // Moved along the normal by 0.05 plus the contact offset's share.
    EXPECT_NEAR(projectile->getAbsolutePosition().y, 2.0f + 0.05f - 0.5f, 1e-5f);
    EXPECT_NEAR(projectile->getAbsoluteTransformation().getRow(1).y, 1.0f, 1e-5f) << "aligned to the surface";
    // The rules are told once, when the stick is applied, although two hits were reported.
    EXPECT_EQ(rules.stuck, std::vector<world::IObject*>{projectile});
    // Stopping undoes what launch and stick set up: the projectile leaves the registry and its
    // physics is no longer frozen.
    sticky->onStop(false);
    EXPECT_TRUE(registry.held.empty());
    EXPECT_FALSE(sticky->isPhysicsFrozen());
}

TEST_F(StickyCollisionRuntimeTest, OnANetworkedObjectItBecomesTheChildAtTheRelativeTransform)
{
    // The second argument gives the crate a network state, which is the case this test is about.
    world::IObject* crate = thing(0, true);
    game::GenericProjectile* projectile = grenade();
    EXPECT_FALSE(hit(projectile, crate, math::Vec3(0, 1, 0)));
    game::StickyCollisionRuntime* sticky = stickyOf(projectile);
    ASSERT_TRUE(sticky->update(1.0f / 30.0f, 0));
    EXPECT_EQ(projectile->getParent(), crate);
    EXPECT_EQ(sticky->getStuckToObject(), crate);
    // The height is the start of 2, plus 0.05 along the normal, minus the contact offset of 0.5.
    // The crate is not turned and stands at 0, so the relative height below is the same 1.55.
    EXPECT_NEAR(projectile->getAbsolutePosition().y, 1.55f, 1e-5f) << "the same place, now on the crate";
    EXPECT_NEAR(sticky->getStickTransform().getRow(3).y, 1.55f, 1e-5f) << "relative to the crate at y 0";
    sticky->onStop(false);
    EXPECT_EQ(projectile->getParent(), nullptr) << "detached when it stops";
}

TEST_F(StickyCollisionRuntimeTest, NeverToSoldiersProjectilesWaterOrACopyOfItself)
{
    // One projectile takes the whole row of refused hits. None of them may leave a stick pending,
    // since that would change the answer to the hits after it.
    game::GenericProjectile* projectile = grenade();
    EXPECT_TRUE(hit(projectile, thing(world::kClassIdSoldierTemplate), math::Vec3(0, 1, 0))) << "a soldier";
    EXPECT_FALSE(stickyOf(projectile)->isStickPending());
    // The answer is false here although nothing sticks; the pending check after the water hit
    // covers this case too.
    EXPECT_FALSE(hit(projectile, thing(38201), math::Vec3(0, 1, 0))) << "a projectile";
    EXPECT_TRUE(hit(projectile, thing(38014), math::Vec3(0, 1, 0))) << "a controllable object of another kind";
    EXPECT_TRUE(hit(projectile, nullptr, math::Vec3(0, 1, 0), 7)) << "water";
    EXPECT_FALSE(stickyOf(projectile)->isStickPending());
    EXPECT_FALSE(hit(projectile, thing(world::kClassIdPlayerControlTemplate), math::Vec3(0, 1, 0)))
        << "a vehicle is fine";
    EXPECT_TRUE(stickyOf(projectile)->isStickPending());

    // These calls go straight to stickToObject, past the hit and the update, so the refusal of a
    // copy has to lie in that method itself. The copy comes from the same template as the
    // projectile. A null object is accepted and leaves it without a parent.
    game::GenericProjectile* other = grenade();
    game::GenericProjectile* copy = makeProjectile();
    stickyOf(other)->stickToObject(copy, math::Mat4());
    EXPECT_EQ(other->getParent(), nullptr) << "never to an object of its own template";
    stickyOf(other)->stickToObject(nullptr, math::Mat4());
    EXPECT_EQ(other->getParent(), nullptr);
}

TEST_F(StickyCollisionRuntimeTest, TheSurfaceKindsFollowTheTemplate)
{
    // Each grenade has one kind of surface switched off and is then offered the terrain as well,
    // to show that the other kinds are unaffected. The refused hit comes first, because a pending
    // stick would take no second one.
    game::GenericProjectile* noStatic = grenade("ObjectTemplate.collision.stickToStaticObjects 0\n");
    EXPECT_TRUE(hit(noStatic, thing(0), math::Vec3(0, 1, 0))) << "no object";
    EXPECT_FALSE(hit(noStatic, nullptr, math::Vec3(0, 1, 0))) << "the terrain still";
    game::GenericProjectile* noTerrain = grenade("ObjectTemplate.collision.stickToTerrain 0\n");
    EXPECT_TRUE(hit(noTerrain, nullptr, math::Vec3(0, 1, 0)));
    game::GenericProjectile* noVehicles = grenade("ObjectTemplate.collision.stickToVehicles 0\n");
    EXPECT_TRUE(hit(noVehicles, thing(world::kClassIdPlayerControlTemplate, true), math::Vec3(0, 1, 0)));
    // The terrain holds again although the grenade before had it switched off, as the component
    // was created anew.
    EXPECT_FALSE(hit(noVehicles, nullptr, math::Vec3(0, 1, 0)));
    // Set last because it stays in force for the rest of the test. The false answer below looks
    // like that of a stick, so the pending flag has to tell them apart.
    rules.hitAnswer = false;
    game::GenericProjectile* refused = grenade();
    EXPECT_FALSE(hit(refused, nullptr, math::Vec3(0, 1, 0)));
    EXPECT_FALSE(stickyOf(refused)->isStickPending()) << "the rules did not handle the hit";
}


// The client side of a stick: a world whose objects the network manager
// knows by id, as the server's events name them.
class ReceivedStickTest : public StickyCollisionRuntimeTest {
protected:
    void SetUp() override
    {
        StickyCollisionRuntimeTest::SetUp();
        // Executing an event looks up its ids through this global, so it must be set before the
        // tests register objects or execute events.
        game::g_networkManager = &manager;
    }
    void TearDown() override
    {
        // The manager lets go of its objects before the base fixture takes them down, so it is not
        // left holding ids of objects that are gone.
        manager.clear();
        game::g_networkManager = nullptr;
        StickyCollisionRuntimeTest::TearDown();
    }
    // The event as it arrives: written, then read back past its type id.
    static bool receive(game::StickyProjectileEvent& sent, game::StickyProjectileEvent& received,
                        std::uint32_t cutBits = 0)
    {
        net::BitStream stream(256);
        if (!sent.write(stream))
            return false;
        // Dropping bits from the end makes the stream run out while the event is still being read.
        stream.setLength(stream.getLength() - cutBits);
        stream.setMode(net::BitStream::kModeRead);
        // The event's own read starts after the type id, so the id that write() put in front is
        // skipped here.
        stream.skipBits(static_cast<std::uint32_t>(game::NetworkEventRegistry::instance().getTypeIdBits()));
        return received.read(stream);
    }
    // Sets just the translation row; the rotation rows stay as the default matrix has them.
    static math::Mat4 placed(const math::Vec3& where)
    {
        math::Mat4 m;
        m.setRow(3, where);
        return m;
    }
    game::NetworkManager manager;
};

TEST_F(ReceivedStickTest, TheClientCopySticksToTheNamedPartOrToTheWorld)
{
    // The carrier (id 701) with two rotational parts; the client's copy of
    // the projectile (id 700) still flying.
    world::IObject* carrier = thing(world::kClassIdPlayerControlTemplate);
    auto* turretTemplate = new worldtest::TestTemplate("turret", 38013);
    objectTemplates.push_back(turretTemplate);
    world::IObject* parts[2];
    for (world::IObject*& part : parts) {
        part = new worldtest::CountingObject(turretTemplate);
        made.emplace_back(part->getHandle());
        carrier->addChild(part);
    }
    // The second part is raised by 2 so that its place differs from that of the carrier and of the
    // first part.
    parts[1]->setPosition(math::Vec3(0.0f, 2.0f, 0.0f));
    game::GenericProjectile* projectile = grenade();
    ASSERT_EQ(manager.registerObject(projectile, 700), 700);
    ASSERT_EQ(manager.registerObject(carrier, 701), 701);
    // The index counts through the carrier's tree: the carrier is 0, the first part 1 and the
    // second part 2.
    EXPECT_EQ(game::stuckPartIndex(carrier, parts[1]), 2) << "the carrier itself is 0";
    EXPECT_EQ(game::stuckPartIndex(carrier, carrier), 0);

    // Names the carrier by id and the part by its index 2. The offset of 0.25 is relative to that
    // part, so the projectile should end up at 2 + 0.25 = 2.25; measured from the carrier it would
    // be 0.25.
    auto* sent = new game::StickyProjectileEvent(700, 701, 2, 0, 255, placed(math::Vec3(0.0f, 0.25f, 0.0f)));
    auto* received = new game::StickyProjectileEvent();
    ASSERT_TRUE(receive(*sent, *received));
    EXPECT_TRUE(received->execute());
    EXPECT_EQ(projectile->getParent(), parts[1]);
    EXPECT_EQ(projectile->getStuckToObject(), parts[1]);
    EXPECT_NEAR(projectile->getAbsolutePosition().y, 2.25f, 1e-5f) << "relative to the part";
    EXPECT_TRUE(stickyOf(projectile)->isPhysicsFrozen());
    sent->release();
    received->release();

    // Without a carrier the transformation is the world one.
    game::GenericProjectile* loose = grenade();
    ASSERT_EQ(manager.registerObject(loose, 702), 702);
    // Carrier id 0 stands for no carrier, so the position is taken as it is and the projectile
    // gets no parent.
    sent = new game::StickyProjectileEvent(702, 0, 0, 0, 3, placed(math::Vec3(5.0f, 6.0f, 7.0f)));
    received = new game::StickyProjectileEvent();
    ASSERT_TRUE(receive(*sent, *received));
    EXPECT_TRUE(received->execute());
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_NEAR((loose->getAbsolutePosition() - math::Vec3(5.0f, 6.0f, 7.0f)).length(), 0.0f, 1e-5f);
    EXPECT_TRUE(stickyOf(loose)->isPhysicsFrozen());
    sent->release();
    received->release();
}

TEST_F(ReceivedStickTest, WhatTheClientCannotPlaceChangesNothing)
{
    world::IObject* carrier = thing(world::kClassIdPlayerControlTemplate);
    game::GenericProjectile* projectile = grenade();
    world::IObject* other = thing(0);
    // Ids 699 and 650, used below, are left unregistered on purpose, while 703 is known but
    // belongs to an object that is no projectile.
    ASSERT_EQ(manager.registerObject(projectile, 700), 700);
    ASSERT_EQ(manager.registerObject(carrier, 701), 701);
    ASSERT_EQ(manager.registerObject(other, 703), 703);
    const struct {
        const char* what;
        int projectile, carrier, index;
    } cases[] = {
        {"unknown projectile", 699, 701, 0},
        {"an object that is no projectile", 703, 0, 0},
        {"unknown carrier", 700, 650, 0},
        {"an index naming no part", 700, 701, 5},
        {"the projectile as its own carrier", 700, 700, 0},
    };
    for (const auto& c : cases) {
        // The event is executed without going over the wire, because the lookup of its objects is
        // in question here and not the reading. One projectile serves all the cases, so each must
        // leave it in flight at height 2 for the next.
        auto* event = new game::StickyProjectileEvent(c.projectile, c.carrier, c.index, 0, 255,
                                                      placed(math::Vec3(9.0f, 9.0f, 9.0f)));
        // Execution answers true even when nothing could be placed, so the unchanged projectile is
        // the real check.
        EXPECT_TRUE(event->execute()) << c.what;
        EXPECT_EQ(projectile->getParent(), nullptr) << c.what;
        EXPECT_NEAR(projectile->getAbsolutePosition().y, 2.0f, 1e-6f) << c.what;
        EXPECT_FALSE(stickyOf(projectile)->isPhysicsFrozen()) << c.what;
        event->release();
    }
}

TEST_F(ReceivedStickTest, TheReaderRefusesBadIdsAndTransformsAndKeepsItsFields)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each matrix spoils a single row and keeps the others valid. The huge row is finite itself,
    // but its squared length of 1e40 is past the range of a float.
    math::Mat4 nanRow, infPosition, flat, huge, far;
    nanRow.setRow(0, math::Vec3(nan, 0.0f, 0.0f));
    infPosition.setRow(3, math::Vec3(0.0f, inf, 0.0f));
    flat.setRow(2, math::Vec3());
    huge.setRow(1, math::Vec3(0.0f, 1.0e20f, 0.0f));
    far.setRow(3, math::Vec3(0.0f, 0.0f, -2.0e7f));
    const struct {
        const char* what;
        int projectile, carrier;
        math::Mat4 transform;
        std::uint32_t cut;
    } cases[] = {
        {"projectile id 0", 0, 701, math::Mat4(), 0},
        {"a row that is not a number", 700, 0, nanRow, 0},
        {"an infinite position", 700, 701, infPosition, 0},
        {"a rotation row of no length", 700, 0, flat, 0},
        {"a rotation row of a huge scale", 700, 701, huge, 0},
        {"a position beyond any world", 700, 0, far, 0},
        {"cut short", 700, 701, math::Mat4(), 8},
    };
    for (const auto& c : cases) {
        auto* sent = new game::StickyProjectileEvent(c.projectile, c.carrier, 1, 2, 3, c.transform);
        // The receiving event starts with a different value in each field, so a refused read that
        // had already stored part of its data would show up in the checks below.
        auto* received = new game::StickyProjectileEvent(11, 12, 13, 14, 15, placed(math::Vec3(1.0f, 2.0f, 3.0f)));
        EXPECT_FALSE(receive(*sent, *received, c.cut)) << c.what;
        EXPECT_EQ(received->projectileId, 11) << c.what;
        EXPECT_EQ(received->carrierId, 12) << c.what;
        EXPECT_EQ(received->indexInTree, 13) << c.what;
        EXPECT_EQ(received->ownerIndex, 15) << c.what;
        EXPECT_EQ(received->transform.getRow(3).y, 2.0f) << c.what;
        sent->release();
        received->release();
    }
}

} // namespace
} // namespace projectiletest
