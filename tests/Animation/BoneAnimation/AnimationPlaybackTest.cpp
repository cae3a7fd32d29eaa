/*
 * Exercises bone animation playback without a model: each test fills empty bundle and trigger
 * tables by hand, drives one instance through updates or direct trigger calls, then reads back its
 * list of playing records. A trigger starts a bundle, the instance keeps a record for it in
 * priority order, and update advances time and fade weight and drops records that are done. A
 * record that is not requested again before an update starts to leave, so many tests repeat
 * startBundle before each step. Time moves only by the steps passed in, apart from the delayed
 * reset, which reads the game clock.
 */
#include "AnimationWorld.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/MovementTriggers.h"
#include "Animation/BoneAnimation/PlayingBundle.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Animation/BoneAnimation/ValueHolder.h"
#include "Core/SimulationClock.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace anim;
using anim::test::AnimationWorld;
using math::Vec3;

namespace {

// A loaded system with empty tables, and an instance of it.
class Playback : public AnimationWorld {
protected:
    // The empty script gives a loaded system with nothing in its tables, so whatever plays was
    // added by the test itself. A fatal failure here skips the test body, but TearDown still runs,
    // which works with the instance still null.
    void SetUp() override
    {
        AnimationWorld::SetUp();
        system = g_animationSystemManager->acquire(write("s.con", ""));
        postLoad();
        ASSERT_TRUE(system->isLoaded());
        instance.reset(system->createInstance());
    }
    void TearDown() override
    {
        // The instance goes before its system is released, because it was created by that system
        // and its records refer to the system's bundles and triggers.
        instance.reset();
        g_animationSystemManager->release(system);
        AnimationWorld::TearDown();
    }
    TriggerTable& triggers() { return *system->getTriggerTable(); }
    Bundle* bundle(const std::string& name, float length, bool looping = true)
    {
        // The table keeps the bundle and the test only borrows the pointer, which is dead after
        // deleteBundle or reloadScript. Length is set by hand, so no animation file is needed; a
        // later addAnimation can overwrite it.
        Bundle* b = system->getBundleTable()->createBundle(name);
        b->length = length;
        b->isLooping = looping;
        return b;
    }
    Trigger* trigger(const std::string& type, const std::string& name, Bundle* b = nullptr)
    {
        // The new trigger is not numbered here. Its index, which becomes the priority of its
        // records, stays 0 until numberTriggers runs, so tests that compare priorities call that
        // after adding their triggers.
        Trigger* t = triggers().createTrigger(type, name);
        if (b)
            t->addBundle(b);
        return t;
    }
    std::vector<std::string> playing() const
    {
        // Gives name@priority in list order, so a single comparison checks which bundles play,
        // their priorities and their order.
        std::vector<std::string> names;
        for (const auto& record : instance->getPlaying())
            names.push_back(record->getBundle().getName() + "@" + std::to_string(record->priority));
        return names;
    }
    // The position is not checked, so tests assert the size first where the list might be empty.
    // The pointer is borrowed from the instance and lasts only as long as the record stays in the
    // list.
    PlayingBundle* record(int position) const { return instance->getPlaying()[static_cast<std::size_t>(position)].get(); }

