// The sound runtimes on a real firearm: the template halves make them, a
// noisy weapon's shots reach the trigger manager (a burst's refires do
// not), nothing plays on the server, and the reload countdown calls each
// of its five sounds once per reload.

#include "FireArmTestSupport.h"

#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Weapons/AimComponents/SoundCompRuntime.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/IPlayerControlObject.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A trigger that hears every shot wherever it is.
class ShotListener final : public game::ITriggerObject {
public:
    // Asks for weapon shots as its one event, and together with the unlimited range below this
    // makes the count in heard depend on what the firearm reports, not on where it stands.
    int getEvents() override { return game::TEKWeaponFired; }
    bool isInRange(const math::Vec3&) override { return true; }
    void onEvent(int kind, world::IObject* source) override { heard.push_back({kind, source}); }
    void test() override {}
    bool hasObjectsNear() override { return true; }
    void prepare() override {}
    bool isReady() override { return true; }

    struct Heard {
        int kind;
        // A borrowed pointer, used for comparing identity while the weapon is still alive.
        world::IObject* source;
    };
    std::vector<Heard> heard;
};

// A countdown runtime whose template holds every sound it asks for, so
// the countdown's calls show; it records the names it looked up, what it
// did with its sounds (as "play Fire3P 3", "stop Zoom", "cue Fire3P 1")
// and the shot records it was handed. Sounds named in modes have that
// play mode.
class SoundfulCountdown final : public game::CountdownSoundCompRuntime {
public:
    explicit SoundfulCountdown(game::CountdownSoundComp* component) : CountdownSoundCompRuntime(component) {}
    std::vector<std::string> looked;
    std::vector<std::string> did;
    std::vector<game::ShotRecord> shots;
    std::map<std::string, int> modes;

    void onProjectileLaunched(const game::ShotRecord& shot) override
    {
        // Recorded before the base class acts, so a shot shows up here even when the base decides
        // to play nothing for it.
        shots.push_back(shot);
        CountdownSoundCompRuntime::onProjectileLaunched(shot);
    }

protected:
    // Stands in for the real lookup and succeeds for whatever name is asked. It can record a call
    // only once this class is constructed, since virtual calls made from a base constructor do not
    // reach an override.
    void* lookupSound(const std::string& name) override
    {
        looked.push_back(name);
        // The handle is the address of the stored string. A deque keeps its elements in place when
        // it grows at the end, so earlier handles stay valid; a vector could move them.
        return &names.emplace_back(name);
    }
    // Works for handles that lookupSound of this runtime gave out; a null or foreign pointer must
    // not get here.
    static const std::string& nameOf(void* sound) { return *static_cast<const std::string*>(sound); }
    // The mode is looked up by name at the time of the call, so a test can fill modes after the
    // runtime has been made. A name without an entry gives PMNone.
    int playModeOf(void* sound) override
    {
        auto found = modes.find(nameOf(sound));
        return found == modes.end() ? PMNone : found->second;
    }
    // The recorders do not call the base class, so the text in did is their whole effect, kept in
    // call order.
    void playSound(void* sound, int times) override { did.push_back("play " + nameOf(sound) + " " + std::to_string(times)); }
    void startSound(void* sound, bool cue) override { did.push_back("start " + nameOf(sound) + (cue ? " 1" : " 0")); }
    void cueSound(void* sound, int cue) override { did.push_back("cue " + nameOf(sound) + " " + std::to_string(cue)); }
    void stopSound(void* sound) override { did.push_back("stop " + nameOf(sound)); }

private:
    std::deque<std::string> names;
};

// The template half that makes the recording runtime. No script name leads to it here, so tests
// file it on a firearm template with setComponent.
class SoundfulCountdownComp final : public game::CountdownSoundComp {
public:
    core::IRefCounted* createRuntimeComponent() override
    {
        return static_cast<world::IObjectExtension*>(new SoundfulCountdown(this));
    }
};

