// What the AI library hears of shots and hits through the game's collision
// handler: a real firearm launching real projectiles, which detonate on a
// soldier, an auto controller's vehicle or nothing; the mines among them;
// and the vehicle weapon hit with each of its pieces missing; a projectile
// that passes near a soldier, told as a passing shot of its shooter.

#include "AI/AIInterface/AICollisionForwarder.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "Game/Objects/Weapons/AICollisionNotice.h"
#include "Game/Objects/Weapons/FireArmTestSupport.h"
#include "RecordingCollisionInterfaces.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/NeutralControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ai::test::CollisionReport;

// An AI counterpart: the extension the AI side keeps on a world object.
class AICounterpart final : public core::RefCounted<core::IRefCounted> {
public:
    // Answers its own interface id only and hands out itself without adding a reference. Any other
    // id gets null, so the object passes for nothing but the counterpart extension.
    void* queryInterface(int id) override { return id == world::kExtAICounterpart ? this : nullptr; }
};

// Differs from NeutralPlayer in one answer, isAutoController. Used as the occupant of the turret,
// whose hits must be told as shots without a victim and without the library being asked first.
class AutoControllerPlayer final : public worldtest::NeutralPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool isAutoController() override { return true; }
};

// Reads back what giveAI stored, or null when the extension was never set or was cleared. The
// tests compare this pointer with the ones in the reports or pass it on; they do not call through
// it.
ai::IAIObject* aiOf(world::IObject* object)
{
    return static_cast<ai::IAIObject*>(object->getExtension(world::kExtAICounterpart, world::kExtAICounterpart));
}

class AICollisionReportTest : public firearmtest::FireArmFixture {
protected:
    // The order matters. The caches are emptied first so that nothing from an earlier test is
    // found, and both recorders must exist before the forwarder is built, because building it is
    // what fills the caches.
    void SetUp() override
    {
        FireArmFixture::SetUp();
        ai::AIInterfaceCache::clear();
        handler = std::make_unique<ai::test::RecordingCollisionHandler>(core::g_classManager);
        mines = std::make_unique<ai::test::RecordingMineManager>(core::g_classManager);
        // Its name refreshes the caches, which then hold the library's two.
        forwarder = std::make_unique<ai::AICollisionForwarder>();
        // The bullet has to exist before the rifle names it as its projectile. SingleFireComp is
        // the fire component that fireOne later asks the weapon for. The bullet gets no detonation
        // component here; the mine test adds one itself.
        run("ObjectTemplate.create GenericProjectile bullet\n"
            "ObjectTemplate.timeToLive CRD_NONE/10/0/0\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate bullet\n"
            "ObjectTemplate.velocity 800\n"
            "ObjectTemplate.createComponent SingleFireComp\n");
        weapon = makeWeapon(false);
        weapon->attach(&shooter, nullptr);
        weapon->select();
        // The counterpart goes on the weapon's root object, and this pointer is what the reports
        // are expected to name as the shooter.
        shooterAI = giveAI(world::getRoot(weapon));
    }
    // Undoes SetUp backwards: the forwarder goes before the two recorders it reports to, and the
    // caches are cleared once those are gone. The templates are released last, after the base
    // class has torn down, because the objects handed to it in made were built from them.
    void TearDown() override
    {
        weapon->detach(&shooter, nullptr);
        forwarder.reset();
        mines.reset();
        handler.reset();
        ai::AIInterfaceCache::clear();
        FireArmFixture::TearDown();
        for (worldtest::TestTemplate* t : templatesMade)
            t->release();
    }

    // The new counterpart starts with a reference of its own, which is dropped once the object
    // holds the extension. From then on the object keeps it alive, so the returned pointer is good
    // only until the extension is replaced or cleared.
    ai::IAIObject* giveAI(world::IObject* object)
    {
        auto* counterpart = new AICounterpart();
        object->setExtension(world::kExtAICounterpart, counterpart);
        counterpart->release();
        return aiOf(object);
    }

