// The sound runtimes on a real firearm: the template halves make them, a
// noisy weapon's shots reach the trigger manager (a burst's refires do
// not), nothing plays on the server, and the reload countdown calls each
// of its five sounds once per reload.

#include "FireArmTestSupport.h"

#include "Game/GameLogic/ITriggerObject.h"
#include "Game/GameLogic/TriggerManager.h"
#include "Game/Objects/Weapons/AimComponents/SoundCompRuntime.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A trigger that hears every shot wherever it is.
class ShotListener final : public game::ITriggerObject {
public:
    int getEvents() override { return game::TEKWeaponFired; }
    bool isInRange(const math::Vec3&) override { return true; }
    void onEvent(int kind, world::IObject* source) override { heard.push_back({kind, source}); }
    void test() override {}
    bool hasObjectsNear() override { return true; }
    void prepare() override {}
    bool isReady() override { return true; }

    struct Heard {
        int kind;
        world::IObject* source;
    };
    std::vector<Heard> heard;
};

// A countdown runtime whose template holds every sound it asks for, so
// the countdown's calls show; it records the names it looked up.
class SoundfulCountdown final : public game::CountdownSoundCompRuntime {
public:
    explicit SoundfulCountdown(game::CountdownSoundComp* component) : CountdownSoundCompRuntime(component) {}
    std::vector<std::string> looked;

protected:
    void* lookupSound(const std::string& name) override
    {
        looked.push_back(name);
        return this;
    }
};

class SoundfulCountdownComp final : public game::CountdownSoundComp {
public:
    core::IRefCounted* createRuntimeComponent() override
    {
        return static_cast<world::IObjectExtension*>(new SoundfulCountdown(this));
    }
};

class SoundRuntimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        ASSERT_EQ(game::g_triggerManager, &triggers);
        triggers.addTrigger(&listener);
        triggers.update();
        ASSERT_TRUE(triggers.isActive(&listener));
        run("ObjectTemplate.create GenericProjectile bullet\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate bullet\n"
            "ObjectTemplate.velocity 800\n"
            "ObjectTemplate.createComponent SingleFireComp\n");
    }
    void TearDown() override
    {
        if (weapon)
            weapon->detach(&player, nullptr);
        triggers.clear();
        FireArmFixture::TearDown();
    }

    // A held, selected weapon of the named template after the script.
    game::GenericFireArm* arm(const std::string& name, const std::string& script)
    {
        if (weapon)
            weapon->detach(&player, nullptr);
        run("ObjectTemplate.activeSafe GenericFireArm " + name + "\n" + script);
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
        weapon->select();
        player.currentInput = io::PIFire;
        return weapon;
    }
    game::DefaultSoundCompRuntime* sound() const
    {
        return dynamic_cast<game::DefaultSoundCompRuntime*>(
            static_cast<game::ISoundComp*>(weapon->getExtension(game::kIdSoundComp, game::kIdSoundComp)));
    }
    void press()
    {
        player.currentInput = io::PIFire;
        weapon->handleAction(game::ECEPressed, &player);
        player.currentInput = io::PIFire;
        weapon->handleAction(game::ECEReleased, &player);
    }

    game::TriggerManager triggers;
    ShotListener listener;
    firearmtest::FireArmPlayer player{"p", 0, 1};
    game::GenericFireArm* weapon = nullptr;
};

TEST_F(SoundRuntimeTest, TheTemplateHalvesMakeRuntimesWithEmptyHandlesThatFollowTheirSettings)
{
    arm("rifle", "ObjectTemplate.createComponent DefaultSoundComp\n");
    game::DefaultSoundCompRuntime* plain = sound();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<game::CountdownSoundCompRuntime*>(plain), nullptr);
    for (int s = 0; s < game::DefaultSoundCompRuntime::SoundCount; ++s)
        EXPECT_EQ(plain->getSound(static_cast<game::DefaultSoundCompRuntime::Sound>(s)), nullptr);
    EXPECT_TRUE(plain->isNoisy());
    EXPECT_EQ(plain->getMaxSoundsPerBurst(), -1);
    // A property command reaches the existing firearm at once.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.sound.noisy 0\n");
    EXPECT_FALSE(plain->isNoisy());

    arm("rifle", "ObjectTemplate.createComponent CountdownSoundComp\n");
    auto* countdown = dynamic_cast<game::CountdownSoundCompRuntime*>(sound());
    ASSERT_NE(countdown, nullptr);
    for (int team : {1, 2})
        for (int index = 1; index <= 5; ++index)
            EXPECT_EQ(countdown->getCountdownSound(team, index), nullptr);
}