// Tests call arm to get a weapon in the player's hands, press to fire it and step to let time
// pass; sound then finds the runtime of the weapon armed last. The listener is already active, so
// whatever is reported after SetUp lands in heard.
class SoundRuntimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        // Firearms report through the global manager. If it were not this one, the cases that
        // expect no report would pass for the wrong reason.
        ASSERT_EQ(game::g_triggerManager, &triggers);
        triggers.addTrigger(&listener);
        // The listener is added first and the update follows, after which it must count as active.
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
        // A test that arms nothing leaves the pointer null.
        if (weapon)
            weapon->detach(&player, nullptr);
        // Members are destroyed in reverse order, so the listener goes before the manager.
        // Clearing here keeps the manager from holding a pointer to a listener that no longer
        // exists.
        triggers.clear();
        FireArmFixture::TearDown();
    }

    // A held, selected weapon of the named template after the script.
    game::GenericFireArm* arm(const std::string& name, const std::string& script)
    {
        // The player lets go of the previous weapon before the pointer to it is overwritten.
        if (weapon)
            weapon->detach(&player, nullptr);
        // The script runs before the weapon is made, so the new firearm starts with those
        // settings. Settings from earlier calls on the same template remain. As makeWeapon takes
        // no name, a test that arms a template of its own also points rifle at it first.
        run("ObjectTemplate.activeSafe GenericFireArm " + name + "\n" + script);
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
        weapon->select();
        player.currentInput = io::PIFire;
        return weapon;
    }
    game::DefaultSoundCompRuntime* sound() const
    {
        // Two steps: the extension pointer becomes the sound interface, and the checked cast then
        // finds the runtime behind it. The result is null if the runtime is of another type, so
        // callers test it before use.
        return dynamic_cast<game::DefaultSoundCompRuntime*>(
            static_cast<game::ISoundComp*>(weapon->getExtension(game::kIdSoundComp, game::kIdSoundComp)));
    }
    // Presses and releases without a step between, so automatic fire yields a single shot. The
    // input is set again for the release, which therefore does not depend on what handling the
    // press left there.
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
    // The weapon armed last, not a list: a test that needs an earlier one must keep its own
    // pointer.
    game::GenericFireArm* weapon = nullptr;
};

TEST_F(SoundRuntimeTest, TheTemplateHalvesMakeRuntimesWithEmptyHandlesThatFollowTheirSettings)
{
    arm("rifle", "ObjectTemplate.createComponent DefaultSoundComp\n");
    game::DefaultSoundCompRuntime* plain = sound();
    ASSERT_NE(plain, nullptr);
    // A countdown runtime would also pass the cast in sound(), so this tells the two kinds apart.
    EXPECT_EQ(dynamic_cast<game::CountdownSoundCompRuntime*>(plain), nullptr);
    for (int s = 0; s < game::DefaultSoundCompRuntime::SoundCount; ++s)
        EXPECT_EQ(plain->getSound(static_cast<game::DefaultSoundCompRuntime::Sound>(s)), nullptr);
    EXPECT_TRUE(plain->isNoisy());
    // With -1 there is no cap: a burst of three hands over all its shots, while a cap of 0 hands
    // over none.
    EXPECT_EQ(plain->getMaxSoundsPerBurst(), -1);
    // A property command reaches the existing firearm at once.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.sound.noisy 0\n");
    EXPECT_FALSE(plain->isNoisy());

    // The second sound component takes the place of the first for weapons made from now on. The
    // plain pointer belongs to the weapon just put down and is not used again.
    arm("rifle", "ObjectTemplate.createComponent CountdownSoundComp\n");
    auto* countdown = dynamic_cast<game::CountdownSoundCompRuntime*>(sound());
    ASSERT_NE(countdown, nullptr);
    for (int team : {1, 2})
        for (int index = 1; index <= 5; ++index)
            EXPECT_EQ(countdown->getCountdownSound(team, index), nullptr);
}

