/*
 * Runs animation systems through their whole life against real script files and a real console. A
 * test writes scripts and bone animations into its own folder, acquires a system by script name,
 * and then looks at its tables, the console's replies, the log or the files it saves. While the
 * manager listens, acquiring only records the script, and the post-load event runs it and reads
 * the animations; with listening off, acquiring does the loading itself. Console commands act on
 * the active system, so a test selects one before it saves or edits. The managers are globals, so
 * each acquired reference is released again by its test.
 */
#include "AnimationWorld.h"

#include "Animation/BoneAnimation/AnimationSystem.h"
#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Animation/BoneAnimation/BoneAnimation.h"
#include "Animation/BoneAnimation/BoneAnimationManager.h"
#include "Animation/BoneAnimation/Bundle.h"
#include "Animation/BoneAnimation/Trigger.h"
#include "Animation/BoneAnimation/ValueHolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

using namespace anim;
using anim::test::AnimationWorld;

namespace {

class AnimationSystems : public AnimationWorld {
protected:
    AnimationSystemManager& systems() { return *g_animationSystemManager; }
    // Asks for a command that does not exist, so tests can compare a hidden command's reply with
    // the console's own answer instead of spelling that text out.
    std::string unknownCommand() { return run("AnimationSystem.noSuchCommand"); }
};

// Gives another spelling of the same path: letters in upper case and slashes turned round, so
// "a/Soldier.con" becomes "A\SOLDIER.CON".
std::string shouted(std::string text)
{
    // The cast to unsigned char matters because toupper is undefined for negative values, which a
    // plain char may hold.
    for (char& c : text)
        c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Follows one system from two acquires through the post-load to its last release, with an
// unrelated animation beside it to show what the post-load drops.
TEST_F(AnimationSystems, TemplatesShareASystemAndThePostLoadReadsWhatItAsked)
{
    // 48 frames at 24 a second last 2 seconds, the bundle length expected further down.
    const std::string walk = writeAnimation("walk.baf", 48);
    const std::string stale = writeAnimation("stale.baf", 24);
    const std::string script = write("Soldier.con", "animationSystem.createAnimation " + walk +
                                                        "\nanimationSystem.createBundle Walk\n"
                                                        "animationBundle.addAnimation " + walk + "\n");
    // An animation an earlier level asked for and read.
    BoneAnimation* old = g_boneAnimationManager->getOrCreateAnimation(stale);
    // This post-load reads the stale animation and uses up the request for it. Nothing asks for it
    // again, so the next post-load may drop it.
    postLoad();
    EXPECT_TRUE(old->isLoaded());

    AnimationSystem* first = systems().acquire(script);
    // The lookup has to ignore case and the direction of slashes, otherwise this would make a
    // second system from the same file.
    AnimationSystem* second = systems().acquire(shouted(script));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "one system for both spellings";
    EXPECT_EQ(first->getRefCount(), 2);
    // The list shows the spelling that came first, and shows it once.
    EXPECT_EQ(systems().listSystems(), script + "\n");
    EXPECT_FALSE(first->isLoaded()) << "scripts wait for the post-load";

    postLoad();
    ASSERT_TRUE(first->isLoaded());
    // The script asked for walk while this post-load ran it, so walk survives the purge that
    // follows from the same event.
    EXPECT_EQ(g_boneAnimationManager->listAnimations(), walk + "\n") << "the stale animation is purged";
    // The script created the bundle as "Walk"; bundle names are found whatever their case.
    const Bundle* bundle = first->getBundleTable()->findBundle("WALK");
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->entries.size(), 1u);
    EXPECT_TRUE(bundle->entries[0].animation->isLoaded());
    EXPECT_FLOAT_EQ(bundle->length, 2.0f) << "lengths are refreshed once the animations are read";

    // A later level that asks for nothing keeps what a live system holds.
    postLoad();
    // No script runs this time, so there is no new request for walk. It stays because the system's
    // bundle still uses it.
    EXPECT_EQ(g_boneAnimationManager->listAnimations(), walk + "\n");

    // The system is made active first so that the release below has something to clear.
    systems().setActive(first);
    // The result is the number of references left: two acquires give 1 and then 0. The pointer may
    // be used between the two calls only because the second reference still holds the system.
    EXPECT_EQ(systems().release(first), 1);
    EXPECT_EQ(systems().getActive(), nullptr) << "any release clears the active system";
    EXPECT_EQ(systems().release(first), 0);
    EXPECT_EQ(systems().listSystems(), "");
    // A null system is accepted and answers 0, the same result as a last release.
    EXPECT_EQ(systems().release(nullptr), 0);
}

// With listening off there is no postLoad() in this test: whatever the script creates must be
// there when acquire returns.
TEST_F(AnimationSystems, WithoutListeningASystemLoadsAtOnceOrNotAtAll)
{
    systems().setListening(false);
    // A script that cannot be read gives null and must leave no entry behind, which the empty list
    // below confirms.
    EXPECT_EQ(systems().acquire(folder() + "missing.con"), nullptr);
    EXPECT_EQ(systems().listSystems(), "");
    AnimationSystem* system = systems().acquire(write("empty.con", "animationSystem.createTrigger Trigger root\n"));
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isLoaded());
    EXPECT_NE(system->getTriggerTable()->findTrigger("root"), nullptr);
    EXPECT_EQ(systems().getActive(), nullptr) << "a system loaded before it had a name deselects everything";
    systems().release(system);
}