    AnimationSystem* system = nullptr;
    std::unique_ptr<AnimationSystemInstance> instance;
};

TEST_F(Playback, AnInstancePlaysItsStartupAndRootTrees)
{
    Bundle* wave = bundle("Wave", 1.0f, false);
    Bundle* idle = bundle("Idle", 2.0f);
    Trigger* root = trigger("Trigger", "root", idle);
    trigger("Trigger", "startup", wave);
    Trigger* post = trigger("Trigger", "postRoot", bundle("Breathe", 1.0f));
    // Numbering must come after the three triggers exist and before the first update, since the
    // records take their priority from it.
    triggers().numberTriggers();
    instance->update(nullptr, 0.05f);
    EXPECT_EQ(instance->getRootTrigger(), root);
    // Numbered by name: postRoot 1, root 2, startup 3.
    EXPECT_EQ(playing(), (std::vector<std::string>{"Breathe@1", "Idle@2", "Wave@3"}));
    EXPECT_TRUE(instance->isOneShotPlaying());
    EXPECT_EQ(post->index, 1);
    EXPECT_TRUE(record(0)->fromPostRoot);
    EXPECT_FALSE(record(1)->fromPostRoot);
    // The start-up tree is tried once only.
    instance->update(nullptr, 0.05f);
    EXPECT_EQ(playing().size(), 3u);
}

TEST_F(Playback, RecordsAreKeptInPriorityOrderAndReused)
{
    Trigger* t = trigger("Trigger", "t");
    Bundle* a = bundle("A", 1.0f);
    Bundle* b = bundle("B", 1.0f);
    Bundle* c = bundle("C", 1.0f);
    // Equal priorities keep the order of starting: A and B both at 5 stay A, B, while C at 3 goes
    // in front of them.
    instance->startBundle(t, a, 5, -1.0f, 1.0f);
    instance->startBundle(t, b, 5, -1.0f, 1.0f);
    instance->startBundle(t, c, 3, -1.0f, 1.0f);
    EXPECT_EQ(playing(), (std::vector<std::string>{"C@3", "A@5", "B@5"}));
    // The search accepts a record of the same bundle whose priority is not above the new one. A at
    // 5 qualifies for 6 and takes the new number without moving, so it stays in front of B at 5:
    // after a reuse the list is not strictly sorted.
    PlayingBundle* first = instance->startBundle(t, a, 6, -1.0f, 1.0f);
    EXPECT_EQ(first, record(1)) << "a record at or below the new priority is reused in place";
    // B at 5 is above 4, so it is passed over and a second B goes in between C at 3 and A at 6.
    // One bundle can therefore have two records at once.
    instance->startBundle(t, b, 4, -1.0f, 1.0f);
    EXPECT_EQ(playing(), (std::vector<std::string>{"C@3", "B@4", "A@6", "B@5"}))
        << "a record above the new priority is not found: a second one is made";
    // C at 3 could have been reused, but the clearing comes first, so the one record left is new.
    instance->startBundle(t, c, 9500, -1.0f, 1.0f);
    EXPECT_EQ(playing(), (std::vector<std::string>{"C@9500"})) << "above 9000 clears every record first";
}

TEST_F(Playback, FirstProcedureFadesSquareTheirProgress)
{
    Trigger* t = trigger("Trigger", "t");
    Bundle* loop = bundle("Loop", 1.0f);
    loop->fadeInTime = 0.2f;
    loop->fadeOutTime = 0.1f;
    instance->startBundle(t, loop, 1, -1.0f, 1.0f);
    // 0.1 s of a 0.2 s fade-in is a progress of 0.5, and its square is the expected 0.25. The
    // second request and step complete the fade at 1.
    instance->update(nullptr, 0.1f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 0.25f);
    instance->startBundle(t, loop, 1, -1.0f, 1.0f);
    instance->update(nullptr, 0.1f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 1.0f);
    // No longer requested: it fades out over its fade-out time.
    instance->update(nullptr, 0.05f);
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 0.25f);
    instance->update(nullptr, 0.05f);
    EXPECT_TRUE(playing().empty());

    // A non-looping bundle: full weight at once, fading over its last 0.1 s.
    Bundle* once = bundle("Once", 1.0f, false);
    once->fadeOutTime = 0.1f;
    instance->startBundle(t, once, 1, -1.0f, 1.0f);
    instance->update(nullptr, 0.5f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 1.0f);
    // Brings the time to 0.88, just short of 0.9 where the last 0.1 s begins, so the weight must
    // still be full.
    instance->update(nullptr, 0.38f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 1.0f);
    // The time becomes 0.93, yet the whole 0.05 s step counts towards the fade, not just the 0.03
    // s beyond 0.9: 0.05 / 0.1 = 0.5, squared 0.25. Counting from 0.9 would give 0.7 squared, or
    // 0.49.
    instance->update(nullptr, 0.05f); // past 0.9: half way through the fade-out
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 0.25f);
    instance->update(nullptr, 0.1f);
    EXPECT_TRUE(playing().empty());

    // Backward: starts at the end.
    instance->startBundle(t, once, 1, -1.0f, -1.0f);
    EXPECT_FLOAT_EQ(record(0)->time, 1.0f);
}

