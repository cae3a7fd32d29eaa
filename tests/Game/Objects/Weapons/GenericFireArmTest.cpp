// The firearm object: interfaces, component links, select and deselect,
// heat, the busy and selection tests, the idle timer, kept projectiles,
// recorded states and the holder side.

#include "FireArmTestSupport.h"

#include "Core/Vars.h"
#include "Game/Objects/Game/IKitItem.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/ObjectFlags.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace firearmtest {
namespace {

class GenericFireArmTest : public FireArmFixture {};

TEST_F(GenericFireArmTest, TemplateBuildsAFireArmThatLinksItsComponentsInOrder)
{
    game::GenericFireArm* weapon = makeWeapon(false);
    world::IObject* object = weapon;
    EXPECT_EQ(game::asFireArm(object), static_cast<game::IFireArm*>(weapon));
    EXPECT_NE(world::asItem(object), nullptr);
    EXPECT_NE(object->queryInterface(game::kIdKitItem), nullptr);
    EXPECT_NE(object->queryInterface(game::kIdAnimatedObject), nullptr);
    EXPECT_EQ(object->getFlags() & (world::OFHasUpdate | 0x2u), world::OFHasUpdate | 0x2u);

    // Without components every query answers its default and nothing fails.
    EXPECT_EQ(weapon->getPrimaryFireInput(), 64);
    EXPECT_EQ(weapon->getAltFireInput(), 64);
    EXPECT_EQ(weapon->getMagazineRounds(0), -1);
    EXPECT_EQ(weapon->getZoomFactor(), 1.0f);
    weapon->select();
    step(weapon);
    EXPECT_TRUE(weapon->isReady());
    weapon->deselect();
    EXPECT_FALSE(weapon->isSelected());

    // The weapon returned here is not used. The one checked is assembled by hand below, so that
    // the order of attaching is known.
    makeWeapon(true);
    world::IObject* linked = rifle->createObject();
    // Attached in the reverse of the order expected in the log, so the result shows the weapon's
    // own linking order and not the order of attaching.
    attachPart(linked, game::kIdRecoilComp, new RecoilStandIn("recoil", log));
    attachPart(linked, game::kIdTargetComp, new TargetStandIn("target", log));
    attachPart(linked, game::kIdSoundComp, new SoundStandIn("sound", log));
    attachPart(linked, game::kIdAmmoComp, new AmmoStandIn("ammo", log));
    attachPart(linked, game::kIdFireComp, new FireStandIn("fire", log));
    linked->initialize();
    made.push_back(linked);
    EXPECT_EQ(log, (CallLog{"fire.init", "ammo.init", "sound.init", "target.init", "recoil.init"}));
}

TEST_F(GenericFireArmTest, SelectAndDeselectDriveTheComponentsInTheirOrderOnce)
{
    game::GenericFireArm* weapon = makeWeapon();
    // Start from the put-away flags, 0x1 set and updating off, so that the check after select
    // proves it changes both.
    weapon->updateFlags(0x1u, world::OFHasUpdate);
    weapon->select();
    // The repeated call must leave no second set of entries in the log.
    weapon->select();
    EXPECT_EQ(log, (CallLog{"ammo.activate", "target.activate", "fire.activate", "sound.activate", "zoom.activate",
                            "animation.activate"}));
    EXPECT_EQ(weapon->getFlags() & (world::OFHasUpdate | 0x1u), world::OFHasUpdate);

    log.clear();
    // A raised zoom level gives deselect something to undo: the log must show level 0 before the
    // zoom component is deactivated.
    parts.zoom->level = 2;
    weapon->deselect();
    weapon->deselect();
    // This is not activation run backwards: zoom goes after ammo, though it was activated after
    // sound, and recoil appears only on this side.
    EXPECT_EQ(log, (CallLog{"animation.deactivate", "sound.deactivate", "target.deactivate", "fire.deactivate",
                            "ammo.deactivate", "zoom.level 0", "zoom.deactivate", "recoil.deactivate", "reset 0"}));
    // A weapon without a parent counts as put away.
    EXPECT_TRUE(weapon->getFlags() & 0x1u);
}

TEST_F(GenericFireArmTest, HeatOverheatsToThePenaltyUnlessItIsInherited)
{
    rifle->setHeatAddWhenFire(0.6f);
    rifle->setOverheatPenalty(3.0f);
    game::GenericFireArm* weapon = makeWeapon();
    // 0.5 + 0.6 = 1.1 overheats the weapon. The penalty replaces the sum, so the heat reads 3.0
    // and not 4.1.
    weapon->setHeat(0.5f);
    weapon->addFiringHeat();
    EXPECT_FLOAT_EQ(weapon->getHeat(), 3.0f);
    EXPECT_TRUE(weapon->isOverheated());
    EXPECT_FALSE(weapon->isReady());
    EXPECT_EQ(log, (CallLog{"sound.alternative off"}));

    // With inherited heat the same 1.1 brings no penalty, which the last check of this block
    // confirms.
    rifle->setInheritHeatFromPrimary(true);
    weapon->setHeat(0.5f);
    weapon->addFiringHeat();
    // Read back through the carrier's primary weapon it is 0 (no carrier),
    // but the weapon's own heat stays where firing left it.
    EXPECT_EQ(weapon->getHeat(), 0.0f);
    // The switch is consulted when heat is read, so turning it off uncovers the weapon's own value
    // without another shot.
    rifle->setInheritHeatFromPrimary(false);
    EXPECT_FLOAT_EQ(weapon->getHeat(), 1.1f);

    // The multiplier scales what a shot adds: from zero, 0.6 * 0.5 = 0.3.
    weapon->setHeatMultiplier(0.5f);
    weapon->setHeat(0.0f);
    weapon->addFiringHeat();
    EXPECT_FLOAT_EQ(weapon->getHeat(), 0.3f);
    EXPECT_TRUE(weapon->usesHeat());
}

TEST_F(GenericFireArmTest, HeatCoolsFromItsSampleWhileSelectedAndOnSelect)
{
    rifle->setCoolDownPerSec(0.5f);
    game::GenericFireArm* weapon = makeWeapon();
    weapon->select();
    weapon->setHeat(0.9f);
    for (int tick = 1; tick <= 60; ++tick) {
        step(weapon);
        if (tick == 30) {
            // 30 ticks are one second, so 0.9 - 0.5 = 0.4.
            EXPECT_NEAR(weapon->getHeat(), 0.4f, 1e-5f);
        }
        if (tick == 53) {
            // 53 ticks cool by about 0.883, which leaves a little under 0.02.
            EXPECT_GT(weapon->getHeat(), 0.0f);
        }
        if (tick >= 54) {
            // 54 ticks cool by the full 0.9. From here the heat must be exactly 0 and stay there,
            // not drift below it.
            EXPECT_EQ(weapon->getHeat(), 0.0f) << tick;
        }
    }

    // Put away for three seconds: cooled by 1.5 when selected again.
    weapon->setHeat(2.0f);
    weapon->deselect();
    // Only the clock moves and no update runs, so the cooling seen below has to be worked out by
    // select from the elapsed ticks.
    core::advanceTicks(90);
    weapon->select();
    EXPECT_NEAR(weapon->getHeat(), 0.5f, 1e-5f);
}

TEST_F(GenericFireArmTest, UseDelayAndBusyComponentsKeepTheWeaponBusy)
{
    rifle->setDelayToUse(0.5f);
    game::GenericFireArm* weapon = makeWeapon();
    // Set before select, because the use delay is counted from the moment of selection.
    core::setTick(100);
    weapon->select();
    int busyTicks = 0;
    // 40 passes run well beyond the delay, so one that lasted too long would show in the count as
    // surely as one too short.
    for (int i = 0; i < 40; ++i, core::advanceTicks(1))
        busyTicks += weapon->isReady() ? 0 : 1;
    // 0.5 s at 30 ticks per second is 15 ticks.
    EXPECT_EQ(busyTicks, 15);

    // The use delay has run out by now, so the zoom component is the only thing that can make the
    // weapon busy.
    parts.zoom->busy = true;
    EXPECT_TRUE(weapon->isBusy(nullptr, true));
    // The asking component's own business does not count.
    EXPECT_FALSE(weapon->isBusy(parts.zoom, true));
}

TEST_F(GenericFireArmTest, TheTargetComponentHearsTheZoomsAimReadinessEachStep)
{
    game::GenericFireArm* weapon = makeWeapon();
    core::setTick(100);
    weapon->select();
    // Going true, false, true shows that the value is passed on afresh at each step, in both
    // directions, and is not latched.
    for (bool ready : {true, false, true}) {
        parts.zoom->aimReady = ready;
        core::advanceTicks(1);
        weapon->update(1.0f / 30.0f, 0);
        EXPECT_EQ(parts.target->aimReady, ready);
    }
}

TEST_F(GenericFireArmTest, SelectableFollowsTemplateComponentsAndSquadSize)
{
    game::GenericFireArm* weapon = makeWeapon();
    EXPECT_TRUE(weapon->isSelectable());
    // Each condition is closed alone and opened again before the next, so every refusal has a
    // single cause.
    parts.fire->selectable = false;
    EXPECT_FALSE(weapon->isSelectable());
    parts.fire->selectable = true;
    parts.ammo->selectable = false;
    EXPECT_FALSE(weapon->isSelectable());
    parts.ammo->selectable = true;
    rifle->setIsSelectable(false);
    EXPECT_FALSE(weapon->isSelectable());
    rifle->setIsSelectable(true);

    struct Case {
        bool ai;
        int members;
        bool locked;
    };
    // Static, so that the lambda below can read it without a capture while the loop changes it
    // from case to case.
    static int squadMembers = 0;
    game::g_fireArmSquadMemberCount = [](int, int) { return squadMembers; };
    rifle->setMinimumSquadSizeForSelection(3);
    FireArmPlayer player("p", 0, 1);
    player.squad = 1;
    weapon->attach(&player, nullptr);
    // With a minimum of 3, a human player is locked at 2 members and free at 3. An AI player is
    // already free at 2 and locked only at 1. A count of -1 does not lock.
    for (const Case& c : {Case{false, 2, true}, Case{false, 3, false}, Case{true, 2, false}, Case{true, 1, true},
                          Case{false, -1, false}}) {
        player.ai = c.ai;
        squadMembers = c.members;
        EXPECT_EQ(weapon->isLockedBySquadSize(), c.locked) << c.ai << " " << c.members;
        EXPECT_EQ(weapon->isSelectable(), !c.locked);
    }
    weapon->detach(&player, nullptr);
    // One member would lock any holder, so the answer below can only come from the weapon having
    // no holder.
    squadMembers = 1;
    EXPECT_FALSE(weapon->isLockedBySquadSize());
}

TEST_F(GenericFireArmTest, AnIdleWeaponStopsUpdatingAfterTenSeconds)
{
    game::GenericFireArm* weapon = makeWeapon();
    int steps = 0;
    // The cap of 1000 ends the loop if the update flag is never cleared.
    while ((weapon->getFlags() & world::OFHasUpdate) && steps < 1000) {
        step(weapon);
        ++steps;
    }
    // Ten seconds of steps, give or take the rounding of the last one.
    EXPECT_GE(steps, 300);
    EXPECT_LE(steps, 301);
    EXPECT_EQ(log.back(), "sound.alternative off");

    // Selecting starts it again; a busy weapon does not count down.
    weapon->select();
    EXPECT_TRUE(weapon->getFlags() & world::OFHasUpdate);
    EXPECT_EQ(weapon->getIdleTimer(), 10.0f);
    parts.ammo->busy = true;
    // 400 steps are more than the 300 that would use up the timer, so an unchanged 10 shows that
    // it stood still throughout.
    for (int i = 0; i < 400; ++i)
        step(weapon);
    EXPECT_EQ(weapon->getIdleTimer(), 10.0f);
}

TEST_F(GenericFireArmTest, KeptProjectilesSkipTheDestroyedAndGoWithTheWeapon)
{
    run("ObjectTemplate.create Bundle shell\n");
    game::GenericFireArm* weapon = makeWeapon();
    world::IObject* shells[3];
    for (world::IObject*& shell : shells) {
        shell = objects->createObject(templates->findTemplate("shell"), 0, nullptr);
        ASSERT_NE(shell, nullptr);
        weapon->keepProjectile(shell);
    }
    // Destroyed while the weapon still keeps it. The weapon must pass over it and hand out the
    // next one in the order of keeping.
    objects->deleteObject(shells[0]);
    objects->processDestroyedObjects();
    EXPECT_EQ(weapon->takeKeptProjectile(), shells[1]);
    objects->deleteObject(shells[2]);
    objects->processDestroyedObjects();
    EXPECT_EQ(weapon->takeKeptProjectile(), nullptr);

    world::IObject* kept = objects->createObject(templates->findTemplate("shell"), 0, nullptr);
    weapon->keepProjectile(kept);
    // The handle lets the test see that the object is gone without touching a pointer to a deleted
    // object.
    world::ObjectHandlePtr watch(kept->getHandle());
    // This one was taken from the weapon earlier, so the weapon no longer cleans it up and the
    // test has to.
    objects->deleteObject(shells[1]);
    weapon->disableCachedObject();
    objects->processDestroyedObjects();
    EXPECT_EQ(watch.get(), nullptr);
    EXPECT_EQ(weapon->getKeptCount(), 0);
    EXPECT_EQ(log, (CallLog{"fire.releaseEffects", "target.releaseEffects"}));
}

TEST_F(GenericFireArmTest, ARecordedStateIsCheckedThenAppliedOnceTheWeaponIsIdle)
{
    game::GenericFireArm* weapon = makeWeapon();
    // Heat travels in the snapshot as the raw bits of the float, hence the memcpy in place of a
    // conversion. The 0 given for that field is only a placeholder until then.
    auto record = [](int rounds, int fireValue, int magazines, int zoom, int bits, float heat) {
        game::FireArmSnapshot s{rounds, fireValue, magazines, zoom, bits, 0};
        std::memcpy(&s.heatBits, &heat, sizeof heat);
        return s;
    };
    struct Refused {
        game::FireArmSnapshot snapshot;
        const char* why;
    };
    // Each record differs from an acceptable one in a single respect. A magazine holds 30 rounds,
    // so 31 is just too many.
    for (const Refused& r : {Refused{record(10, 1, 5, 0, 0, 0.f), "more magazines than the maximum"},
                             Refused{record(31, 1, 2, 0, 0, 0.f), "more rounds than a magazine"},
                             Refused{record(10, 1, -1, 0, 0, 0.f), "opposite signs"},
                             Refused{record(10, -1, 2, 0, 0, 0.f), "fire value refused"}}) {
        weapon->restoreState(&r.snapshot);
        EXPECT_FALSE(weapon->isRestorePending()) << r.why;
    }

    weapon->select();
    // A busy component holds back the rest of the restore. Heat and the target's mode bit are
    // applied at once all the same, as the next checks show.
    parts.fire->busy = true;
    const game::FireArmSnapshot good = record(12, 4, 2, 1, 3, 0.25f);
    weapon->restoreState(&good);
    EXPECT_TRUE(weapon->isRestorePending());
    EXPECT_FLOAT_EQ(weapon->getHeat(), 0.25f);
    EXPECT_TRUE(parts.target->modeBit);
    for (int i = 0; i < 5; ++i)
        step(weapon);
    EXPECT_TRUE(weapon->isRestorePending());
    // Still the three magazines the weapon began with: ammunition is untouched while the restore
    // is pending.
    EXPECT_EQ(parts.ammo->magazines.size(), 3u);

    parts.fire->busy = false;
    weapon->extendHoldOff(false);
    const unsigned holdOff = weapon->getHoldOffUntil();
    // The last pass begins at holdOff - 1 and must still leave the restore pending. The single
    // step after the loop applies it.
    while (core::getTick() < holdOff) {
        step(weapon);
        EXPECT_TRUE(weapon->isRestorePending());
    }
    step(weapon);
    EXPECT_FALSE(weapon->isRestorePending());
    // Two magazines with 12 rounds: the first gets the recorded 12, the other is full at 30, and
    // the third is dropped. The recorded count includes the magazine in use.
    EXPECT_EQ(parts.ammo->magazines, (std::vector<int>{12, 30}));
    EXPECT_EQ(parts.fire->fireValue, 4);
    EXPECT_EQ(parts.fire->modeBits, 3u);
    EXPECT_EQ(parts.zoom->level, 1);
}

TEST_F(GenericFireArmTest, AttachKeepsTheOwnerAndDetachPutsTheWeaponAway)
{
    game::GenericFireArm* weapon = makeWeapon();
    FireArmPlayer player("p", 3, 1);
    const int refs = player.refs;
    weapon->attach(&player, nullptr);
    EXPECT_EQ(log, (CallLog{"ammo.attached"}));
    // Attaching takes one reference on the holder, and detaching must give it back, as checked
    // further down.
    EXPECT_EQ(player.refs, refs + 1);
    EXPECT_EQ(weapon->getOwner(true), &player);
    // With false the owner is reported only while the weapon is selected; with true, whenever it
    // is attached.
    EXPECT_EQ(weapon->getOwner(false), nullptr);
    weapon->select();
    EXPECT_EQ(weapon->getOwner(false), &player);

    log.clear();
    // The weapon is still selected here, so detach has to deselect it as well. The ammo component
    // is told before anything else.
    weapon->detach(&player, nullptr);
    EXPECT_FALSE(weapon->isSelected());
    EXPECT_EQ(weapon->getOwner(true), nullptr);
    EXPECT_EQ(player.refs, refs);
    EXPECT_EQ(log.front(), "ammo.detached");
    EXPECT_EQ(log[1], "ammo.reset");
    EXPECT_EQ(log[2], "sound.detached");

    // Activation by the holder: a fire component that asks for it selects.
    parts.fire->autoSelect = true;
    weapon->activate();
    EXPECT_TRUE(weapon->isSelected());
}

TEST_F(GenericFireArmTest, HoldOffWaitsForLatencyAndBusyComponents)
{
    game::GenericFireArm* weapon = makeWeapon();
    FireArmPlayer player("p", 0, 1);
    weapon->attach(&player, nullptr);
    core::setTick(1000);
    // One second of busy time is 30 ticks, and that alone sets the length: the 15 of
    // wp-delay-ticks is not added to it.
    parts.ammo->busyTimeLeft = 1.0f;
    weapon->extendHoldOff(true);
    const unsigned withoutPing = weapon->getHoldOffUntil() - 1000;
    EXPECT_EQ(withoutPing, 30u);

    // A second weapon starts without a hold-off of its own. From here parts belongs to it, which
    // is why the busy time is set again.
    game::GenericFireArm* other = makeWeapon();
    other->attach(&player, nullptr);
    parts.ammo->busyTimeLeft = 1.0f;
    player.ping = 200;
    other->extendHoldOff(true);
    // A ping of 200 adds 12 ticks to the 30, giving the 42 checked next.
    EXPECT_EQ(other->getHoldOffUntil() - 1000 - withoutPing, 12u);
    other->extendHoldOff(false);
    EXPECT_EQ(other->getHoldOffUntil() - 1000, 42u);

    *core::Vars::getInt("wp-delay-ticks", 15) = 0;
    other->extendHoldOff(true);
    // A delay setting of 0 turns the hold-off off altogether, whatever the ping and the busy time.
    EXPECT_EQ(other->getHoldOffUntil(), 0u);
    *core::Vars::getInt("wp-delay-ticks", 15) = 15;
    // The player is a local of this test and must be let go before it goes out of scope, since the
    // weapons hold a reference to it.
    weapon->detach(&player, nullptr);
    other->detach(&player, nullptr);
}

} // namespace
} // namespace firearmtest