// Covers a script that calls for its own reload halfway through, in both loading modes.
TEST_F(AnimationSystems, AScriptThatReloadsItsOwnSystemEndsWithOneErrorLine)
{
    // Loaded at once, and at the post-load: the reload inside the script is
    // refused, the tables the load fills stay.
    const std::string lines = "animationSystem.createTrigger Trigger root\n"
                              "animationSystem.reloadScript\n"
                              "animationSystem.createBundle After\n";
    // With false the script runs inside acquire, with true it runs inside postLoad(). The
    // expectations are the same for both.
    for (bool listening : {false, true}) {
        systems().setListening(listening);
        // The capture lives for one pass of the loop, so the count of exactly one error line
        // starts afresh for each mode.
        iotest::LogCapture log;
        // Each mode gets its own file name, since a system is found by the name of its script.
        const std::string script = write(listening ? "later.con" : "atonce.con", lines);
        AnimationSystem* system = systems().acquire(script);
        ASSERT_NE(system, nullptr);
        if (listening)
            postLoad();
        ASSERT_TRUE(system->isLoaded()) << listening;
        // The trigger comes from the line before the refused reload and the bundle from the line
        // after it. Finding both shows that the tables were kept and that the script ran on to its
        // end.
        EXPECT_NE(system->getTriggerTable()->findTrigger("root"), nullptr);
        EXPECT_NE(system->getBundleTable()->findBundle("After"), nullptr);
        EXPECT_EQ(log.count("AnimationSystem.reloadScript: the animation system " + script +
                            " is still loading its script"),
                  1)
            << ::testing::PrintToString(log.lines());
        // Once loaded, the system reloads as before.
        systems().setActive(system);
        // The log is counted before this call, because reloading runs the script again, its reload
        // line included, and that may log once more.
        EXPECT_TRUE(system->reloadScript());
        EXPECT_NE(system->getBundleTable()->findBundle("After"), nullptr);
        systems().release(system);
    }
}