// With useNewSystem a loop that is no longer requested does not fade at once. It runs on to the
// next force-stop point and only then fades out, linearly instead of squared.
TEST_F(Playback, SecondProcedureRunsToItsForceStopPoint)
{
    Trigger* t = trigger("Trigger", "t");
    Bundle* loop = bundle("Loop", 1.0f);
    loop->useNewSystem = true;
    loop->fadeInTime = 0.0f;
    loop->fadeOutTime = 0.2f;
    loop->setForceStopPoints("0.5;1");
    for (int i = 0; i < 3; ++i) {
        instance->startBundle(t, loop, 1, -1.0f, 1.0f);
        instance->update(nullptr, 0.1f);
    }
    EXPECT_NEAR(record(0)->time, 0.3f, 1e-5f);
    // The first update without a request. The time goes from 0.3 to 0.4, and the next of the
    // points 0.5 and 1 is chosen as the place to stop.
    instance->update(nullptr, 0.1f);
    EXPECT_TRUE(record(0)->stopPending);
    EXPECT_FLOAT_EQ(record(0)->stopPoint, 0.5f);
    // 0.4 + 0.15 = 0.55 is past the stop point. This step only arms the countdown with the full
    // fade-out time and takes nothing off it yet.
    instance->update(nullptr, 0.15f); // passes 0.5: the linear fade-out starts
    EXPECT_FLOAT_EQ(record(0)->fadeOutRemaining, 0.2f);
    // The weight lags one update behind the countdown: this step shows 0.2 / 0.2 = 1 while 0.1 s
    // is used up, the next shows 0.1 / 0.2 = 0.5, and the last 0.05 s removes the record.
    instance->update(nullptr, 0.1f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 1.0f);
    instance->update(nullptr, 0.05f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 0.5f);
    instance->update(nullptr, 0.05f);
    EXPECT_TRUE(playing().empty());
}