// Checks that being noisy is what gets a shot reported, for both kinds of sound component, and
// that the report names the weapon as its source.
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
        // The weapon that arm makes must come from this template, not from the one of the previous
        // case.
        rifle = fireArm(name);
        ASSERT_NE(rifle, nullptr);
        arm(name, c.script);
        // Cleared after arming, so the count covers the one press that follows.
        listener.heard.clear();
        press();
        ASSERT_EQ(listener.heard.size(), c.reports);
        for (const ShotListener::Heard& h : listener.heard) {
            EXPECT_EQ(h.kind, game::TEKWeaponFired);
            // The cast compares both pointers as the same base class; the source is the firearm
            // and not the player holding it.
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
    // 900 rounds a minute lie above the limit of 300.
    EXPECT_FALSE(s->isSlowFire());
    // Just the rate is given: the sound component and the burst settings are still on the rifle's
    // template from the call before.
    arm("rifle", "ObjectTemplate.fire.roundsPerMinute 300\n");
    EXPECT_TRUE(sound()->isSlowFire()) << "300 shots a minute or fewer";
    arm("rifle", "ObjectTemplate.fire.roundsPerMinute 900\n");
    // Arming made a new weapon, so the runtime must be fetched again; the old pointer belongs to
    // the earlier one.
    s = sound();
    listener.heard.clear();
    press();
    // At 900 rounds a minute a shot follows about every 0.067 seconds, and the loop has to outlast
    // the two refires for the count of one to mean anything.
    for (int i = 0; i < 20; ++i)
        step(weapon);
    EXPECT_EQ(listener.heard.size(), 1u) << "the two refires are not reported";
    // Every handle is empty, so nothing that playing would change moved.
    EXPECT_EQ(s->getSkipShots(), 0);
    EXPECT_FALSE(s->isLoopingFire());
    EXPECT_FALSE(s->isBurstHeld());
    EXPECT_EQ(s->getReloadStepState(), 0);
}

// The lender keeps its sound runtime when another firearm borrows it, and the runtime then points
// back to the borrower.
TEST_F(SoundRuntimeTest, ABorrowedSoundKnowsItsBorrower)
{
    arm("rifle", "ObjectTemplate.createComponent DefaultSoundComp\n");
    game::GenericFireArm* lender = weapon;
    game::DefaultSoundCompRuntime* lent = sound();
    ASSERT_NE(lent, nullptr);
    // Made without arm, so weapon still names the lender and TearDown detaches the firearm the
    // player really holds.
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
    // Team 1 has names of its own and other numbers, such as 7 or -1, fall to team 2. An index
    // outside 1 to 5 gives an empty name, tried just past both ends and at the largest int.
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
    // The pairs added below are an index and a number of seconds. An entry is due once fewer
    // seconds than its own are left, but more than none. The three odd indices get 9 seconds so
    // that they would be due from the first step if they were not ignored.
    auto* component = new SoundfulCountdownComp();
    // Indices outside 1 to 5 are kept by the template but have no sound.
    for (auto [index, seconds] : {std::pair{1, 3}, {2, 2}, {3, 1}, {0, 9}, {6, 9}, {-1, 9}})
        ASSERT_TRUE(component->addReloadTimeSound(index, seconds));
    rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
    // Gives back the reference held since new; from here on the component lives through the
    // template.
    component->release();
    // The empty script leaves the component just filed as it is.
    arm("rifle", "");
    auto* countdown = dynamic_cast<SoundfulCountdown*>(sound());
    ASSERT_NE(countdown, nullptr);
    // A set, because the check is about distinct names and not about how often one is looked up.
    const std::set<std::string> looked(countdown->looked.begin(), countdown->looked.end());
    EXPECT_EQ(looked.size(), 21u) << "eleven sounds and ten countdown calls";
    EXPECT_FALSE(looked.count("ReloadTimeTeam1_0"));
    EXPECT_FALSE(looked.count("ReloadTimeTeam1_6"));

    using Called = std::set<int>;
    // Index 1 is set for 3 seconds, so 3 left is too early and 2 left calls it. With 1 left index
    // 2 is due, but team 0 calls nothing; the same second for team 1 does. At 0 or below nothing
    // is added, which is why index 3, set for 1 second, stays silent.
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
    // Seconds may be skipped: 1 is below both 3 and 2, so a single call catches up on both
    // indices.
    countdown->onReloadCountdown(1, 2);
    EXPECT_EQ(countdown->getCalled(), (Called{1, 2}));
    countdown->activate();
    EXPECT_TRUE(countdown->getCalled().empty());
    // The smallest int, written as a difference because its digits alone do not fit an int before
    // the minus applies. It counts as a finished reload, and the largest int is too early for all
    // entries.
    countdown->onReloadCountdown(-2147483647 - 1, 1);
    countdown->onReloadCountdown(2147483647, 1);
    EXPECT_TRUE(countdown->getCalled().empty());
}