TEST_F(SoundRuntimeTest, ANoisyShotReachesTheTriggerManagerOnce)
{
    struct Case {
        const char* script;
        std::size_t reports;
    };
    const Case cases[] = {
        {"ObjectTemplate.createComponent DefaultSoundComp\n", 1},
        {"ObjectTemplate.createComponent CountdownSoundComp\n", 1},
        {"ObjectTemplate.createComponent DefaultSoundComp\nObjectTemplate.sound.noisy 0\n", 0},
        // No sound component: nothing tells the firearm it is noisy.
        {"", 0},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A template of its own for each case: a filed component stays.
        const std::string name = "gun" + std::to_string(made++);
        run("ObjectTemplate.create GenericFireArm " + name +
            "\nObjectTemplate.projectileTemplate bullet\nObjectTemplate.createComponent SingleFireComp\n");
        rifle = fireArm(name);
        ASSERT_NE(rifle, nullptr);
        arm(name, c.script);
        listener.heard.clear();
        press();
        ASSERT_EQ(listener.heard.size(), c.reports);
        for (const ShotListener::Heard& h : listener.heard) {
            EXPECT_EQ(h.kind, game::TEKWeaponFired);
            EXPECT_EQ(h.source, static_cast<world::IObject*>(weapon));
        }
    }
}

TEST_F(SoundRuntimeTest, ABurstIsReportedOnceAndPlaysNothingOnTheServer)
{
    arm("rifle", "ObjectTemplate.createComponent DefaultSoundComp\nObjectTemplate.fire.addFireRate 1\n"
        "ObjectTemplate.fire.burstSize 3\nObjectTemplate.fire.roundsPerMinute 900\n");
    game::DefaultSoundCompRuntime* s = sound();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isSlowFire());
    arm("rifle", "ObjectTemplate.fire.roundsPerMinute 300\n");
    EXPECT_TRUE(sound()->isSlowFire()) << "300 shots a minute or fewer";
    arm("rifle", "ObjectTemplate.fire.roundsPerMinute 900\n");
    s = sound();
    listener.heard.clear();
    press();
    for (int i = 0; i < 20; ++i)
        step(weapon);
    EXPECT_EQ(listener.heard.size(), 1u) << "the two refires are not reported";
    // Every handle is empty, so nothing that playing would change moved.
    EXPECT_EQ(s->getSkipShots(), 0);
    EXPECT_FALSE(s->isLoopingFire());
    EXPECT_FALSE(s->isBurstHeld());
    EXPECT_EQ(s->getReloadStepState(), 0);
}

TEST_F(SoundRuntimeTest, ABorrowedSoundKnowsItsBorrower)
{
    arm("rifle", "ObjectTemplate.createComponent DefaultSoundComp\n");
    game::GenericFireArm* lender = weapon;
    game::DefaultSoundCompRuntime* lent = sound();
    ASSERT_NE(lent, nullptr);
    game::GenericFireArm* borrower = makeWeapon(false);
    borrower->borrowComponents(lender, 0);
    EXPECT_EQ(lent->getBorrower(), static_cast<world::IObject*>(borrower));
}

TEST_F(SoundRuntimeTest, TheCountdownNamesOnlyItsFiveIndices)
{
    struct Case {
        int team;
        int index;
        const char* name;
    };
    const Case cases[] = {{1, 1, "ReloadTimeTeam1_1"}, {1, 5, "ReloadTimeTeam1_5"}, {2, 3, "ReloadTimeTeam2_3"},
                          {7, 2, "ReloadTimeTeam2_2"}, {-1, 4, "ReloadTimeTeam2_4"}, {1, 0, ""},
                          {1, 6, ""},                  {2, -1, ""},                  {1, 2147483647, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.team) + "/" + std::to_string(c.index));
        EXPECT_EQ(game::CountdownSoundCompRuntime::countdownSoundName(c.team, c.index), c.name);
    }
}