namespace firearmforwarding {

// Projectile rules that report a client. They take effect only while installed through
// setProjectileRules.
class ClientRules final : public game::IProjectileRules {
public:
    bool isServer() override { return false; }
};

} // namespace firearmforwarding

namespace firearmtest {
namespace {

class FireArmForwardingTest : public FireArmFixture {};

// Each firearm query reaches the component that answers it; without the
// component the firearm answers the fixed default.
TEST_F(FireArmForwardingTest, QueriesReachTheirComponentAndAnswerTheDefaultWithoutIt)
{
    // One query with its two expected answers. Answers are compared as text, so integers, floats
    // and whole distributions fit in one table.
    struct Row {
        const char* slot;
        std::function<std::string(game::GenericFireArm&)> read;
        std::string withComponent;
        std::string without;
    };
    auto f = [](float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
        return std::string(text);
    };
    auto distribution = [f](const game::RecoilDistribution& d) {
        return std::to_string(d.kind) + " " + f(d.a) + " " + f(d.b) + (d.randomSign ? " signed" : "") + " " +
               std::to_string(d.generatorState);
    };
    const std::vector<Row> rows = {
        {"5 fire rate", [](game::GenericFireArm& w) { return std::to_string(w.getFireValue5()); }, "2", "0"},
        {"29 muzzle", [](game::GenericFireArm& w) { return std::to_string(w.getMuzzleTransform().m[13]); },
         std::to_string(1.75f), std::to_string(0.0f)},
        {"33 add ammo", [f](game::GenericFireArm& w) { return f(w.getAmmoValue33(7.5f, 0, 0, 0)); }, "2.500", "7.500"},
        {"34 offer", [f](game::GenericFireArm& w) { return f(w.getAmmoValue34(40.0f, 1.0f)); }, "20.000", "40.000"},
        {"58 min deviation", [f](game::GenericFireArm& w) { return f(w.getDeviation58()); }, "0.500", "0.000"},
        {"59 max deviation", [f](game::GenericFireArm& w) { return f(w.getDeviation59()); }, "4.000", "0.000"},
        {"60 deviation", [f](game::GenericFireArm& w) { return f(w.getDeviation60()); }, "1.250", "0.000"},
        {"61 set deviation",
         [f](game::GenericFireArm& w) {
             // This changes the fire component's deviation for good, so the row must stay behind
             // the one that expects 1.250.
             w.setDeviation61(3.0f);
             return f(w.getDeviation60());
         },
         "3.000", "0.000"},
        {"64 recoil force", [](game::GenericFireArm& w) { return std::to_string(w.getRecoilFlag64()); }, "1", "0"},
        {"65 sideways recoil", [distribution](game::GenericFireArm& w) { return distribution(w.getRecoilDistribution1()); },
         "1 1.500 2.500 signed 1973272912", "0 1.000 0.000 1973272912"},
        {"66 upward recoil", [distribution](game::GenericFireArm& w) { return distribution(w.getRecoilDistribution2()); },
         "3 3.000 0.500 1973272912", "0 1.000 0.000 1973272912"},
        {"67 go back", [](game::GenericFireArm& w) { return std::to_string(w.getRecoilFlag67()); }, "1", "0"},
        {"69 zoom modifier", [f](game::GenericFireArm& w) { return f(w.getRecoilFloat69()); }, "0.250", "1.000"},
        {"78 noisy", [](game::GenericFireArm& w) { return std::to_string(w.getSoundFlag78()); }, "1", "0"},
    };
    // Made first, so that parts below refers to the components of the full weapon.
    game::GenericFireArm* plain = makeWeapon(false);
    game::GenericFireArm* weapon = makeWeapon(true);
    parts.fire->fireRate = 2;
    parts.fire->muzzle.m[13] = 1.75f;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(row.read(*weapon), row.withComponent);
        EXPECT_EQ(row.read(*plain), row.without);
    }
}

TEST_F(FireArmForwardingTest, SettersAndOffersReachTheirComponent)
{
    game::GenericFireArm* weapon = makeWeapon(true);
    // The fire value is the fire rate; the stand-in accepts every rate.
    weapon->setFireValue21(1);
    EXPECT_EQ(parts.fire->fireValue, 1);

    // An offer only asked about is a test; one without resupply is refused
    // whole.
    EXPECT_EQ(weapon->getAmmoValue34(40.0f, 0.0f), 20.0f);
    EXPECT_EQ(log, CallLog{"ammo.replenish test"});
    parts.ammo->replenish = false;
    EXPECT_EQ(weapon->getAmmoValue34(40.0f, 1.0f), 40.0f);
    // Units: a test leaves the room; a bad count is given back whole.
    EXPECT_EQ(weapon->getAmmoValue33(3.0f, 1.0f, 0, 0), 0.0f);
    // The test before took nothing, so there is still room for 5: this offer of 3 fits, and the
    // next fits only 2 and gives 1 back.
    EXPECT_EQ(weapon->getAmmoValue33(3.0f, 0, 0, 0), 0.0f);
    EXPECT_EQ(weapon->getAmmoValue33(3.0f, 0, 0, 0), 1.0f);
    EXPECT_EQ(weapon->getAmmoValue33(-2.0f, 0, 0, 0), -2.0f);
    // NaN never equals itself, so an equality check could not show that it came back.
    EXPECT_TRUE(std::isnan(weapon->getAmmoValue33(std::nanf(""), 0, 0, 0)));

    log.clear();
    io::PlayerInputFrame frame;
    weapon->feedDeviation(&frame, 1.0f);
    // The same kind of call is now reported as firing, because the fire state is 2. The null frame
    // after it must add no entry to the log.
    parts.fire->fireState = 2;
    weapon->feedDeviation(&frame, 0.0f);
    weapon->feedDeviation(nullptr, 0.0f);
    EXPECT_EQ(log, (CallLog{"deviation.input disturbed", "deviation.input firing"}));
}

// Leaving: never while a shot is under way (fire states 1 to 3); the server
// lets a zoomed weapon go, a client waits for a zoom still changing.
TEST_F(FireArmForwardingTest, CanLeaveWaitsForTheShotAndOnClientsForTheZoom)
{
    game::GenericFireArm* weapon = makeWeapon(true);
    const std::vector<std::pair<int, bool>> states = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (const auto& [state, leaves] : states) {
        parts.fire->fireState = state;
        EXPECT_EQ(weapon->canLeave(), leaves) << "fire state " << state;
    }
    parts.fire->fireState = 0;
    parts.zoom->changing = true;
    // No rules are installed yet, and the weapon then behaves as on a server: a changing zoom does
    // not hold it.
    EXPECT_TRUE(weapon->canLeave());
    firearmforwarding::ClientRules client;
    game::setProjectileRules(&client);
    EXPECT_FALSE(weapon->canLeave());
    parts.zoom->changing = false;
    EXPECT_TRUE(weapon->canLeave());
    // The rules pointer is global and the object local, so it must be reset before the test
    // returns. Otherwise it would dangle, and later tests would run as a client.
    game::setProjectileRules(nullptr);
}

} // namespace
} // namespace firearmtest