// Runs the countdown through a real reload instead of calling it directly. It needs a player
// control object around the firearm and a team other than 0.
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
        // A fresh component for each case, filed over the one before, so the entries do not pile
        // up on the shared rifle template.
        auto* component = new SoundfulCountdownComp();
        for (auto [index, seconds] : {std::pair{1, 3}, {2, 2}, {3, 1}})
            component->addReloadTimeSound(index, seconds);
        rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
        component->release();
        arm("rifle", "ObjectTemplate.createComponent DefaultAmmoComp\nObjectTemplate.ammo.reloadTime 4\n");
        world::IObject* tank = templates->findTemplate("tank")->createObject();
        made.push_back(tank);
        // The team is set on the tank. In the last case the tank has team 1 too, but the weapon is
        // not its child and the countdown stays silent.
        static_cast<world::IPlayerControlObject*>(tank->queryInterface(world::kIdPlayerControlObject))
            ->setTeam(c.team);
        if (c.inObject)
            tank->addChild(weapon);
        auto* countdown = dynamic_cast<SoundfulCountdown*>(sound());
        ASSERT_NE(countdown, nullptr);
        // One shot is fired and given ten steps to finish before the reload is asked for.
        press();
        for (int n = 0; n < 10; ++n)
            step(weapon);
        player.currentInput = io::PIFire;
        weapon->handleAction(10, &player);
        step(weapon);
        // The largest entry is 3 seconds, so the start of a four second reload must not call
        // anything yet.
        EXPECT_TRUE(countdown->getCalled().empty()) << "four seconds are left";
        // Long enough for the four seconds to run out, passing 2 left for index 1 and 1 left for
        // index 2.
        for (int n = 0; n < 150; ++n)
            step(weapon);
        EXPECT_EQ(countdown->getCalled(), c.called);
        // Undoes addChild before the next case or TearDown detaches the weapon from the player.
        if (c.inObject)
            tank->removeChild(weapon);
    }
}

// A firearm whose sound component records everything: its template is the
// rifle with the script applied.
class RecordedSoundTest : public SoundRuntimeTest {
protected:
    SoundfulCountdown* armRecorded(const std::string& script)
    {
        // The counter rises with each call, giving a template that carries no settings over from
        // an earlier case.
        const std::string name = "loud" + std::to_string(made.size()) + std::to_string(templatesMade++);
        run("ObjectTemplate.create GenericFireArm " + name +
            "\nObjectTemplate.projectileTemplate bullet\nObjectTemplate.velocity 800\n"
            "ObjectTemplate.createComponent SingleFireComp\n");
        game::GenericFireArmTemplate* t = fireArm(name);
        auto* component = new SoundfulCountdownComp();
        // Filed before arm runs the script, so sound settings in the script land on the recording
        // component.
        t->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
        component->release();
        // Makes arm build its weapon from the new template.
        rifle = t;
        arm(name, script);
        return dynamic_cast<SoundfulCountdown*>(sound());
    }
    // One press and release, then enough steps for a burst to end.
    void shoot()
    {
        press();
        for (int i = 0; i < 30; ++i)
            step(weapon);
    }
    int templatesMade = 0;
};