// Saves bundles with awkward event lists, reads them back as second systems and compares the two.
// In a script, setEventStartTime picks its event by text, so several events with one text are the
// hard case.
TEST_F(AnimationSystems, SavedEventsReadBackInTheirOrderWithRepeatedTextsAndTimes)
{
    using Events = std::vector<std::pair<std::string, float>>;
    // The lists cover equal text at equal times, equal text at different times, other events in
    // between, and times that fall instead of rise. In {a 1.0}, {b 0.0} the order of adding must
    // survive, so a save that sorted by time would fail. The times are quarters, which a float
    // holds exactly, so they can be compared for equality after passing through text.
    const Events cases[] = {
        {{"step", 0.5f}, {"step", 0.5f}},
        {{"step", 0.25f}, {"step", 0.5f}, {"step", 0.75f}},
        {{"a", 0.0f}, {"b", 0.5f}, {"sound:3", 0.5f}, {"b", 0.5f}, {"a", 0.5f}},
        {{"step", 0.0f}, {"step", 0.25f}, {"effect:2", 0.25f}, {"step", 0.25f}},
        {{"a", 1.0f}, {"b", 0.0f}},
        {{"sound:3", 0.25f}, {"sound:3", 0.25f}, {"sound:3", 0.0f}, {"sound:3", 0.0f}},
    };
    // Loading at once spares every case two post-loads, one for the source and one for the copy.
    systems().setListening(false);
    int n = 0;
    for (const Events& wanted : cases) {
        // The counter gives each case its own file, events1 and so on, so that no acquire can
        // answer with an earlier case's system.
        const std::string name = "events" + std::to_string(++n);
        AnimationSystem* system = systems().acquire(write(name + ".con", "animationSystem.createBundle B\n"));
        ASSERT_NE(system, nullptr);
        Bundle* bundle = system->getBundleTable()->findBundle("B");
        ASSERT_NE(bundle, nullptr);
        for (const auto& [text, time] : wanted) {
            // The text and the time are set straight on the entry just appended, not through the
            // console, so the wanted list is exact even where texts repeat.
            bundle->addEvent(text);
            bundle->events.back().startTime = time;
        }
        // The save command names only the target file; the system it writes is the active one.
        systems().setActive(system);
        run("AnimationSystem.save " + folder() + name + "-saved.con");
        // The saved file has a different name, so this is a second system built purely from what
        // was written.
        AnimationSystem* copy = systems().acquire(folder() + name + "-saved.con");
        ASSERT_NE(copy, nullptr);
        const Bundle* read = copy->getBundleTable()->findBundle("B");
        ASSERT_NE(read, nullptr);
        Events got;
        for (const BundleEvent& e : read->events)
            got.emplace_back(e.text, e.startTime);
        // Comparing whole lists checks count, order, texts and times together, and one mismatch
        // does not keep the later cases from running.
        EXPECT_EQ(got, wanted) << name;
        // Both sizes bound the loop because the comparison above does not stop the test when the
        // lists differ in length.
        for (std::size_t i = 0; i < read->events.size() && i < bundle->events.size(); ++i) {
            EXPECT_EQ(read->events[i].kind, bundle->events[i].kind) << name;
            EXPECT_EQ(read->events[i].id, bundle->events[i].id) << name;
        }
        systems().release(copy);
        systems().release(system);
    }
}

// Checks both limits on names, the length of one name and the number of names in a table, and that
// a refusal stores nothing.
TEST_F(AnimationSystems, ScriptsCannotGrowTheNameTablesWithoutBound)
{
    // A name past 1 MiB makes no animation, value holder or system.
    const std::string huge((std::size_t(1) << 20) + 1, 'n');
    // The name has 1,048,577 characters, one more than the limit in the message, so it is the
    // shortest that must be refused.
    iotest::LogCapture log;
    EXPECT_EQ(g_boneAnimationManager->getOrCreateAnimation(huge), nullptr);
    EXPECT_EQ(g_valueHolderManager->createValueHolder(huge), nullptr);
    EXPECT_EQ(systems().acquire(huge), nullptr);
    // One refusal each from the animation manager, the value holder manager and the system
    // manager.
    EXPECT_EQ(log.count("refused: Value too long, the max no of characters is 1048576!"), 3);
    EXPECT_EQ(g_boneAnimationManager->listAnimations(), "");
    EXPECT_EQ(systems().listSystems(), "");
    // A table takes at most 65,536 names.
    int made = 0;
    for (int i = 0; i < 65540; ++i)
        made += g_valueHolderManager->createValueHolder("holder" + std::to_string(i)) ? 1 : 0;
    // The loop tries 65,540 different names, so the last four find the table full. The refused
    // long name must not have taken a place, or only 65,535 would fit.
    EXPECT_EQ(made, 65536);
    EXPECT_EQ(log.count("refused: Too many value holder names, the max no is 65536!"), 4);
    // The lookup has to come before the check for a full table, otherwise existing names would
    // stop answering once the limit is reached.
    EXPECT_NE(g_valueHolderManager->createValueHolder("holder7"), nullptr) << "a name already there answers";
}