    // A controllable object of a template of the class, occupied by the
    // player (none for null), with an AI counterpart when withAI.
    worldtest::NeutralControlObject* controlled(const std::string& name, int templateClass, world::IPlayer* occupant,
                                                bool withAI = true)
    {
        // Neither name nor class is decoration: the vehicle tests rely on the name to find an AI
        // weapon template and on the class to decide whether the vehicle counts as having a
        // template. Names may repeat, as with the three objects called tank.
        auto* t = new worldtest::TestTemplate(name, templateClass);
        templatesMade.push_back(t);
        auto* object = new worldtest::NeutralControlObject(t);
        object->occupant = occupant;
        if (withAI)
            giveAI(object);
        made.push_back(object);
        return object;
    }

    // One press of the trigger, a second after the last: the projectile it
    // launched.
    world::IObject* fireOne()
    {
        // Thirty steps make up the second between shots, so the weapon is ready again and the
        // press below launches a new projectile. The steps run before the press, so the returned
        // projectile has not been stepped by this helper.
        for (int i = 0; i < 30; ++i)
            step(weapon);
        shooter.currentInput = io::PIFire;
        weapon->handleAction(game::ECEPressed, &shooter);
        auto* fire = static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
        EXPECT_EQ(fire->getShotObjectCount(), 1);
        // EXPECT does not stop the helper, so the count is checked again before index 0 is read.
        // With no shot the result is null, which callers catch with ASSERT_NE.
        world::IObject* projectile = fire->getShotObjectCount() > 0 ? fire->getShotObject(0) : nullptr;
        // lastFired starts as null, so on the first call this only demands that there is a
        // projectile. On later calls it also fails if the component still shows the previous shot.
        EXPECT_NE(projectile, lastFired) << "a new shot";
        lastFired = projectile;
        shooter.currentInput = io::PIFire;
        weapon->handleAction(game::ECEReleased, &shooter);
        return projectile;
    }

    // The projectile detonates on the object (null: on nothing); the
    // reports the detonation gave.
    std::vector<CollisionReport> detonateOn(world::IObject* projectile, world::IObject* hit)
    {
        // Drops the launch report, and whatever came before it, so that index 0 of the result is
        // the first report of the detonation.
        handler->reports.clear();
        auto* generic = game::asGenericProjectile(projectile);
        // The hit must be recorded before detonate, which takes no target itself. The 5 comes back
        // as valueA of the playerHit report, where the soldier test expects 5.0.
        generic->setDetonation(5, math::Vec3(1.0f, 0.0f, 1.0f), core::getTick(), hit);
        generic->detonate(true);
        // Returned as a copy, so a test can clear the recorder or fire again and still read these
        // reports.
        return handler->reports;
    }

    static int idOf(world::IObject* object) { return static_cast<int>(object->getObjectId()); }

    // Declared in this order so that plain member destruction, which runs backwards, also removes
    // the forwarder before the recorders.
    std::unique_ptr<ai::test::RecordingCollisionHandler> handler;
    std::unique_ptr<ai::test::RecordingMineManager> mines;
    std::unique_ptr<ai::AICollisionForwarder> forwarder;
    firearmtest::FireArmPlayer shooter{"shooter", 3, 1};
    game::GenericFireArm* weapon = nullptr;
    ai::IAIObject* shooterAI = nullptr;
    // Kept for comparison only and never followed, since the projectile may have ended its flight
    // by the next shot.
    world::IObject* lastFired = nullptr;
    // Holds the creation reference of each template made by controlled; TearDown gives it back.
    std::vector<worldtest::TestTemplate*> templatesMade;
};