TEST_F(SoundRuntimeTest, TheCountdownCallsEachIndexOncePerReloadAndIgnoresOthers)
{
    auto* component = new SoundfulCountdownComp();
    // Indices outside 1 to 5 are kept by the template but have no sound.
    for (auto [index, seconds] : {std::pair{1, 3}, {2, 2}, {3, 1}, {0, 9}, {6, 9}, {-1, 9}})
        ASSERT_TRUE(component->addReloadTimeSound(index, seconds));
    rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
    component->release();
    arm("rifle", "");
    auto* countdown = dynamic_cast<SoundfulCountdown*>(sound());
    ASSERT_NE(countdown, nullptr);
    const std::set<std::string> looked(countdown->looked.begin(), countdown->looked.end());
    EXPECT_EQ(looked.size(), 21u) << "eleven sounds and ten countdown calls";
    EXPECT_FALSE(looked.count("ReloadTimeTeam1_0"));
    EXPECT_FALSE(looked.count("ReloadTimeTeam1_6"));

    using Called = std::set<int>;
    struct Case {
        int secondsLeft;
        int team;
        Called called;
    };
    // One reload, step by step: the set only grows.
    const Case reload[] = {
        {5, 1, {}},        {3, 1, {}},     {2, 1, {1}},    {2, 1, {1}},    {0, 1, {1}},
        {1, 0, {1}},       {1, 1, {1, 2}}, {-4, 1, {1, 2}}, {0, 2, {1, 2}},
    };
    for (const Case& c : reload) {
        SCOPED_TRACE(std::to_string(c.secondsLeft) + " s, team " + std::to_string(c.team));
        countdown->onReloadCountdown(c.secondsLeft, c.team);
        EXPECT_EQ(countdown->getCalled(), c.called);
    }
    // A new burst or activation starts the next reload's calls afresh.
    countdown->resetBurst();
    EXPECT_TRUE(countdown->getCalled().empty());
    countdown->onReloadCountdown(1, 2);
    EXPECT_EQ(countdown->getCalled(), (Called{1, 2}));
    countdown->activate();
    EXPECT_TRUE(countdown->getCalled().empty());
    countdown->onReloadCountdown(-2147483647 - 1, 1);
    countdown->onReloadCountdown(2147483647, 1);
    EXPECT_TRUE(countdown->getCalled().empty());
}

TEST_F(SoundRuntimeTest, AFirearmInAPlayerControlObjectCountsDownItsReload)
{
    struct Case {
        int team;
        bool inObject;
        std::set<int> called;
    };
    // Whole seconds: the entry at 1 second would need 0 left, when the
    // countdown is over, so it never calls.
    const Case cases[] = {{1, true, {1, 2}}, {2, true, {1, 2}}, {0, true, {}}, {1, false, {}}};
    run("ObjectTemplate.create PlayerControlObject tank\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.team) + (c.inObject ? " in the tank" : " held alone"));
        auto* component = new SoundfulCountdownComp();
        for (auto [index, seconds] : {std::pair{1, 3}, {2, 2}, {3, 1}})
            component->addReloadTimeSound(index, seconds);
        rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
        component->release();
        arm("rifle", "ObjectTemplate.createComponent DefaultAmmoComp\nObjectTemplate.ammo.reloadTime 4\n");
        world::IObject* tank = templates->findTemplate("tank")->createObject();
        made.push_back(tank);
        static_cast<world::IPlayerControlObject*>(tank->queryInterface(world::kIdPlayerControlObject))
            ->setTeam(c.team);
        if (c.inObject)
            tank->addChild(weapon);
        auto* countdown = dynamic_cast<SoundfulCountdown*>(sound());
        ASSERT_NE(countdown, nullptr);
        press();
        for (int n = 0; n < 10; ++n)
            step(weapon);
        player.currentInput = io::PIFire;
        weapon->handleAction(10, &player);
        step(weapon);
        EXPECT_TRUE(countdown->getCalled().empty()) << "four seconds are left";
        for (int n = 0; n < 150; ++n)
            step(weapon);
        EXPECT_EQ(countdown->getCalled(), c.called);
        if (c.inObject)
            tank->removeChild(weapon);
    }
}

} // namespace