// Covers the one file all systems share for value holders: when it runs, how its numbers are read,
// and what is written back.
TEST_F(AnimationSystems, TheValueHolderFileRunsOnceAndWritesBackItsLines)
{
    // write() puts the test's folder in front of the name, so "../" leads back to the work folder,
    // below which the manager looks for this file.
    write("../" + std::string(ValueHolderManager::kFileName),
          "AnimationSystem.createValueHolder Walking\n"
          "AnimationValueHolder.values 1 -3 5\n"
          "AnimationValueHolder.clamp 0.5/2\n"
          "AnimationValueHolder.passOnMessage 4\n"
          "AnimationSystem.createValueHolder Still\n");
    // The script is empty, so the holders found after the post-load can only come from the value
    // holder file.
    AnimationSystem* a = systems().acquire(write("a.con", ""));
    postLoad();
    ValueHolder* walking = g_valueHolderManager->findValueHolder("WALKING");
    ASSERT_NE(walking, nullptr);
    EXPECT_FLOAT_EQ(walking->min, 1.0f);
    // The file says -3: the sign of the normal value is dropped when it is read.
    EXPECT_FLOAT_EQ(walking->normal, 3.0f);
    EXPECT_FLOAT_EQ(walking->max, 5.0f);
    // A value changed by hand serves as a marker. If the second post-load ran the file again, it
    // would go back to 1.
    walking->min = 9.0f;
    AnimationSystem* b = systems().acquire(write("b.con", ""));
    postLoad();
    EXPECT_TRUE(b->isLoaded());
    EXPECT_FLOAT_EQ(walking->min, 9.0f) << "the file is not run again";

    // Creating an existing name in another case answers it and leaves the
    // active holder alone.
    g_valueHolderManager->setActive(nullptr);
    // The active holder was cleared just before, so the check that follows can tell whether this
    // call selected one.
    EXPECT_EQ(g_valueHolderManager->createValueHolder("still"), g_valueHolderManager->findValueHolder("Still"));
    EXPECT_EQ(g_valueHolderManager->getActive(), nullptr);

    std::ostringstream out;
    g_valueHolderManager->writeValueHolders(out);
    // Holders are written in order of name, so Still comes before Walking although it was created
    // later. The lines carry the present values: 9 from the marker and 3 without its sign. Still
    // has neither a clamp nor a message, and gets no lines for them.
    EXPECT_EQ(out.str(), "AnimationSystem.createValueHolder Still\n"
                         "AnimationValueHolder.values 0 0 0\n"
                         "AnimationSystem.createValueHolder Walking\n"
                         "AnimationValueHolder.values 9 3 5\n"
                         "AnimationValueHolder.clamp 0.5/2\n"
                         "AnimationValueHolder.passOnMessage 4\n");
    systems().release(a);
    systems().release(b);
}