TEST_F(RecordedSoundTest, EachShotHandsTheSoundItsRoundCountUpToTheBurstCap)
{
    struct Heard {
        int burstCount;
        int rounds;
    };
    struct Case {
        const char* script;
        std::vector<Heard> heard;
    };
    // Cases without a fire rate of their own get these three-round burst settings put in front.
    const std::string burst = "ObjectTemplate.fire.addFireRate 1\nObjectTemplate.fire.burstSize 3\n";
    const std::string automatic = "ObjectTemplate.fire.addFireRate 2\nObjectTemplate.createComponent DefaultAmmoComp\n";
    // The expected rounds are the smaller of burst size and cap. With a cap of 2 the first two
    // shots report 2 rounds and the third is not handed over at all. An automatic shot reports a
    // full magazine, 30 or the 2 set by the script, though a single round is fired.
    const Case cases[] = {
        {"ObjectTemplate.fire.addFireRate 0\n", {{0, 1}}},
        // Every shot of the burst, each for the burst's rounds.
        {"", {{0, 3}, {1, 3}, {2, 3}}},
        {"ObjectTemplate.sound.maxSoundsPerBurst 1\n", {{0, 1}}},
        {"ObjectTemplate.sound.maxSoundsPerBurst 2\n", {{0, 2}, {1, 2}}},
        {"ObjectTemplate.sound.maxSoundsPerBurst 0\n", {}},
        // Automatic fire: the magazine's worth, at most what was loaded.
        {"AUTO", {{0, 30}}},
        {"AUTO ObjectTemplate.ammo.magSize 2\n", {{0, 2}}},
    };
    for (const Case& c : cases) {
        std::string script = c.script;
        // Searching backwards from position 0 can match just at the start, so this is a prefix
        // test. The four marker letters are then cut off and the rest of the script is kept.
        if (script.rfind("AUTO", 0) == 0)
            script = automatic + script.substr(4);
        else if (script.find("addFireRate") == std::string::npos)
            script = burst + script;
        SCOPED_TRACE(script);
        SoundfulCountdown* s = armRecorded(script);
        ASSERT_NE(s, nullptr);
        shoot();
        // Must hold before the loop below indexes shots by the expected list.
        ASSERT_EQ(s->shots.size(), c.heard.size());
        for (std::size_t i = 0; i < c.heard.size(); ++i) {
            EXPECT_EQ(s->shots[i].burstCount, c.heard[i].burstCount) << i;
            EXPECT_EQ(s->shots[i].soundRoundCount, c.heard[i].rounds) << i;
            // Each shot uses one round, whatever number of rounds its sound stands for.
            EXPECT_EQ(s->shots[i].roundsUsed, 1) << i;
        }
    }
}

