// The soldier object made from a content-built template through the real
// object manager: its start state, interface parts, event table, hits, the
// pose change the physics asks for, its registration with the game rules,
// the physics services, and the tree-visibility walk.

#include "SoldierTestSupport.h"
#include "SoldierWorld.h"

#include "Animation/BoneAnimation/Skeleton.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialCell.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Game/SoldierRules.h"
#include "Physics/ResponseServices.h"
#include "Physics/SoldierServices.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using game::Soldier;
using world::IObject;

// Test templates are reference counted, so the holder gives back its reference instead of deleting
// the object. unique_ptr does not call this for a null pointer, hence no check.
struct ReleaseTestTemplate {
    void operator()(worldtest::TestTemplate* t) const { t->release(); }
};
using TestTemplateHolder = std::unique_ptr<worldtest::TestTemplate, ReleaseTestTemplate>;

using RulesStandIn = soldierworld::RecordingRules;

class SoldierObjectTest : public soldiertest::SoldierFixture {
protected:
    void SetUp() override
    {
        SoldierFixture::SetUp();
        // The rules must be in place before the soldier is made, because creation already
        // registers it with them.
        game::setSoldierRules(&rules);
        run("ObjectTemplate.create Soldier sol\n"
            "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
            "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
            "ObjectTemplate.inventorySize 10\n"
            "ObjectTemplate.poseCameraPosition 2 0/0.4/0");
        soldierObject = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
        ASSERT_NE(soldierObject, nullptr);
        // asGameSoldier answers with the interface, and the cast goes down to the concrete class
        // because the tests read and write its state directly.
        s = static_cast<Soldier*>(game::asGameSoldier(soldierObject));
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override
    {
        // The check is needed when a test has deleted the soldier itself, and also when SetUp
        // failed, since gtest skips the test body then but still runs TearDown. The rules stay set
        // until the deletion is processed, because the soldier takes itself off their list on the
        // way.
        if (soldierObject)
            objects->deleteObject(soldierObject);
        objects->processDestroyedObjects();
        game::setSoldierRules(nullptr);
        SoldierFixture::TearDown();
    }

    // A counting child below the soldier.
    worldtest::CountingObject* addCountingChild()
    {
        auto* t = new worldtest::TestTemplate("counter");
        // The holder keeps the template until the fixture itself is destroyed, which comes after
        // TearDown, so the template is still there while the soldier is being deleted.
        testTemplates.emplace_back(t);
        auto* child = new worldtest::CountingObject(t);
        soldierObject->addChild(child);
        return child;
    }

    RulesStandIn rules;
    // A test that deletes the soldier for good must set this to null, or TearDown would delete it
    // a second time.
    IObject* soldierObject = nullptr;
    Soldier* s = nullptr;
    std::vector<TestTemplateHolder> testTemplates;
};

TEST_F(SoldierObjectTest, AFreshSoldierStandsInThirdPersonWithNothingActive)
{
    EXPECT_EQ(s->getPose(), game::SPStanding);
    EXPECT_EQ(s->getWantedPose(), game::SPStanding);
    EXPECT_EQ(s->getCharacterMode(), game::CMThirdPerson);
    EXPECT_EQ(s->getActiveItemIndex(), -1);
    EXPECT_EQ(s->getSpeedIndex(), 3);
    EXPECT_EQ(s->getAmmunitionGauge(), 15);
    EXPECT_FLOAT_EQ(s->getSprintEnergy(), 1.0f);
    EXPECT_FLOAT_EQ(s->getKitValue(), -1.0f);
    EXPECT_EQ(s->getLastHitMaterial(), -1);
    EXPECT_EQ(s->getThrownHelmetId(), -1);
    EXPECT_EQ(s->getThrownGunId(), -1);
    EXPECT_FLOAT_EQ(s->state().jumpTimers[0], -1.0f);
    // 0x3800 is three flags, 0x2000, 0x1000 and 0x800. Comparing the masked value with the mask
    // asks for all three, where a test for nonzero would accept one.
    EXPECT_EQ(soldierObject->getFlags() & 0x3800u, 0x3800u);
    // Ten slots come from the template's inventorySize set in SetUp; the default would give six.
    EXPECT_EQ(s->getItemSlots().size(), 10u);
    ASSERT_NE(s->getSkeleton3P(), nullptr);
    EXPECT_EQ(s->getSkeleton3P()->getBoneCount(), 65);
    EXPECT_EQ(s->getPositionObjects(), std::vector<IObject*>{soldierObject});
    // Registered with the game rules' list at initialisation.
    ASSERT_EQ(rules.added.size(), 1u);
    EXPECT_EQ(rules.added[0], soldierObject);
    EXPECT_FLOAT_EQ(s->getPoseCameraPosition(2).y, 0.4f);
    EXPECT_EQ(s->getPoseCameraPosition(9).y, 0.0f);
}

TEST_F(SoldierObjectTest, ATemplateWithoutNetworkableInformationIsReportedAndTheSoldierMade)
{
    // SetUp has already made a soldier, so the capture opened here counts only the message for the
    // second one.
    iotest::LogCapture log;
    IObject* second = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(log.count("Soldier must have networkable components. templ:sol"), 1);
    // TearDown knows only soldierObject, so the second soldier has to be deleted here.
    objects->deleteObject(second);
    objects->processDestroyedObjects();
}

// The soldier answers each interface id with the address of a different part of the same object,
// and null for an id it does not know. A reference taken through one part must count for the
// whole, or the object could go while another part is in use.
TEST_F(SoldierObjectTest, InterfacePartsDifferButShareTheReferenceCount)
{
    void* control = soldierObject->queryInterface(world::kIdPlayerControlObject);
    void* soldier = soldierObject->queryInterface(world::kIdSoldier);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(soldier, nullptr);
    EXPECT_NE(control, soldier);
    EXPECT_NE(control, static_cast<void*>(soldierObject));
    EXPECT_EQ(soldierObject->queryInterface(12345), nullptr);
    // A cast from void adjusts no address, so queryInterface has to return the address of exactly
    // this interface part.
    auto* pco = static_cast<world::IPlayerControlObject*>(control);
    const int before = soldierObject->getRefCount();
    pco->addRef();
    EXPECT_EQ(soldierObject->getRefCount(), before + 1);
    EXPECT_EQ(pco->getRefCount(), before + 1);
    pco->release();
    EXPECT_EQ(soldierObject->getRefCount(), before);
    // The game rules' view of the soldier is the same part.
    EXPECT_EQ(static_cast<void*>(world::asSoldier(soldierObject)), soldier);
}

TEST_F(SoldierObjectTest, EventTableRoutesSprintDeathRevivalAndTheRest)
{
    worldtest::CountingObject* child = addCountingChild();
    // The first three numbers match the template's defaults for dissipation time 20, recovery time
    // 30 and sprint limit 0.2. The boost is tuned by hand because nobody enters the soldier in
    // this test.
    s->sprintState().configure(20.0f, 30.0f, 0.2f, 1.0f, 1.0f);
    // 42 may start the boost, 41 only keeps a running one.
    soldierObject->handleEvent(41, 0, 0);
    EXPECT_FALSE(s->sprintState().isRequested());
    soldierObject->handleEvent(42, 0, 0);
    EXPECT_TRUE(s->sprintState().isRequested());
    // One step lets the request made by 42 take effect, so that 41 then finds a boost already
    // running.
    s->sprintState().update(false, 0.0f, 1.0f / 30.0f);
    soldierObject->handleEvent(41, 0, 0);
    EXPECT_TRUE(s->sprintState().isRequested()) << "41 keeps a running boost";
    EXPECT_TRUE(child->events.empty()) << "sprint requests stop at the soldier";

    // Events the soldier does not handle go on to its children.
    soldierObject->handleEvent(77, 0, 0);
    EXPECT_EQ(child->events, std::vector<int>{77});

    // A disabled soldier hears only 24 and 25.
    soldierObject->updateFlags(world::OFIsDisabled, 0);
    soldierObject->handleEvent(42, 0, 0);
    soldierObject->handleEvent(77, 0, 0);
    // The list still holds the single 77 from before, so the second one was stopped at the
    // disabled soldier.
    EXPECT_EQ(child->events, std::vector<int>{77});
    iotest::LogCapture log;
    soldierObject->handleEvent(24, 0, 0);
    EXPECT_TRUE(s->isDeathPending());
    EXPECT_EQ(log.count("Soldier has no armor..."), 1) << "a soldier without armor is reported and goes on";

    soldierObject->handleEvent(25, 0, 0);
    EXPECT_FALSE(s->isDeathPending());
    // Pose and wanted pose are set together. If only one changed, a pose change would be pending
    // straight after the revival.
    EXPECT_EQ(s->getPose(), game::SPLying);
    EXPECT_EQ(s->getWantedPose(), game::SPLying);
    EXPECT_EQ(s->getSpeedIndex(), 0);
    EXPECT_TRUE(s->isRevived());
    s->clearRevived();
    EXPECT_FALSE(s->isRevived());
}

// The test drives the change as the physics does: it asks whether one is pending, then applies it.
// A change is pending exactly while the wanted pose differs from the current one.
TEST_F(SoldierObjectTest, PoseChangesTakeTheirTransitionTimes)
{
    physics::IResponseGameServices* services = physics::getResponseGameServices();
    ASSERT_NE(services, nullptr);
    EXPECT_FALSE(services->isPoseChangePending(soldierObject));
    // From each pose to each other: the speed index and the transition.
    struct Change {
        int to;
        int speedIndex;
        float duration;
    } changes[] = {
        {game::SPLying, 0, 0.5f},     // walking to lying
        {game::SPStanding, 3, 0.5f},  // lying back to walking
        {game::SPCrouching, 1, 0.25f},
        {game::SPSwimming, 5, 0.5f},
        {game::SPStanding, 3, 0.5f},
        {game::SPStanding, 3, 0.0f},  // no change, no transition
    };
    worldtest::CountingObject* child = addCountingChild();
    for (const Change& c : changes) {
        // The speed has to be read before the change, because applying it stores this value as the
        // start of the transition.
        const float startSpeed = s->getSpeed(7);
        s->setWantedPose(c.to);
        EXPECT_EQ(services->isPoseChangePending(soldierObject), c.to != s->getPose());
        services->applyPoseChange(soldierObject);
        EXPECT_EQ(s->getPose(), c.to);
        EXPECT_FALSE(services->isPoseChangePending(soldierObject));
        EXPECT_EQ(s->getSpeedIndex(), c.speedIndex) << c.to;
        EXPECT_FLOAT_EQ(s->state().transitionDuration, c.duration) << c.to;
        EXPECT_FLOAT_EQ(s->state().transitionStartSpeed, startSpeed) << c.to;
    }
    // Each change tells the children before and after (66, 67).
    ASSERT_EQ(child->events.size(), 12u);
    EXPECT_EQ(child->events[0], 66);
    EXPECT_EQ(child->events[1], 67);
    // Walking to sprinting is a quarter second.
    EXPECT_FLOAT_EQ(Soldier::transitionTime(3, 4), 0.25f);
    EXPECT_FLOAT_EQ(Soldier::transitionTime(4, 6), 0.5f);

    // An invalid pose is reported and keeps the speed index.
    iotest::LogCapture log;
    // The pose is written straight into the state to get a value no table row uses. The speed
    // index of 3 checked below is the one the final standing row left.
    s->state().pose = 7;
    s->updateSpeedIndex();
    EXPECT_EQ(s->getSpeedIndex(), 3);
    EXPECT_EQ(log.count("Invalid pose"), 1);
    s->state().pose = 0;
}

// Everything a radio message needs is set up, namely a bullet that triggers radio and a message
// for both 1 and 2 in the cell, so that only the missing occupant can be what holds it back.
TEST_F(SoldierObjectTest, HitsRememberTheMaterialAndSendNoRadioWithoutAnOccupant)
{
    auto* materials = new game::MaterialManager();
    game::MaterialManager* saved = game::g_materialManager;
    // The global manager is swapped for the test's own and put back before that one is released,
    // so the global does not point at a released manager.
    game::g_materialManager = materials;
    game::Material* bullet = materials->createMaterial("bullet", nullptr);
    game::Material* flesh = materials->createMaterial("flesh", nullptr);
    ASSERT_TRUE(bullet && flesh);
    const unsigned bulletId = materials->findMaterialIdByName("bullet");
    const unsigned fleshId = materials->findMaterialIdByName("flesh");
    bullet->setTriggerRadio(true);
    game::MaterialCell* cell = materials->getOrCreateCell(fleshId, bulletId);
    ASSERT_NE(cell, nullptr);
    cell->setRadioMessage(1, "own side", 10.0);
    cell->setRadioMessage(2, "other side", 10.0);

    IObject* attacker = addCountingChild();
    const math::Vec3 zero;
    // Without an occupant no radio message goes out; the hit counts.
    EXPECT_TRUE(soldierObject->onHit(attacker, zero, zero, zero, static_cast<int>(fleshId),
                                     static_cast<int>(bulletId), nullptr, nullptr));
    // Of the two materials given to onHit, the second is the one remembered. A fresh soldier has
    // -1 here.
    EXPECT_EQ(s->getLastHitMaterial(), static_cast<int>(bulletId));
    EXPECT_TRUE(rules.radio.empty());

    game::g_materialManager = saved;
    materials->release();
}

// The state is moved away from its start values first, as a reset of an untouched soldier would
// prove nothing.
TEST_F(SoldierObjectTest, ResetAndDestroyLeaveTheRulesListAndClearTheState)
{
    s->state().yaw = 45.0f;
    s->state().timers[3] = 1.0f;
    s->setWantedPose(game::SPLying);
    s->applyPoseChange();
    s->setKitValue(0.5f);
    EXPECT_TRUE(s->consumeKitValue(0.25f));
    // A request for more than is left is refused whole: 0.5 less 0.25 leaves 0.25, and the refused
    // 0.5 takes nothing from it.
    EXPECT_FALSE(s->consumeKitValue(0.5f)) << "not enough left";
    EXPECT_FLOAT_EQ(s->getKitValue(), 0.25f);
    s->reset();
    EXPECT_EQ(s->getYaw(), 0.0f);
    EXPECT_EQ(s->state().timers[3], 0.0f);
    EXPECT_EQ(s->getPose(), game::SPStanding);
    EXPECT_EQ(s->getSpeedIndex(), 3);
    ASSERT_FALSE(rules.removed.empty());
    EXPECT_EQ(rules.removed.back(), soldierObject);
    // The reset above has already put an entry in the list, so only growth beyond this count can
    // come from the deletion.
    const std::size_t removals = rules.removed.size();
    objects->deleteObject(soldierObject);
    objects->processDestroyedObjects();
    soldierObject = nullptr;
    EXPECT_GT(rules.removed.size(), removals) << "the object cache resets, which leaves the list";
}

// Here s stays in use after the deletion, which works only because the cache keeps the object. The
// address is therefore asserted before anything is read through s, and TearDown can delete the
// soldier as usual.
TEST_F(SoldierObjectTest, TheObjectCacheBringsTheSoldierBackReset)
{
    s->sprintState().setEnergy(0.3f);
    s->state().yaw = 90.0f;
    objects->deleteObject(soldierObject);
    objects->processDestroyedObjects();
    IObject* again = objects->createObject(templates->findTemplate("sol"), 0, nullptr);
    ASSERT_EQ(again, soldierObject) << "the object cache keeps the soldier";
    EXPECT_FLOAT_EQ(s->getSprintEnergy(), 1.0f) << "a restored soldier starts with full energy";
    EXPECT_EQ(s->getYaw(), 0.0f);
    EXPECT_EQ(rules.added.back(), soldierObject) << "back in the rules' list";
    // One entry comes from SetUp and at least one more from the return out of the cache.
    EXPECT_GE(rules.added.size(), 2u);
}

TEST_F(SoldierObjectTest, PhysicsServicesAnswerForTheSoldier)
{
    physics::ISoldierServices* services = physics::getSoldierServices();
    ASSERT_NE(services, nullptr);
    s->setWantedPose(game::SPCrouching);
    // Wanting a pose does not change it: the services still answer 0 for standing and give 1 for
    // crouching as the requested pose.
    EXPECT_EQ(services->getPose(soldierObject), 0);
    EXPECT_EQ(services->getRequestedPose(soldierObject), 1);
    EXPECT_FLOAT_EQ(services->getCollisionRadius(soldierObject), 0.25f);
    EXPECT_FLOAT_EQ(services->getStandHeight(soldierObject), 1.7f);
    EXPECT_EQ(services->getOccupyingPlayer(soldierObject), nullptr);
    EXPECT_EQ(services->getTeam(soldierObject), 0);
    EXPECT_FALSE(services->hasArmor(soldierObject));
    EXPECT_NE(services->updateAnimatedPose(soldierObject, 0), nullptr) << "the posed third-person skeleton";

    // The push velocity is kept for 16 ticks; a velocity that is not finite
    // is not taken.
    core::setTick(1000);
    services->setPushVelocity(soldierObject, math::Vec3(1.0f, 0.0f, 0.0f));
    math::Vec3 kept;
    ASSERT_TRUE(s->getRememberedVelocity(kept));
    EXPECT_EQ(kept.x, 1.0f);
    services->setPushVelocity(soldierObject, math::Vec3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    ASSERT_TRUE(s->getRememberedVelocity(kept));
    EXPECT_EQ(kept.x, 1.0f);
    // The velocity was stored at tick 1000. At 1015 its age is 15 and it still counts; at 1016 the
    // age reaches 16 and it is gone.
    core::setTick(1015);
    EXPECT_TRUE(s->getRememberedVelocity(kept));
    core::setTick(1016);
    EXPECT_FALSE(s->getRememberedVelocity(kept));

    services->applyDamage(soldierObject, 2.0f, nullptr, math::Vec3());
    // The service passes the damage on to the game rules, whose recorder keeps pairs of object and
    // amount.
    ASSERT_EQ(rules.damage.size(), 1u);
    EXPECT_FLOAT_EQ(rules.damage[0].second, 2.0f);
}

// A tree of counting objects whose visual states come from their template
// names ("both", "first", "second", "none" has no visual part).
bool visibilityTestStates(IObject* object, bool& first, bool& second)
{
    const std::string& name = object->getTemplate()->getName();
    // Without a visual part the two states are left unset, so the caller may use them only after
    // an answer of true.
    if (name == "none")
        return false;
    first = name == "both" || name == "first";
    second = name == "both" || name == "second";
    return true;
}

// The walk sets the visible flag from the leaves up: an object shows when a child shows or when
// its own state for the chosen views says so.
TEST(SoldierTreeVisibilityTest, ChildrenDecideFirstAndSoldiersAreLeftAlone)
{
    // The holders live to the end of the test, so the templates outlast the objects made from
    // them.
    TestTemplateHolder first(new worldtest::TestTemplate("first"));
    TestTemplateHolder second(new worldtest::TestTemplate("second"));
    TestTemplateHolder none(new worldtest::TestTemplate("none"));
    // This template shares the name "second" with the root and c, so its visual states are the
    // same as theirs. Only the class id 38035 sets the soldier apart.
    TestTemplateHolder soldierKind(new worldtest::TestTemplate("second", 38035));

    // root(second) -> a(none) -> b(first); root -> c(second); root -> soldier
    auto* root = new worldtest::CountingObject(second.get());
    auto* a = new worldtest::CountingObject(none.get());
    auto* b = new worldtest::CountingObject(first.get());
    auto* c = new worldtest::CountingObject(second.get());
    auto* soldier = new worldtest::CountingObject(soldierKind.get());
    root->addChild(a);
    a->addChild(b);
    root->addChild(c);
    root->addChild(soldier);
    // The flag starts cleared, so the check in the loop would notice a walk that set it.
    soldier->updateFlags(0, world::OFIsVisible);

    struct Case {
        bool first, second;
        bool rootVisible, bVisible, cVisible, answer;
    } cases[] = {
        {true, false, true, true, false, true},   // b shows, so a reports it and the root shows
        {false, true, true, false, true, true},   // c and the root by their own state
        {false, false, true, false, false, true}, // the nested soldier counts as visible
    };
    // The rows run on the same tree without a reset, so a flag set by one row has to be cleared by
    // the next: b shows in the first row and must be hidden in the second, c likewise from the
    // second to the third.
    for (const Case& k : cases) {
        EXPECT_EQ(game::updateTreeVisibility(root, k.first, k.second, &visibilityTestStates), k.answer);
        EXPECT_EQ((root->getFlags() & world::OFIsVisible) != 0, k.rootVisible);
        EXPECT_EQ((b->getFlags() & world::OFIsVisible) != 0, k.bVisible);
        EXPECT_EQ((c->getFlags() & world::OFIsVisible) != 0, k.cVisible);
        EXPECT_EQ(soldier->getFlags() & world::OFIsVisible, 0u) << "left alone";
    }
    // Without visual parts (the server) nothing changes.
    const std::uint32_t before = b->getFlags();
    game::updateTreeVisibility(root, false, false, nullptr);
    EXPECT_EQ(b->getFlags(), before);
    // The tree holds no references of its parts: each goes on its own.
    for (worldtest::CountingObject* o : {soldier, c, b, a, root})
        o->release();
}

} // namespace

namespace {

// With no sounds loaded the component must still take events and updates, so the slots are null
// and the step values stay at their starting state.
TEST_F(SoldierObjectTest, TheSoldierOwnsASoundComponentWhoseNamedSoundsAreNoneOnTheServer)
{
    game::SoldierSoundComponent* sound = s->getSoundComponent();
    ASSERT_NE(sound, nullptr);
    for (int slot = 0; slot < game::SoldierSoundComponent::kSoundCount; ++slot)
        EXPECT_EQ(sound->getSound(slot), nullptr) << slot;
    // The addresses are compared, not the values: the component refers to the soldier's own matrix
    // and so follows each move without a copy to refresh.
    EXPECT_EQ(&sound->getTransform(), &s->getAbsoluteTransformation());
    // Death and revive events reach the component and play nothing.
    s->handleEvent(game::SEDestroyed, 0, 0);
    s->handleEvent(game::SERevived, 0, 0);
    // Without a player its steps load no footsteps.
    for (int i = 0; i < 3; ++i)
        s->update(1.0f / 30.0f, 3);
    EXPECT_EQ(sound->getMaterialId(), -1);
    EXPECT_TRUE(sound->getStepPhase());
    // Both start at 1, so the zeros below must have been written by getStepCycle.
    float length = 1.0f, position = 1.0f;
    s->getStepCycle(length, position);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(position, 0.0f);
}

} // namespace