TEST_F(AICollisionReportTest, AShotThatHitsNothingIsReportedWithoutAVictim)
{
    world::IObject* bullet = fireOne();
    ASSERT_NE(bullet, nullptr);
    // The launch.
    ASSERT_EQ(handler->reports.size(), 1u);
    EXPECT_EQ(handler->reports[0].entry, "shotAt");
    // A playerId of -1 means that the shot names no victim. At launch none can be known yet.
    EXPECT_EQ(handler->reports[0].playerId, -1);
    EXPECT_EQ(handler->reports[0].projectileId, idOf(bullet));
    EXPECT_EQ(handler->reports[0].first, shooterAI);

    const std::vector<CollisionReport> reports = detonateOn(bullet, nullptr);
    // Only the first report is pinned down; further ones are allowed as long as none is a
    // playerHit.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].entry, "shotAt");
    EXPECT_EQ(reports[0].playerId, -1);
    for (const CollisionReport& report : reports)
        EXPECT_NE(report.entry, "playerHit") << "nothing was hit";
    EXPECT_TRUE(mines->added.empty()) << "a bullet is no mine";

    // A flight that ends without a detonation is told as well.
    world::IObject* second = fireOne();
    ASSERT_NE(second, nullptr);
    handler->reports.clear();
    // No setDetonation and no detonate here: ending the flight alone must give exactly one shotAt,
    // again with -1.
    game::asProjectile(second)->endFlight(false);
    ASSERT_EQ(handler->reports.size(), 1u);
    EXPECT_EQ(handler->reports[0].entry, "shotAt");
    EXPECT_EQ(handler->reports[0].playerId, -1);
    EXPECT_EQ(handler->reports[0].projectileId, idOf(second));
}

TEST_F(AICollisionReportTest, AHitOnASoldierNamesItsPlayerAndBothAIObjects)
{
    worldtest::NeutralPlayer soldierPlayer("victim", 7, 2);
    worldtest::NeutralControlObject* soldier = controlled("trooper", world::kClassIdSoldierTemplate, &soldierPlayer);
    world::IObject* bullet = fireOne();
    ASSERT_NE(bullet, nullptr);
    const std::vector<CollisionReport> reports = detonateOn(bullet, soldier);
    // The first three reports are checked in order, because the library's answer to playerHit
    // decides whether botHit follows and whether the shot carries the victim's number 7 or -1.
    // Later reports are left open.
    ASSERT_GE(reports.size(), 3u);
    // The library accepts the hit for the victim's player ...
    EXPECT_EQ(reports[0].entry, "playerHit");
    EXPECT_EQ(reports[0].playerId, 7);
    EXPECT_EQ(reports[0].projectileId, idOf(bullet));
    EXPECT_EQ(reports[0].first, shooterAI);
    EXPECT_EQ(reports[0].second, aiOf(soldier));
    EXPECT_EQ(reports[0].valueA, 5.0f) << "the material hit";
    // ... then takes the hit record ...
    EXPECT_EQ(reports[1].entry, "botHit");
    EXPECT_EQ(reports[1].playerId, 7);
    EXPECT_EQ(reports[1].first, shooterAI);
    EXPECT_EQ(reports[1].second, aiOf(soldier));
    // ... and the shot names the victim.
    EXPECT_EQ(reports[2].entry, "shotAt");
    EXPECT_EQ(reports[2].playerId, 7);
    EXPECT_EQ(reports[2].first, shooterAI);
}