// Loads a script that uses most kinds of settings, checks the saved text word for word, then loads
// that text and saves it again. Equal bytes the second time mean that nothing is lost or reordered
// on the way.
TEST_F(AnimationSystems, ASavedSystemReadsBackAndSavesTheSameBytes)
{
    const std::string walk = writeAnimation("walk.baf", 48);
    const std::string runAnimation = writeAnimation("run.baf", 24);
    // The lines are in another order than the one a save uses, and the event is spelled
    // "Sound:12", so the expected text shows what saving normalises. The triggers form a graph:
    // root holds idle and forward, and both of those hold shout. The last line tries to hang root
    // below shout, which would close a circle and is refused.
    const std::string script = write(
        "Full.con",
        "animationSystem.cameraSpring.use 1\n"
        "animationSystem.cameraSpring.hit 0/1/0.5\n"
        "animationSystem.cameraSpring.look 0.25/0\n"
        "animationSystem.createAnimation " + walk + "\n"
        "animationManager.looping 0\n"
        "animationManager.ignoreMotherOrientation 3\n"
        "animationManager.noiceFreq 2\n"
        "animationManager.noiceAmplitude 0.5\n"
        "animationManager.length 1.5\n"
        "animationManager.fadeInTime 0.1\n"
        "animationSystem.createAnimation " + runAnimation + "\n"
        "animationSystem.createBundle Walk\n"
        "animationBundle.isLooping 0\n"
        "animationBundle.fadeInTime 0.25\n"
        "animationBundle.useNewSystem 1\n"
        "animationBundle.forceStopPoints 0.3;0.7\n"
        "animationBundle.speedKeyPoints 1;2\n"
        "animationBundle.addAnimation " + walk + "\n"
        "animationBundle.addAnimation " + runAnimation + "\n"
        "animationBundle.setAnimationStartTime " + walk + " 0.5\n"
        "animationBundle.addEvent Sound:12\n"
        "animationBundle.setEventStartTime sound:12 0.25\n"
        "animationSystem.createBundle Run\n"
        "animationBundle.addAnimation " + runAnimation + "\n"
        "animationSystem.createValueHolder Moving\n"
        "animationSystem.createTrigger Trigger root\n"
        "animationSystem.createTrigger IdleTrigger idle\n"
        "animationTrigger.idleTime 3/6\n"
        "animationSystem.createTrigger MessageTrigger shout\n"
        "animationTrigger.message 6\n"
        "animationTrigger.addBundle Run\n"
        "animationSystem.createTrigger ForwardTrigger forward\n"
        "animationTrigger.valueHolder Moving\n"
        "animationTrigger.useDirection 1\n"
        "animationTrigger.addBundle Walk\n"
        "animationTrigger.overridePrio 7\n"
        "animationTrigger.fadeInTime 0.5\n"
        "animationSystem.activeTrigger root\n"
        "animationTrigger.addChild idle\n"
        "animationTrigger.addChild forward\n"
        "animationSystem.activeTrigger idle\n"
        "animationTrigger.addChild shout\n"
        "animationSystem.activeTrigger forward\n"
        "animationTrigger.addChild shout\n"
        "animationSystem.activeTrigger shout\n"
        "animationTrigger.addChild root\n");
    AnimationSystem* original = systems().acquire(script);
    postLoad();
    systems().setActive(original);
    run("AnimationSystem.save " + folder() + "first.con");
    // Console commands take paths relative to the work folder, while this direct read needs the
    // full path.
    const std::string first = iotest::readFile(iotest::workFolder() + "/" + folder() + "first.con");
    // Animations and bundles come out by name, and settings left at their defaults are omitted, so
    // run.baf has just its create line. Triggers come children first: shout, idle, forward, root.
    // Every addChild line therefore names a trigger created above it when the file is read. The
    // shared child shout is written once, and it has no addChild line because root was refused as
    // its child. The value holder appears by name only, as its own lines belong to the shared
    // holder file.
    EXPECT_EQ(first, "animationSystem.cameraSpring.use 1\n"
                     "animationSystem.cameraSpring.look 0.25/0\n"
                     "animationSystem.cameraSpring.hit 0/1/0.5\n"
                     "\nrem *** Animations ***\n"
                     "animationSystem.createAnimation " + runAnimation + "\n"
                     "animationSystem.createAnimation " + walk + "\n"
                     "animationManager.looping 0\n"
                     "animationManager.ignoreMotherOrientation 3\n"
                     "animationManager.noiceFreq 2\n"
                     "animationManager.noiceAmplitude 0.5\n"
                     "animationManager.length 1.5\n"
                     "animationManager.fadeInTime 0.1\n"
                     "\nrem *** Bundles ***\n"
                     "animationSystem.createBundle Run\n"
                     "animationBundle.addAnimation " + runAnimation + "\n"
                     "\n"
                     "animationSystem.createBundle Walk\n"
                     "animationBundle.isLooping 0\n"
                     "animationBundle.fadeInTime 0.25\n"
                     "animationBundle.useNewSystem 1\n"
                     "animationBundle.forceStopPoints 0.3;0.7\n"
                     "animationBundle.speedKeyPoints 1;2\n"
                     "animationBundle.addAnimation " + walk + "\n"
                     "animationBundle.setAnimationStartTime " + walk + " 0.5\n"
                     "animationBundle.addAnimation " + runAnimation + "\n"
                     "animationBundle.addEvent sound:12\n"
                     "animationBundle.setEventStartTime sound:12 0.25\n"
                     "\n"
                     "\nrem *** Triggers ***\n"
                     "animationSystem.createTrigger MessageTrigger shout\n"
                     "animationTrigger.addBundle Run\n"
                     "animationTrigger.message 6\n"
                     "\n"
                     "animationSystem.createTrigger IdleTrigger idle\n"
                     "animationTrigger.addChild shout\n"
                     "animationTrigger.idleTime 3/6\n"
                     "\n"
                     "animationSystem.createTrigger ForwardTrigger forward\n"
                     "animationTrigger.fadeInTime 0.5\n"
                     "animationTrigger.overridePrio 7\n"
                     "animationTrigger.addChild shout\n"
                     "animationTrigger.addBundle Walk\n"
                     "animationTrigger.valueHolder Moving\n"
                     "animationTrigger.useDirection 1\n"
                     "\n"
                     "animationSystem.createTrigger Trigger root\n"
                     "animationTrigger.addChild idle\n"
                     "animationTrigger.addChild forward\n"
                     "\n");

    // The original is still held, so this is a second system beside it, loaded from the saved file
    // alone.
    AnimationSystem* copy = systems().acquire(folder() + "first.con");
    postLoad();
    ASSERT_TRUE(copy->isLoaded());
    systems().setActive(copy);
    run("AnimationSystem.save " + folder() + "second.con");
    // The first save has already been compared with the literal text, so it can stand as the
    // reference here.
    EXPECT_EQ(iotest::readFile(iotest::workFolder() + "/" + folder() + "second.con"), first);
    systems().release(original);
    systems().release(copy);
}