TEST_F(Playback, AFinishedSecondProcedureRecordPlaysAgainWhenStartedAgain)
{
    Trigger* t = trigger("Trigger", "t");
    Bundle* once = bundle("Once", 1.0f, false);
    once->useNewSystem = true;
    once->fadeInTime = 0.0f;
    once->fadeOutTime = 0.1f;
    instance->startBundle(t, once, 1, -1.0f, 1.0f);
    // Steps past the length of 1, which marks the record as ended but leaves it in the list,
    // because its 0.1 s fade-out has still to run.
    instance->update(nullptr, 1.05f);
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_TRUE(record(0)->ended);
    // The ended record is taken up again and rewound: after the next 0.2 s its time is 0.2, not
    // 1.25, and its weight is back at 1.
    PlayingBundle* again = instance->startBundle(t, once, 1, -1.0f, 1.0f);
    EXPECT_EQ(again, record(0));
    instance->update(nullptr, 0.2f);
    EXPECT_NEAR(record(0)->time, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(record(0)->fadeWeight, 1.0f);
    // Left alone after its end, its fade-out runs down and it goes.
    instance->update(nullptr, 0.9f);
    instance->update(nullptr, 0.05f);
    ASSERT_EQ(playing().size(), 1u);
    instance->update(nullptr, 0.06f);
    EXPECT_TRUE(playing().empty());
}

TEST_F(Playback, SpeedCurvesAndBundlesWithoutLength)
{
    Trigger* t = trigger("Trigger", "t");
    Bundle* curved = bundle("Curved", 2.0f);
    curved->setSpeedKeyPoints("1;2");
    PlayingBundle* r = instance->startBundle(t, curved, 1, -1.0f, 1.0f);
    // The time is written directly to sample the curve without an update. Two key points span the
    // length of 2, so time 1 lies half way between 1 and 2 and gives 1.5; a time beyond the length
    // keeps the last value.
    r->time = 1.0f;
    EXPECT_FLOAT_EQ(r->getSpeedFactor(), 1.5f);
    r->time = 2.0f;
    EXPECT_FLOAT_EQ(r->getSpeedFactor(), 2.0f) << "the end of the curve is its last value";
    r->time = 5.0f;
    EXPECT_FLOAT_EQ(r->getSpeedFactor(), 2.0f);
    instance->clearPlayingBundles();

    // A bundle whose animation file is missing has no length: finished.
    Bundle* empty = bundle("Empty", 1.0f);
    // Adding the missing file replaces the length of 1 given above with 0. The normalized time
    // must then come out as 0 instead of dividing by the length.
    empty->addAnimation(folder() + "missing.baf");
    EXPECT_FLOAT_EQ(empty->length, 0.0f);
    instance->startBundle(t, empty, 2, -1.0f, 1.0f);
    EXPECT_FLOAT_EQ(instance->getNormalizedTimeOfPriority(2), 0.0f);
    EXPECT_TRUE(record(0)->isFinishing());
    instance->update(nullptr, 0.1f);
    EXPECT_TRUE(playing().empty());
}

// The stored text is lower case. The first kind word decides, so "effect:2 sound:5" is effect 2. A
// kind word further into the text still sets the kind but leaves the id at 0, and a number too
// large for an int is held at the int maximum.
TEST_F(Playback, EventTextsGiveTheirKindAndId)
{
    struct Case {
        const char* text;
        const char* stored;
        int kind;
        int id;
    };
    const Case cases[] = {
        {"Sound:12", "sound:12", BEKSound, 12},
        {"hit effect:3", "hit effect:3", BEKEffect, 0},
        {"effect:2 sound:5", "effect:2 sound:5", BEKEffect, 2},
        {"sound:99999999999", "sound:99999999999", BEKSound, 2147483647},
        {"step", "step", BEKNone, 0},
    };
    Bundle* b = bundle("Events", 1.0f);
    for (const Case& c : cases) {
        // One bundle serves all the cases, so the events of the case before must go for events[0]
        // to be the new one.
        b->events.clear();
        b->addEvent(c.text);
        ASSERT_EQ(b->events.size(), 1u);
        EXPECT_EQ(b->events[0].text, c.stored);
        EXPECT_EQ(b->events[0].kind, c.kind) << c.text;
        EXPECT_EQ(b->events[0].id, c.id) << c.text;
    }
}

TEST_F(Playback, ADelayedResetHappensOnlyAfterItsDelay)
{
    Trigger* t = trigger("Trigger", "t");
    Bundle* loop = bundle("Loop", 1.0f);
    core::setGameTime(100.0);
    // The bundle is started before each update in this test, so it is never dropped for lack of a
    // request and an empty list can only come from the reset.
    instance->startBundle(t, loop, 1, -1.0f, 1.0f);
    instance->requestReset(true);
    core::setGameTime(100.1);
    instance->startBundle(t, loop, 1, -1.0f, 1.0f);
    instance->update(nullptr, 0.1f);
    EXPECT_EQ(playing().size(), 1u) << "the first update came too early: the reset is dropped";
    instance->startBundle(t, loop, 1, -1.0f, 1.0f);
    instance->update(nullptr, 0.1f);
    EXPECT_EQ(playing().size(), 1u) << "and it is not pending any longer";
    instance->requestReset(true);
    // One second after the second request, against 0.1 s after the first. The delay therefore lies
    // somewhere between these two.
    core::setGameTime(101.1);
    instance->startBundle(t, loop, 1, -1.0f, 1.0f);
    instance->update(nullptr, 0.1f);
    EXPECT_TRUE(playing().empty());
}

// The instance holds pointers to bundles and triggers, so deleting a definition must also remove
// the records that use it and the root trigger it remembers. Otherwise the next update would
// follow dead pointers.
TEST_F(Playback, DeletedDefinitionsLeaveNoRecordBehind)
{
    Bundle* walk = bundle("Walk", 1.0f);
    Bundle* wave = bundle("Wave", 1.0f);
    Trigger* root = trigger("Trigger", "root", walk);
    Trigger* child = trigger("Trigger", "child", wave);
    root->addChild(child);
    triggers().numberTriggers();
    instance->update(nullptr, 0.05f);
    ASSERT_EQ(playing().size(), 2u);
    // Wave keeps priority 2: the child is numbered after its parent although its name sorts before
    // "root". Deleting a bundle does not renumber anything.
    system->getBundleTable()->deleteBundle(walk);
    EXPECT_EQ(playing(), (std::vector<std::string>{"Wave@2"}));
    EXPECT_TRUE(root->bundles.empty());
    // Deletes the child along with the root, so neither pointer may be used from here on.
    triggers().deleteTrigger(root);
    EXPECT_TRUE(playing().empty()) << "the deleted child's records go too";
    EXPECT_EQ(instance->getRootTrigger(), nullptr);
    instance->update(nullptr, 0.05f);
    EXPECT_TRUE(playing().empty());

    // Reloading the script drops every definition the instance held.
    trigger("Trigger", "root", bundle("Again", 1.0f));
    instance->update(nullptr, 0.05f);
    ASSERT_EQ(playing().size(), 1u);
    // The script file is still empty, so the reload leaves empty tables and the update after it
    // has no root to evaluate.
    EXPECT_TRUE(system->reloadScript());
    EXPECT_TRUE(playing().empty());
    instance->update(nullptr, 0.05f);
    EXPECT_TRUE(playing().empty());
}

TEST_F(Playback, MessagesSentLastOneEvaluation)
{
    Trigger* root = trigger("Trigger", "root");
    auto* shout = static_cast<MessageTrigger*>(trigger("MessageTrigger", "shout", bundle("Shout", 1.0f)));
    // Messages are bit masks: 6 holds the bits 2 and 4, and sending 4 alone is enough to fire the
    // trigger.
    shout->message = 6;
    root->addChild(shout);
    triggers().numberTriggers();
    instance->update(nullptr, 0.05f);
    EXPECT_TRUE(playing().empty());
    instance->sendMessage(4);
    instance->update(nullptr, 0.05f);
    EXPECT_EQ(playing().size(), 1u);
    EXPECT_EQ(instance->getMessages(), 0u);
    EXPECT_EQ(instance->getPreviousMessages(), 0u);
    EXPECT_FALSE(record(0)->active) << "not requested again after the message went";
}

TEST_F(Playback, ProneTriggersFollowTheMovement)
{
    const char* names[] = {"backwardToProne", "rightToProne", "leftToProne", "forwardToProne", "stillToProne",
                           "fromProne"};
    for (const char* name : names)
        trigger("Trigger", name, bundle(std::string("B") + name, 1.0f));
    struct Case {
        Vec3 direction;
        float speed;
        const char* expected;
    };
    const Case cases[] = {
        {Vec3(0.7f, 0, -0.7f), 3.0f, "BbackwardToProne"}, {Vec3(0.7f, 0, 0.1f), 3.0f, "BrightToProne"},
        {Vec3(-0.7f, 0, 0.1f), 3.0f, "BleftToProne"},     {Vec3(0, 0, 1), 3.0f, "BforwardToProne"},
        {Vec3(0.7f, 0, -0.7f), 1.0f, "BstillToProne"},
    };
    for (const Case& c : cases) {
        instance->setMovement(-1.0f, c.direction, c.speed, Vec3());
        instance->setPose(2);
        // Holds in every round only if the fromProne record left by the round before is replaced
        // and not joined by the new one.
        ASSERT_EQ(playing().size(), 1u) << c.expected;
        EXPECT_EQ(record(0)->getBundle().getName(), c.expected);
        instance->setPose(0);
        EXPECT_EQ(record(0)->getBundle().getName(), "BfromProne");
    }
    // A turn from z 0.95 to -0.95 is taken at once, not smoothed.
    instance->setMovement(-1.0f, Vec3(0, 0, 0.95f), 1.0f, Vec3());
    instance->setMovement(0.01f, Vec3(0, 0, -0.95f), 1.0f, Vec3());
    EXPECT_FLOAT_EQ(instance->getDirection().z, -0.95f);
}

TEST_F(Playback, PoseIdleCountAndSwitchTriggers)
{
    // Pose: the child at the pose, or the last one.
    Trigger* pose = trigger("PoseTrigger", "pose");
    for (int i = 0; i < 3; ++i)
        pose->addChild(trigger("Trigger", "p" + std::to_string(i), bundle("P" + std::to_string(i), 1.0f)));
    // Pose 7 is beyond the three children, so the last one, P2, is used. The priority is 0 because
    // the triggers were never numbered.
    instance->setPose(7);
    pose->evaluate(*instance);
    EXPECT_EQ(playing(), (std::vector<std::string>{"P2@0"}));
    instance->setPose(0);
    instance->clearPlayingBundles();

    // Idle: only inside the window, and a window of no width never.
    auto* idle = static_cast<IdleTrigger*>(trigger("IdleTrigger", "idle", bundle("Yawn", 1.0f)));
    // Stand only has to keep playing while time passes: at 100 s it outlasts the longest step of
    // 10.1 s. There is no root trigger yet, so the updates start nothing and the idle trigger acts
    // only when evaluate is called.
    Bundle* stand = bundle("Stand", 100.0f, false);
    stand->playForever = true;
    instance->startBundle(idle, stand, 0, -1.0f, 1.0f);
    instance->update(nullptr, 4.5f);
    idle->evaluate(*instance);
    EXPECT_EQ(playing().size(), 1u) << "4.5 s is before the window";
    // 4.5 and 0.5 are exact as floats, so the sum lands exactly on 5 and tests that the start of
    // the window belongs to it.
    instance->update(nullptr, 0.5f);
    idle->evaluate(*instance);
    EXPECT_EQ(playing().size(), 2u) << "5 s opens it";
    EXPECT_GE(idle->nextIdleTime, 5.0f);
    EXPECT_LE(idle->nextIdleTime, 9.95f);
    instance->clearPlayingBundles();
    instance->startBundle(idle, stand, 0, -1.0f, 1.0f);
    instance->update(nullptr, 10.1f);
    idle->evaluate(*instance);
    EXPECT_EQ(playing().size(), 1u) << "past its end";
    // With both ends at 5, even an idle time of exactly 5 s starts nothing.
    idle->setIdleTime(math::Vec2(5.0f, 5.0f));
    instance->clearPlayingBundles();
    instance->startBundle(idle, stand, 0, -1.0f, 1.0f);
    instance->update(nullptr, 5.0f);
    idle->evaluate(*instance);
    EXPECT_EQ(playing().size(), 1u) << "a window of no width";
    instance->clearPlayingBundles();

    // Count: child 0 until the last record has looped once, then child 1.
    Trigger* count = trigger("CountTrigger", "count");
    count->addChild(trigger("Trigger", "first", bundle("First", 1.0f)));
    count->evaluate(*instance);
    EXPECT_TRUE(playing().empty()) << "one child: nothing";
    count->addChild(trigger("Trigger", "second", bundle("Second", 1.0f)));
    count->evaluate(*instance);
    EXPECT_EQ(playing(), (std::vector<std::string>{"First@0"}));
    // Takes First, of length 1, past its first loop, which is what moves the count on to child 1
    // and sets switch 1.
    instance->update(nullptr, 1.05f);
    count->evaluate(*instance);
    EXPECT_EQ(playing().back(), "Second@0");
    EXPECT_TRUE(instance->getSwitch(1));
    instance->clearPlayingBundles();
    count->evaluate(*instance);
    EXPECT_EQ(playing(), (std::vector<std::string>{"Second@0"})) << "the switch stays set";
    instance->clearPlayingBundles();

    // Switch message: plays forward when its bit goes on, backward when it
    // goes off, nothing while it stays.
    auto* sw = static_cast<MessageTrigger*>(trigger("SwitchMessageTrigger", "root", bundle("Draw", 1.0f, false)));
    sw->message = 1;
    instance->setMessage(1);
    instance->update(nullptr, 0.01f);
    ASSERT_EQ(playing(), (std::vector<std::string>{"Draw@10000"}));
    EXPECT_FLOAT_EQ(record(0)->speed, 1.0f);
    PlayingBundle* first = record(0);
    // The message set with setMessage is still on in this update. Had it lasted for one evaluation
    // like a sent one, the bit would have gone off here and started the backward run.
    instance->update(nullptr, 0.01f);
    EXPECT_EQ(record(0), first) << "no change of the bit starts nothing";
    instance->clearMessage(1);
    // The backward start has priority 10000 too, and since anything above 9000 clears the list
    // first, it replaces the forward record instead of joining it.
    instance->update(nullptr, 0.01f);
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_FLOAT_EQ(record(0)->speed, -1.0f);
}

TEST_F(Playback, MovementTriggersPickTheirBundles)
{
    ValueHolder* range = g_valueHolderManager->createValueHolder("Range");
    auto* forward = static_cast<MovementTrigger*>(trigger("ForwardTrigger", "forward", bundle("Fwd", 1.0f)));
    forward->valueHolder = range;
    struct Case {
        float min, max, directionZ;
        bool starts;
    };
    // Speed 3 lies in 1 to 5, but only for forward movement. Negative limits stand for moving
    // backward, so -1 to -5 needs z -1. Equal limits do not restrict: 2 to 2 starts at speed 3 and
    // backward.
    const Case cases[] = {
        {1, 5, 1, true}, {1, 5, -1, false}, {-1, -5, -1, true}, {2, 2, -1, true},
    };
    for (const Case& c : cases) {
        range->min = c.min;
        range->max = c.max;
        instance->clearPlayingBundles();
        instance->setMovement(-1.0f, Vec3(0, 0, c.directionZ), 3.0f, Vec3());
        forward->evaluate(*instance);
        EXPECT_EQ(!playing().empty(), c.starts) << c.min << " " << c.max << " " << c.directionZ;
    }

    // A walk start without a holder: the foot the last movement left.
    Bundle* left = bundle("Left", 1.0f);
    Bundle* right = bundle("Right", 1.0f);
    Trigger* start = trigger("MovementTrigger", "start", left);
    start->addBundle(right);
    // Each pair is the offset before and after. 0.5 picks Right and leaves 0.7; 0.8 and 0.1 pick
    // Left and leave 0.2. The value left behind is the phase from which the next movement goes on.
    const std::pair<float, float> offsets[] = {{0.5f, 0.7f}, {0.8f, 0.2f}, {0.1f, 0.2f}};
    for (const auto& [before, after] : offsets) {
        instance->clearPlayingBundles();
        instance->startOffset = before;
        start->fire(*instance);
        EXPECT_EQ(record(0)->getBundle().getName(), after == 0.7f ? "Right" : "Left") << before;
        EXPECT_FLOAT_EQ(instance->startOffset, after);
    }

    // Four entries: forward, backward and the two sideways animations.
    Bundle* strafe = bundle("Strafe", 1.0f);
    for (const char* name : {"a.baf", "b.baf", "c.baf", "d.baf"})
        strafe->addAnimation(folder() + name);
    // Set after the entries, because addAnimation can change the length. With the shared phase at
    // 0.25, a new record must start at 0.25 * 2 = 0.5 s.
    strafe->length = 2.0f;
    Trigger* walk = trigger("MovementTrigger", "walk", strafe);
    instance->clearPlayingBundles();
    instance->startOffset = 0.25f;
    instance->setMovement(-1.0f, Vec3(0, 0, 1), 2.0f, Vec3());
    walk->fire(*instance);
    EXPECT_EQ(record(0)->blendA, 3);
    EXPECT_EQ(record(0)->blendB, 0);
    EXPECT_FLOAT_EQ(record(0)->blend, 1.0f);
    EXPECT_FLOAT_EQ(record(0)->time, 0.5f) << "a new record starts at the shared phase";
    // Turning round changes the forward or backward entry, blendB, from 0 to 1.
    instance->setMovement(-1.0f, Vec3(0, 0, -1), 2.0f, Vec3());
    walk->fire(*instance);
    EXPECT_EQ(record(0)->blendB, 1);

    // LookAround: the turning rates give the time and the blend.
    Bundle* look = bundle("Look", 1.0f);
    look->addAnimation(folder() + "a.baf");
    look->addAnimation(folder() + "b.baf");
    Trigger* around = trigger("LookAroundTrigger", "around", look);
    instance->clearPlayingBundles();
    instance->setMovement(-1.0f, Vec3(), 0.0f, Vec3(1, -1, 0));
    around->fire(*instance);
    EXPECT_FLOAT_EQ(record(0)->speed, 0.0f);
    EXPECT_FLOAT_EQ(record(0)->blend, 1.0f);

    // Slope: five entries weighed by the two slopes.
    Bundle* slope = bundle("Slope", 1.0f);
    for (const char* name : {"a.baf", "b.baf", "c.baf", "d.baf", "e.baf"})
        slope->addAnimation(folder() + name);
    Trigger* hill = trigger("SlopeTrigger", "hill", slope);
    instance->clearPlayingBundles();
    // The same slopes are given many times so that a value approaching its target step by step has
    // settled; the tolerance below allows for a small rest.
    for (int i = 0; i < 200; ++i)
        instance->setSurface(0.2f, -0.5f);
    hill->fire(*instance);
    const std::map<int, float>& w = record(0)->weights;
    // Entry 0 keeps full weight. Of the other four only two take part, chosen by the sign of each
    // slope and weighted by its size: -0.5 gives entry 2 a weight of 0.5, and 0.2 gives entry 3 a
    // weight of 0.2.
    ASSERT_EQ(w.size(), 3u);
    EXPECT_FLOAT_EQ(w.at(0), 1.0f);
    EXPECT_NEAR(w.at(2), 0.5f, 1e-5f);
    EXPECT_NEAR(w.at(3), 0.2f, 1e-5f);
}

TEST_F(Playback, TheNetworkStateReadsBackTheSameTriggersAndTimes)
{
    // Nine children under the root, numbered 2 to 10; a chain gives one
    // bundle a trigger numbered above 127.
    Trigger* root = trigger("Trigger", "root");
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i);
        root->addChild(trigger("Trigger", "t" + n, bundle("B" + n, 2.0f + static_cast<float>(i))));
    }
    triggers().numberTriggers();
    // A step of 0 starts the records without moving their times, so the times written below are
    // exactly what is sent.
    instance->update(nullptr, 0.0f);
    ASSERT_EQ(playing().size(), 9u);
    for (int i = 0; i < 9; ++i)
        record(i)->time = 0.2f * static_cast<float>(i + 1);

    std::uint8_t buffer[32] = {};
    net::BitStream out(buffer, sizeof buffer);
    ASSERT_TRUE(instance->writeState(out));
    // The count is a signed 4-bit number, whose largest value is 7. Each record takes 8 bits for
    // the trigger number and 16 for the time, so the state is 172 bits and fits in 22 of the 32
    // bytes.
    EXPECT_EQ(out.getLength(), 4u + 7u * 24u) << "seven records at most";

    std::unique_ptr<AnimationSystemInstance> client(system->createInstance());
    // The client needs its own records before it reads, since the state carries only trigger
    // numbers and times and is matched against what already plays.
    client->update(nullptr, 0.0f);
    net::BitStream in(nullptr, 0);
    in.setReadBuffer(buffer, sizeof buffer);
    ASSERT_TRUE(client->readState(in));
    const auto& theirs = client->getPlaying();
    for (int i = 0; i < 9; ++i) {
        const PlayingBundle& r = *theirs[static_cast<std::size_t>(i)];
        if (i < 2) {
            EXPECT_FLOAT_EQ(r.time, 0.0f) << "the lowest priorities are left out";
            continue;
        }
        EXPECT_EQ(r.getTrigger()->index, record(i)->getTrigger()->index);
        // The time travels as a 16-bit fraction of the length, so one step, length / 65535, is the
        // largest error allowed. For the record at 0.6 s of 4 s that is about 0.00006 s.
        EXPECT_NEAR(r.time, record(i)->time, r.getBundle().length / 65535.0f) << i;
    }

    // Trigger numbers that do not fit are sent as none.
    Trigger* last = root;
    // A chain of 130 puts the root and 129 other triggers above the last one. Parents are numbered
    // before their children, so its number is at least 131, too large for a signed 8-bit field.
    for (int i = 0; i < 130; ++i) {
        Trigger* next = trigger("Trigger", "c" + std::to_string(i));
        last->addChild(next);
        last = next;
    }
    last->addBundle(bundle("Deep", 1.0f));
    triggers().numberTriggers();
    instance->clearPlayingBundles();
    instance->update(nullptr, 0.0f);
    net::BitStream deep(buffer, sizeof buffer);
    ASSERT_TRUE(instance->writeState(deep));
    net::BitStream check(nullptr, 0);
    check.setReadBuffer(buffer, sizeof buffer);
    EXPECT_EQ(check.readSignedInt(4), 7);
    bool sawNone = false;
    for (int i = 0; i < 7; ++i) {
        const int number = check.readSignedInt(8);
        // Reads past the time, so that the next pass begins at the next trigger number.
        check.readUInt(16);
        EXPECT_LE(number, 127);
        sawNone = sawNone || number == AnimationSystemInstance::kNoStateTrigger;
    }
    EXPECT_TRUE(sawNone);

    // A damaged state is refused without touching anything.
    const std::uint8_t shortState[] = {0x02}; // one record announced, none there
    net::BitStream bad(nullptr, 0);
    bad.setReadBuffer(shortState, sizeof shortState);
    // After the 4-bit count only 4 bits are left, while one record needs 24, so the read has to
    // fail.
    EXPECT_FALSE(client->readState(bad));
}

} // namespace