TEST_F(AICollisionReportTest, AVictimTheLibraryRefusesOrAnAutoControllerLeavesTheShotWithoutAVictim)
{
    AutoControllerPlayer turretPlayer("turret", 256, 2);
    worldtest::NeutralPlayer soldierPlayer("victim", 7, 2);
    worldtest::NeutralControlObject* turret = controlled("turret", world::kClassIdPlayerControlTemplate, &turretPlayer);
    worldtest::NeutralControlObject* soldier = controlled("trooper", world::kClassIdSoldierTemplate, &soldierPlayer);
    worldtest::NeutralControlObject* empty = controlled("jeep", world::kClassIdPlayerControlTemplate, nullptr);
    struct Case {
        const char* what;
        world::IObject* target;
        bool takesHits;
        bool asksLibrary;
    };
    // The first two rows leave takesHits true, so a missing botHit there comes from the target
    // itself and not from a refusal. In the last row the soldier would count as a victim, and only
    // the library's answer prevents it.
    const Case cases[] = {
        {"an auto controller", turret, true, false},
        {"an empty vehicle", empty, true, false},
        {"a soldier the library refuses", soldier, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        handler->takesHits = c.takesHits;
        world::IObject* bullet = fireOne();
        ASSERT_NE(bullet, nullptr);
        const std::vector<CollisionReport> reports = detonateOn(bullet, c.target);
        ASSERT_FALSE(reports.empty());
        // Index of the shotAt report. It stays 0 when the library is not asked; for the refused
        // soldier playerHit sits at 0 and the shot moves to 1.
        std::size_t next = 0;
        if (c.asksLibrary) {
            EXPECT_EQ(reports[next].entry, "playerHit");
            ++next;
        }
        ASSERT_LT(next, reports.size());
        EXPECT_EQ(reports[next].entry, "shotAt");
        EXPECT_EQ(reports[next].playerId, -1);
        EXPECT_EQ(reports[next].first, shooterAI);
        for (const CollisionReport& report : reports)
            EXPECT_NE(report.entry, "botHit");
    }
}

TEST_F(AICollisionReportTest, AShooterWithoutAnAIObjectReportsNoShot)
{
    // Cleared before the first shot so that the launch is covered as well as the detonation.
    // shooterAI still holds the old address and must not be used for the rest of the test.
    weapon->setExtension(world::kExtAICounterpart, nullptr);
    ASSERT_EQ(aiOf(weapon), nullptr);
    worldtest::NeutralPlayer soldierPlayer("victim", 7, 2);
    worldtest::NeutralControlObject* soldier = controlled("trooper", world::kClassIdSoldierTemplate, &soldierPlayer);
    world::IObject* bullet = fireOne();
    EXPECT_TRUE(handler->reports.empty());
    const std::vector<CollisionReport> reports = detonateOn(bullet, soldier);
    // The victim's bot still hears of the hit; no shot is reported.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].entry, "playerHit");
    EXPECT_EQ(reports[0].first, nullptr);
    EXPECT_EQ(reports[1].entry, "botHit");
}

TEST_F(AICollisionReportTest, AMineInFlightIsToldToTheMineManagerByItsKind)
{
    struct Case {
        const char* component;
        const char* trigger;
        int kind;  // -1: not reported
        float size;
    };
    // The trigger type picks kind and size, but the component has a say too: MTYPersonnel gives
    // kind 0 with size 7.5 under DefaultDetonationComp and no report at all under
    // ReplenishDetonationComp.
    const Case cases[] = {
        {"DefaultDetonationComp", "MTYVehicle", 1, 9.0f},
        {"DefaultDetonationComp", "MTYPersonnel", 0, 7.5f},
        {"DefaultDetonationComp", "MTYPco", 0, 7.5f},
        {"DefaultDetonationComp", "MTYNone", -1, 0.0f},
        {"ReplenishDetonationComp", "MTYVehicle", 1, 9.0f},
        {"ReplenishDetonationComp", "MTYPersonnel", -1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.trigger);
        // Every case rewrites the one bullet template, so this has to run before fireOne for the
        // projectile to be launched with the component and trigger of its own case.
        run(std::string("ObjectTemplate.activeSafe GenericProjectile bullet\nObjectTemplate.createComponent ") +
            c.component + "\nObjectTemplate.detonation.triggerType " + c.trigger + "\n");
        mines->added.clear();
        world::IObject* mine = fireOne();
        ASSERT_NE(mine, nullptr);
        if (c.kind < 0) {
            EXPECT_TRUE(mines->added.empty());
        } else {
            ASSERT_EQ(mines->added.size(), 1u);
            EXPECT_EQ(mines->added[0].kind, c.kind);
            EXPECT_EQ(mines->added[0].id, idOf(mine));
            EXPECT_EQ(mines->added[0].size, c.size);
            // Exact comparison works because nothing steps the world between the launch and this
            // line, so the mine is still where it was reported.
            EXPECT_EQ(mines->added[0].position, mine->getAbsoluteTransformation().getTranslation());
        }
        // A mine that went off is not told again.
        detonateOn(mine, nullptr);
        // The list is not cleared after the launch, so the count must stand still: 1 for a
        // reported kind, 0 for the others.
        EXPECT_EQ(mines->added.size(), c.kind < 0 ? 0u : 1u);
    }
}

TEST_F(AICollisionReportTest, AVehicleWeaponHitNeedsItsPlayerVehicleTemplateWeaponTemplateAndBothAIObjects)
{
    auto weaponTemplates = std::make_unique<ai::WeaponTemplateManager>();
    // Created as Tank while the vehicles' template is called tank, so the match must not depend on
    // case. Nothing is created for truck, which makes that vehicle the one without a weapon
    // template.
    weaponTemplates->createTemplate("Tank");
    worldtest::NeutralPlayer gunner("gunner", 5, 1);
    worldtest::NeutralControlObject* tank = controlled("tank", world::kClassIdSimpleObjectTemplate, &gunner);
    worldtest::NeutralControlObject* noTemplate = controlled("tank", world::kClassIdPlayerControlTemplate, &gunner);
    worldtest::NeutralControlObject* noWeaponTemplate = controlled("truck", world::kClassIdSimpleObjectTemplate, &gunner);
    worldtest::NeutralControlObject* noAI = controlled("tank", world::kClassIdSimpleObjectTemplate, &gunner, false);
    worldtest::NeutralControlObject* target = controlled("bunker", world::kClassIdSimpleObjectTemplate, nullptr);
    worldtest::NeutralControlObject* plainTarget =
        controlled("crate", world::kClassIdSimpleObjectTemplate, nullptr, false);

    struct Case {
        const char* what;
        world::IPlayer* player;
        world::IObject* vehicle;
        world::IObject* target;
        bool reported;
    };
    // Each row after the first takes away a single piece and keeps the rest, so a silent result
    // can be pinned on that piece. A new condition in the forwarder needs a row of the same kind.
    const Case cases[] = {
        {"every piece", &gunner, tank, target, true},
        {"no player", nullptr, tank, target, false},
        {"no vehicle template", &gunner, noTemplate, target, false},
        {"no AI weapon template of the vehicle's name", &gunner, noWeaponTemplate, target, false},
        {"no AI object of the vehicle", &gunner, noAI, target, false},
        {"no AI object of the target", &gunner, tank, plainTarget, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vehicle is reached through the player, not through the hit, so it is set for each
        // case. In the row without a player it is set as well, but hit.player is null and nothing
        // leads to it.
        gunner.vehicle = c.vehicle;
        ai::VehicleWeaponHit hit;
        hit.player = c.player;
        hit.weaponIndex = 2;
        hit.target = c.target;
        hit.damage = 40.0f;
        // Both entry points must follow the same conditions and give the same contact report, so
        // each case goes through the two in turn with a cleared recorder.
        for (int entry = 0; entry < 2; ++entry) {
            handler->reports.clear();
            if (entry == 0)
                forwarder->reportVehicleWeaponHit(hit);
            else
                forwarder->reportVehicleWeaponHitSecondary(hit);
            if (!c.reported) {
                EXPECT_TRUE(handler->reports.empty());
                continue;
            }
            ASSERT_EQ(handler->reports.size(), 1u);
            EXPECT_EQ(handler->reports[0].entry, "contact");
            EXPECT_EQ(handler->reports[0].playerId, 5);
            EXPECT_EQ(handler->reports[0].valueA, 2.0f) << "the weapon's index";
            EXPECT_EQ(handler->reports[0].valueB, 40.0f);
            EXPECT_EQ(handler->reports[0].second, aiOf(c.target));
        }
    }
    gunner.vehicle = nullptr;
    // Destroying the manager leaves the forwarder with no weapon templates to search. Player,
    // vehicle and target are the ones from the reported row, so the silence can only come from the
    // missing manager.
    weaponTemplates.reset();
    handler->reports.clear();
    gunner.vehicle = tank;
    ai::VehicleWeaponHit hit;
    hit.player = &gunner;
    hit.target = target;
    forwarder->reportVehicleWeaponHit(hit);
    EXPECT_TRUE(handler->reports.empty()) << "no AI weapon templates at all";
    gunner.vehicle = nullptr;
}

TEST_F(AICollisionReportTest, TheOtherReportsPassTheirAIObjectsOn)
{
    worldtest::NeutralPlayer soldierPlayer("victim", 7, 2);
    worldtest::NeutralControlObject* soldier = controlled("trooper", world::kClassIdSoldierTemplate, &soldierPlayer);
    worldtest::NeutralControlObject* crate = controlled("crate", world::kClassIdSimpleObjectTemplate, nullptr, false);
    world::IObject* bullet = fireOne();
    ASSERT_NE(bullet, nullptr);

    // Removes the launch report. The ten calls below come in pairs, the first complete and the
    // second lacking one AI object, so exactly five reports may remain, in call order.
    handler->reports.clear();
    forwarder->reportProjectileContact(soldier, bullet);
    forwarder->reportProjectileContact(crate, bullet);
    forwarder->reportObjectContact(soldier, world::getRoot(weapon));
    forwarder->reportObjectContact(soldier, crate);
    forwarder->reportPlayerHit(7, 0.0f, soldier, world::getRoot(weapon));
    forwarder->reportPlayerHit(7, 0.0f, soldier, crate);
    // The victim is given by object id alone, so the forwarder has to find the soldier from it to
    // arrive at player 7. The shooter comes from the bullet. The crate's id leads to an object
    // without an AI counterpart and gives nothing.
    forwarder->reportExplosion(idOf(soldier), bullet, 1.5f, 2.5f);
    forwarder->reportExplosion(idOf(crate), bullet, 1.5f, 2.5f);
    forwarder->reportThreeValues(shooterAI, math::Vec3(), nullptr);
    forwarder->reportThreeValues(nullptr, math::Vec3(), nullptr);

    const std::vector<CollisionReport>& r = handler->reports;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].entry, "impact");
    EXPECT_EQ(r[0].first, aiOf(soldier));
    EXPECT_EQ(r[0].projectileId, idOf(bullet));
    EXPECT_EQ(r[1].entry, "touched");
    EXPECT_EQ(r[1].first, aiOf(soldier));
    EXPECT_EQ(r[1].second, shooterAI);
    EXPECT_EQ(r[2].entry, "botHit");
    EXPECT_EQ(r[2].playerId, 7);
    // The hitting object is the last argument of reportPlayerHit but comes first in the report;
    // likewise the bullet's shooter comes first in botTouched.
    EXPECT_EQ(r[2].first, shooterAI);
    EXPECT_EQ(r[3].entry, "botTouched");
    EXPECT_EQ(r[3].playerId, 7);
    EXPECT_EQ(r[3].first, shooterAI);
    EXPECT_EQ(r[3].valueA, 1.5f);
    EXPECT_EQ(r[3].valueB, 2.5f);
    EXPECT_EQ(r[4].entry, "passed");
    EXPECT_EQ(r[4].first, shooterAI);
}