// Checks which paths the save and create commands accept as file arguments.
TEST_F(AnimationSystems, FileArgumentsStayBelowTheRoots)
{
    AnimationSystem* system = systems().acquire(write("s.con", ""));
    postLoad();
    systems().setActive(system);
    iotest::LogCapture log;
    const std::string outside = iotest::workFolder() + "/" + folder() + "abs.con";
    // The three paths are a leading "..", a full path, and a ".." in the middle. The last one
    // resolves to x.con directly in the work folder, still below the root, so it is the ".."
    // itself that is refused and not the place it leads to.
    run("AnimationSystem.save ../" + folder() + "up.con\n"
        "AnimationSystem.save " + outside + "\n"
        "AnimationSystem.create " + folder() + "sub/../../x.con\n");
    EXPECT_FALSE(iotest::fileExists(iotest::workFolder() + "/" + folder() + "up.con"));
    EXPECT_FALSE(iotest::fileExists(outside));
    EXPECT_EQ(log.count("not a plain relative path"), 3);

    run("AnimationSystem.create " + folder() + "new.con");
    // A created script holds a single trigger line without a line feed at its end.
    EXPECT_EQ(iotest::readFile(iotest::workFolder() + "/" + folder() + "new.con"),
              "animationSystem.createTrigger Trigger completeTree");
    systems().release(system);
}