TEST_F(RecordedSoundTest, AOneShotFireSoundCoversABurstOrLoopsInAutomaticFire)
{
    struct Case {
        const char* script;
        std::vector<std::string> did;
    };
    const Case cases[] = {
        // Three rounds at once, then two shots without a sound.
        {"ObjectTemplate.fire.addFireRate 1\nObjectTemplate.fire.burstSize 3\n", {"play Fire3P 3"}},
        // Slow fire plays once for every shot and skips nothing.
        {"ObjectTemplate.fire.addFireRate 1\nObjectTemplate.fire.burstSize 3\nObjectTemplate.fire.roundsPerMinute 300\n",
         {"play Fire3P 1", "play Fire3P 1", "play Fire3P 1"}},
        // Automatic fire starts the loop; the input change stops all three
        // fire sounds.
        {"ObjectTemplate.fire.addFireRate 2\n",
         {"start Fire3P 0", "stop Fire1P", "stop Fire1P_Outdoor", "stop Fire3P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        SoundfulCountdown* s = armRecorded(c.script);
        ASSERT_NE(s, nullptr);
        // The runtime exists only after arming, and the mode is read when a shot sounds, so
        // setting it here is early enough.
        s->modes["Fire3P"] = SoundfulCountdown::PMRepeat;
        // Arming deploys the weapon and records a sound for it, which the expected lists leave
        // out.
        s->did.clear();
        shoot();
        EXPECT_EQ(s->did, c.did);
        // The burst's first sound covers three rounds, leaving two shots to skip; both must be
        // used up by now, or the next burst would start silent.
        EXPECT_EQ(s->getSkipShots(), 0);
        EXPECT_FALSE(s->isLoopingFire());
    }
}

TEST_F(RecordedSoundTest, DeployAndPutAwayFollowThePlayersFlagEight)
{
    const std::vector<std::string> alwaysStopped = {"stop Reload1P", "stop Reload3P", "stop Zoom"};
    std::vector<std::string> countdownStops;
    // The stops are compared as an ordered list: team 1 with its five indices first, then team 2.
    for (int team : {1, 2})
        for (int index = 1; index <= 5; ++index)
            countdownStops.push_back("stop ReloadTimeTeam" + std::to_string(team) + "_" + std::to_string(index));
    for (bool muted : {false, true}) {
        SCOPED_TRACE(muted ? "flag 8" : "no flag");
        // Set before arming, because arm selects the weapon and that is when the deploy sound is
        // decided.
        player.flags = muted ? 8u : 0u;
        // A tick other than 0 lets the check below tell a recorded deploy from none.
        core::setTick(100);
        SoundfulCountdown* s = armRecorded("");
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isDeployed());
        // Not cleared beforehand, so this covers all that happened since the runtime was made.
        EXPECT_EQ(s->did, muted ? std::vector<std::string>{} : std::vector<std::string>{"play Deploy3P 1"});
        EXPECT_EQ(s->getLastDeployTick(), muted ? 0u : 100u);
        s->did.clear();
        weapon->deselect();
        std::vector<std::string> stopped = alwaysStopped;
        // With flag 8 the two deploy sounds are left alone; the reload, zoom and countdown sounds
        // are stopped either way.
        if (!muted) {
            stopped.push_back("stop Deploy1P");
            stopped.push_back("stop Deploy3P");
        }
        stopped.insert(stopped.end(), countdownStops.begin(), countdownStops.end());
        EXPECT_EQ(s->did, stopped);
        // A second deploy within ten ticks plays nothing.
        s->did.clear();
        // Five ticks after the deploy at 100, inside the ten tick limit. With flag 8 the silence
        // comes from the flag instead.
        core::setTick(105);
        weapon->select();
        EXPECT_TRUE(s->did.empty());
    }
    player.flags = 0;
}

TEST_F(RecordedSoundTest, AnAutomaticReloadStartedAtOnceCanPlayTheClosingReloadSound)
{
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        SoundfulCountdown* s = armRecorded(std::string("ObjectTemplate.createComponent DefaultAmmoComp\n"
                                                       "ObjectTemplate.ammo.magSize 1\nObjectTemplate.ammo.autoReload 1\n"
                                                       "ObjectTemplate.ammo.forceSoundPostReloadOnReload ") +
                                           (forced ? "1\n" : "0\n"));
        ASSERT_NE(s, nullptr);
        // The test drives the ammo component directly, so no shot runs through the weapon and no
        // fire sound gets into the record.
        auto* ammo = static_cast<game::IAmmoComp*>(weapon->getExtension(game::kIdAmmoComp, game::kIdAmmoComp));
        ASSERT_NE(ammo, nullptr);
        s->did.clear();
        core::setTick(200);
        ammo->onFired(4, 1);
        // The shot ended a tick ago: the reload starts at once.
        ammo->onShotComplete(199);
        EXPECT_EQ(ammo->getAmmoState(), 3);
        // The trailing 1 is the cue argument of startSound. Without the forced setting the same
        // reload starts but records no sound at all.
        EXPECT_EQ(s->did, forced ? std::vector<std::string>{"start Reload3P 1"} : std::vector<std::string>{});
    }
}

} // namespace