// A soldier's near miss: the shooter's passing shot at the point where the
// projectile came within reach; nothing for a point that is no number, a
// launcher without an AI object or an object that is no projectile.
TEST_F(AICollisionReportTest, AProjectileNearASoldierIsToldAsAPassingShotOfItsShooter)
{
    world::IObject* bullet = fireOne();
    ASSERT_NE(bullet, nullptr);
    handler->reports.clear();
    game::reportProjectilePassedToAI(bullet, math::Vec3(4.0f, 1.5f, -6.0f));
    ASSERT_EQ(handler->reports.size(), 1u);
    EXPECT_EQ(handler->reports[0].entry, "passed");
    EXPECT_EQ(handler->reports[0].first, shooterAI);
    // valueA and valueB carry the point's x and z, here 4 and -6. The height of 1.5 is not
    // checked.
    EXPECT_EQ(handler->reports[0].valueA, 4.0f);
    EXPECT_EQ(handler->reports[0].valueB, -6.0f);

    handler->reports.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough to drop the report; y and z are ordinary numbers here.
    game::reportProjectilePassedToAI(bullet, math::Vec3(nan, 1.5f, 0.0f));
    game::reportProjectilePassedToAI(nullptr, math::Vec3(4.0f, 1.5f, -6.0f));
    // The crate gets an AI counterpart on purpose, so it is turned away for being no projectile
    // and not for lacking an AI object.
    worldtest::NeutralControlObject* crate = controlled("crate", world::kClassIdSimpleObjectTemplate, nullptr);
    game::reportProjectilePassedToAI(crate, math::Vec3(4.0f, 1.5f, -6.0f));
    // Has to come after the other calls: without the shooter's counterpart they would be silent
    // for this reason and would no longer test their own.
    weapon->setExtension(world::kExtAICounterpart, nullptr);
    game::reportProjectilePassedToAI(bullet, math::Vec3(4.0f, 1.5f, -6.0f));
    EXPECT_TRUE(handler->reports.empty());
}

} // namespace