// Goes through the commands as objects appear and vanish. A command whose object is missing or of
// the wrong type must answer just like one that does not exist.
TEST_F(AnimationSystems, CommandsAreOfferedWhileTheirObjectsExist)
{
    const std::string unknown = unknownCommand();
    EXPECT_EQ(run("AnimationSystem.createBundle Walk"), unknown) << "no active system";
    EXPECT_EQ(run("AnimationSystem.cameraSpring.hit"), unknown);
    // The list ends each type with a line feed and run() adds one after every output, hence the
    // empty line at the end.
    EXPECT_EQ(run("AnimationSystem.listTriggerTypes"),
              "Trigger\nPoseTrigger\nIdleTrigger\nCountTrigger\nRandomTrigger\nMessageTrigger\n"
              "SwitchMessageTrigger\nMovementTrigger\nForwardTrigger\nSideTrigger\nUpTrigger\nTurnTrigger\n"
              "LookAroundTrigger\nSlopeTrigger\n\n");

    AnimationSystem* system = systems().acquire(write("s.con", ""));
    postLoad();
    systems().setActive(system);
    // Reading the switch works at any time with an active system, but the spring's values are
    // offered only while the switch is on.
    EXPECT_EQ(run("AnimationSystem.cameraSpring.use\nAnimationSystem.cameraSpring.hit"), "0\n" + unknown);
    // A command that sets a value prints nothing, so the result holds only the reply of the second
    // line.
    EXPECT_EQ(run("AnimationSystem.cameraSpring.use 1\nAnimationSystem.cameraSpring.hit"), "0/0/0\n");
    run("AnimationSystem.cameraSpring.use 0");
    EXPECT_EQ(run("AnimationSystem.cameraSpring.hit"), unknown);

    // Creating a trigger also selects it, so the AnimationTrigger commands that follow act on it
    // without an activeTrigger line.
    run("AnimationSystem.createTrigger IdleTrigger idle");
    EXPECT_EQ(run("AnimationTrigger.idleTime\nAnimationTrigger.getTypeName"), "5/10\nIdleTrigger\n");
    run("AnimationSystem.createTrigger Trigger plain");
    EXPECT_EQ(run("AnimationTrigger.message 3"), unknown) << "message is for message triggers";
    EXPECT_EQ(run("AnimationTrigger.overridePrio"), "-1\n");

    iotest::LogCapture log;
    // The first line fails on its type. The second fails on its name, because PLAIN and plain
    // count as the same trigger.
    run("AnimationSystem.createTrigger Nonsense other\nAnimationSystem.createTrigger Trigger PLAIN");
    EXPECT_EQ(log.count("unknown trigger type Nonsense"), 1);
    EXPECT_EQ(log.count("exists already"), 1);
    EXPECT_EQ(system->getTriggerTable()->findTrigger("other"), nullptr);
    EXPECT_EQ(run("AnimationSystem.activeTrigger"), "plain\n") << "a refused create changes nothing";

    run("AnimationSystem.createBundle Walk");
    EXPECT_EQ(run("AnimationBundle.isLooping\nAnimationBundle.fadeInTime"), "1\n0.2\n");
    // Bundles differ from triggers here: a refused trigger leaves the previous one selected, while
    // a repeated bundle name leaves none.
    run("AnimationSystem.createBundle walk");
    EXPECT_EQ(run("AnimationBundle.isLooping"), unknown) << "a repeated name leaves no active bundle";

    run("AnimationSystem.createValueHolder Holder\nAnimationValueHolder.values 1 -3 5");
    EXPECT_EQ(run("AnimationValueHolder.min\nAnimationValueHolder.normal\nAnimationValueHolder.max"), "1\n3\n5\n");
    // The first line sets and stays silent, the second reads: the sign is dropped here just as
    // with the values command.
    EXPECT_EQ(run("AnimationValueHolder.normal -2.5\nAnimationValueHolder.normal"), "2.5\n");
    EXPECT_EQ(run("AnimationValueHolder.getFilename"), "Objects/Soldiers/Common/Animations/ValueHolders.inc\n");
    run("AnimationSystem.hide");
    EXPECT_EQ(run("AnimationValueHolder.min"), unknown) << "hide deselects the holder";
    // The file name belongs to the manager and not to a holder, so it is still offered with no
    // holder selected.
    EXPECT_EQ(run("AnimationValueHolder.getFilename"), "Objects/Soldiers/Common/Animations/ValueHolders.inc\n");
    systems().release(system);
}

// Builds A with children B and C, which share the child D, working on the trigger table directly
// instead of through the console.
TEST_F(AnimationSystems, TreesStayAcyclicAndNumberDepthFirst)
{
    AnimationSystem* system = systems().acquire(write("s.con", ""));
    postLoad();
    TriggerTable& t = *system->getTriggerTable();
    Trigger* a = t.createTrigger("Trigger", "A");
    Trigger* b = t.createTrigger("Trigger", "B");
    Trigger* c = t.createTrigger("Trigger", "C");
    Trigger* d = t.createTrigger("Trigger", "D");
    EXPECT_TRUE(a->addChild(b));
    EXPECT_TRUE(a->addChild(c));
    EXPECT_TRUE(b->addChild(d));
    iotest::LogCapture log;
    // D lies below A by way of B, so taking A as a child would close a circle.
    EXPECT_FALSE(d->addChild(a)) << "an ancestor";
    EXPECT_FALSE(d->addChild(d)) << "itself";
    EXPECT_EQ(log.count("refused"), 2);
    EXPECT_TRUE(c->addChild(d)) << "a shared child is no cycle";
    // The walk visits A, B, D, C and D again, handing out 1 to 5. D first gets 3 and ends with 5,
    // which leaves 3 unused.
    t.numberTriggers();
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(b->index, 2);
    EXPECT_EQ(c->index, 4);
    EXPECT_EQ(d->index, 5) << "renumbered at its last visit";
    // Each level is indented by four spaces, and a shared child is listed below every parent.
    EXPECT_EQ(t.listTriggers(), "A\n    B\n        D\n    C\n        D\n");

    // Deleting a trigger takes its subtree out of every parent.
    t.deleteTrigger(b);
    EXPECT_EQ(t.findTrigger("D"), nullptr);
    EXPECT_EQ(t.listTriggers(), "A\n    C\n");
    systems().release(system);
}

} // namespace
