// Script wrappers of world objects: one per object, safe after the object is
// gone and across interpreter restarts, methods bound by ability, the
// argument readers' errors, positions and rotations, the occupant walk, the
// control point attributes, template properties and the object queries.
#include "Game/Python/PythonApi.h"

#include "ScriptWorldSupport.h"

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

class ObjectWrappersTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no expression is
    // evaluated in a world that did not start.
    void SetUp() override { ASSERT_TRUE(w.start()); }
    ScriptWorld w;
};

TEST_F(ObjectWrappersTest, OneWrapperPerObjectThatSurvivesTheObject)
{
    ScriptTestObject* tank = w.spawn(w.makeTemplate("Tank"), math::Vec3(1, 2, 3));
    ASSERT_TRUE(w.expose("a", tank));
    ASSERT_TRUE(w.expose("b", tank));
    // "is" compares identity: two equal but separate wrappers would fail here.
    EXPECT_EQ(w.env.eval("a is b"), "True");
    EXPECT_EQ(w.env.eval("(a.templateName, a.isValid(), a.getPosition())"), "('Tank', 1, (1.0, 2.0, 3.0))");

    // Gone for the scripts from the moment it is destroyed, before the
    // object manager lets it go.
    tank->destroy(true);
    // The template name still answers while isValid() is already 0, so scripts can tell what a
    // lost object was.
    EXPECT_EQ(w.env.eval("(a.isValid(), a.templateName)"), "(0, 'Tank')");
    // Exposing a destroyed object succeeds but binds None. The && keeps "c" from being evaluated
    // if the exposing itself failed.
    EXPECT_EQ(w.expose("c", tank) && w.env.eval("c") == "None", true);
    // Now the manager lets the object go as well. The tank pointer is not used after this line;
    // only the wrapper is.
    w.manager->processDestroyedObjects();
    EXPECT_EQ(w.env.eval("a.isValid()"), "0");
    const std::string deleted =
        "RuntimeError('the specified object was deleted on the engine side (use isValid() to be sure)')";
    // A reader, a setter and a tree query are tried, as all three need the live object and must
    // give the same error instead of reaching for it.
    EXPECT_EQ(w.attempt("a.getPosition()"), deleted);
    EXPECT_EQ(w.attempt("a.setPosition((0.0, 0.0, 0.0))"), deleted);
    EXPECT_EQ(w.attempt("a.getChildren()"), deleted);
}

TEST_F(ObjectWrappersTest, ARestartMakesNewWrappersAndDropsTheOldOnes)
{
    ScriptTestObject* jeep = w.spawn(w.makeTemplate("Jeep"), math::Vec3(5, 0, 0));
    ASSERT_TRUE(w.expose("a", jeep));
    // "kept" is a second reference held by the script, so the wrapper is still in use from Python
    // when the interpreter shuts down in the first round.
    ASSERT_TRUE(w.env.run("import sys\nkept = a"));
    for (int i = 0; i < 3; ++i) {
        // The jeep stays in the world while the interpreter goes. The global "a" goes with the
        // interpreter, so the object has to be exposed again after the start.
        w.env.host.shutdownScripts();
        ASSERT_TRUE(w.start());
        ASSERT_TRUE(w.expose("a", jeep));
        // Reading the position, not only isValid(), shows that the new wrapper reaches the same
        // live jeep at x = 5.
        EXPECT_EQ(w.env.eval("(a.isValid(), a.getPosition())"), "(1, (5.0, 0.0, 0.0))");
    }
    // The wrapper of the last run is the object's own until it goes.
    ASSERT_TRUE(w.expose("b", jeep));
    EXPECT_EQ(w.env.eval("a is b"), "True");
    w.destroy(jeep);
    EXPECT_EQ(w.env.eval("a.isValid()"), "0");
}

TEST_F(ObjectWrappersTest, MethodsFollowTheAbilitiesAtCreation)
{
    ScriptTestTemplate* plainTemplate = w.makeTemplate("Crate");
    ScriptTestObject* crate = w.spawn(plainTemplate, math::Vec3());
    ScriptTestObject* tank = w.spawn(w.makeTemplate("Tank"), math::Vec3());
    tank->control = true;
    ScriptTestArmor* armor = w.armor(tank);
    ScriptTestTemplate* flagTemplate = w.makeTemplate("Flag");
    flagTemplate->controlPoint = true;
    ScriptTestObject* flag = w.spawn(flagTemplate, math::Vec3());
    flag->point = true;
    // The wrappers are made here, so control, armor and control point had to be set above. Setting
    // them later would leave the methods out.
    ASSERT_TRUE(w.expose("crate", crate) && w.expose("tank", tank) && w.expose("flag", flag));

    // The %s takes the global's name. The answer lists the methods found in the order of the inner
    // tuple, so for "crate" only 'isTitan' is left.
    const char* methods = "[m for m in ('getDamage', 'getOccupyingPlayers', 'cp_getParam', 'isTitan') if hasattr(%s, m)]";
    auto has = [&](const char* name) {
        char text[200];
        // The filled text is about a hundred characters with these short names, well inside the
        // buffer, and snprintf would cut it at 200 rather than overrun.
        std::snprintf(text, sizeof text, methods, name);
        return w.env.eval(text);
    };
    EXPECT_EQ(has("crate"), "['isTitan']");
    // The tank has both an armor and control, and so gains the damage methods as well as the
    // occupant ones; the control point methods stay out.
    EXPECT_EQ(has("tank"), "['getDamage', 'getOccupyingPlayers', 'isTitan']");
    EXPECT_EQ(has("flag"), "['cp_getParam', 'isTitan']");
    EXPECT_EQ(w.env.eval("[(o.hasArmor, o.isPlayerControlObject, o.isControlPoint) for o in (crate, tank, flag)]"),
              "[(0, 0, 0), (1, 1, 0), (0, 0, 1)]");

    EXPECT_EQ(w.env.eval("(tank.getDamage(), tank.getMaxDamage(), tank.getIsWreck(), tank.getTeam())"),
              "(75.0, 100.0, 0, 0)");
    // An integer is accepted for a damage value and reaches the armor as the float 20.0.
    EXPECT_EQ(w.env.eval("tank.setDamage(20)"), "None");
    EXPECT_FLOAT_EQ(armor->hitPoints, 20.0f);
    armor->state = 1;
    EXPECT_EQ(w.env.eval("tank.getIsWreck()"), "1");

    // A later change of the object is not reflected.
    crate->control = true;
    // Exposing the crate again finds the wrapper it already has, whose methods were chosen when it
    // had no control. getTeam therefore stays missing although the flag is now set.
    ASSERT_TRUE(w.expose("crate", crate));
    EXPECT_EQ(w.env.eval("hasattr(crate, 'getTeam')"), "False");
}

TEST_F(ObjectWrappersTest, ArgumentErrorsAreTheReadersTexts)
{
    ScriptTestObject* tank = w.spawn(w.makeTemplate("Tank"), math::Vec3());
    tank->control = true;
    w.armor(tank);
    ScriptTestTemplate* flagTemplate = w.makeTemplate("Flag");
    flagTemplate->controlPoint = true;
    ScriptTestObject* flag = w.spawn(flagTemplate, math::Vec3());
    flag->point = true;
    // A seat whose root does not answer as a controllable object.
    ScriptTestObject* crate = w.spawn(w.makeTemplate("Crate"), math::Vec3());
    ScriptTestObject* seat = w.attach(crate, w.makeTemplate("Seat"));
    seat->control = true;
    // All three are exposed after their flags are set; otherwise rows such as s.getTeam() would
    // end in a missing attribute instead of the reader's error.
    ASSERT_TRUE(w.expose("t", tank) && w.expose("f", flag) && w.expose("s", seat));

    // The setters in the rows are all refused, so the rows do not affect one another and their
    // order is free. A vec3 takes floats only, which is why (1, 2, 3) fails, while setDamage also
    // takes integers and fails only on text or a value that is not finite.
    const struct {
        // A Python expression. "\\n" in C++ reaches Python as the escape \n, so that property name
        // ends in a line break; like 'mass 1', it yields None. 2**40 is 1099511627776, beyond the
        // 2147483647 a 32-bit integer can hold.
        const char* call;
        // The printed form of the result or of the exception. Python switches to double quotes
        // when the text holds an apostrophe, hence the escaped quotes around "object isn't a pco".
        const char* answer;
    } cases[] = {
        {"t.setPosition((1, 2, 3))", "RuntimeError('[vec3] expected a float')"},
        {"t.setPosition([1.0, 2.0, 3.0])", "RuntimeError('[vec3] expected a tuple')"},
        {"t.setPosition((1.0, 2.0))", "RuntimeError('[vec3] expected a tuple of size 3')"},
        {"t.setRotation((float('nan'), 0.0, 0.0))", "RuntimeError('[vec3] expected a finite float')"},
        {"t.setPosition()", "IndexError('tuple index out of range')"},
        {"t.setDamage('x')", "RuntimeError('expected a float (integers are acceptable too)')"},
        {"t.setDamage(float('inf'))", "RuntimeError('expected a finite float')"},
        {"t.getTemplateProperty(b'mass')", "RuntimeError('expected a string')"},
        {"t.getTemplateProperty('mass 1')", "None"},
        {"t.getTemplateProperty('mass\\n')", "None"},
        {"s.getTeam()", "RuntimeError(\"object isn't a pco\")"},
        {"f.cp_getParam('areaValue', 3)", "RuntimeError('invalid team')"},
        {"f.cp_getParam('areaValue', 2)", "200"},
        {"f.cp_getParam('playerId')", "RuntimeError('bad attribute')"},
        {"f.cp_getParam('noSuch')", "RuntimeError('bad attribute')"},
        {"f.cp_setParam('isHemisphere', 1)", "RuntimeError('bad attribute')"},
        {"f.cp_getParam('supplyValue', 2**40)", "RuntimeError('expected an integer')"},
        {"f.cp_getParam('supplyValue')", "IndexError('tuple index out of range')"},
        {"f.cp_setParam('takeOverChangePerSecond', float('nan'))", "RuntimeError('expected a finite float')"},
        {"host.omgr_getObjectsOfType('NoSuchType')", "RuntimeError('unknown object type')"},
        {"host.omgr_getObjectsOfTemplate(3)", "RuntimeError('expected a string')"},
    };
    // The last rows call functions of the host module, so it has to be imported before the loop.
    ASSERT_TRUE(w.env.run("import host"));
    for (const auto& c : cases)
        EXPECT_EQ(w.attempt(c.call), c.answer) << c.call;
    // A refused position leaves the object where it was.
    EXPECT_EQ(w.env.eval("t.getPosition()"), "(0.0, 0.0, 0.0)");
}

TEST_F(ObjectWrappersTest, ControlPointAttributesReadAndWriteTheirSides)
{
    ScriptTestTemplate* flagTemplate = w.makeTemplate("Flag");
    flagTemplate->controlPoint = true;
    ScriptTestObject* flag = w.spawn(flagTemplate, math::Vec3());
    flag->point = true;
    flag->team = 1;
    ASSERT_TRUE(w.expose("f", flag));
    // The printed list also fixes the kind of each value: 0.25, 1.5 and 2.5 are floats and the
    // others integers, so a team given as 1.0 would fail.
    EXPECT_EQ(w.env.eval("[f.cp_getParam(n) for n in ('team', 'flag', 'takeOverChangePerSecond', "
                         "'onlyTakeableByTeam', 'unableToChangeTeam', 'isHemisphere', 'supplyGroupId', "
                         "'timeToLoseControl', 'timeToGetControl', 'enemyTicketLossWhenCaptured')]"),
              "[1, 0, 0.25, 2, 1, 0, 4, 1.5, 2.5, 7]");
    // These attributes need a second argument. supplyGroupsNeeded answers with a tuple of pairs,
    // and takes 3 here although areaValue refuses 3 as a team.
    EXPECT_EQ(w.env.eval("(f.cp_getParam('supplyValueNeeded', 1), f.cp_getParam('supplyValue', 1), "
                         "f.cp_getParam('supplyGroupsNeeded', 3))"),
              "(11, 21, ((3, 1), (4, 0)))");
    // playerId can be written but not read, and takeOverChangePerSecond takes the integer 3 as
    // 3.0. allowCaptureByTeam takes the team first and the value second, so (2, 1) allows team 2.
    ASSERT_TRUE(w.env.run("f.cp_setParam('team', 2)\n"
                          "f.cp_setParam('playerId', 5)\n"
                          "f.cp_setParam('flag', 9)\n"
                          "f.cp_setParam('takeOverChangePerSecond', 3)\n"
                          "f.cp_setParam('allowCaptureByTeam', 2, 1)\n"));
    // The fields are read from the C++ object, so a value that was kept only on the wrapper would
    // be noticed.
    EXPECT_EQ(flag->team, 2);
    EXPECT_EQ(flag->capturingPlayer, 5);
    EXPECT_EQ(flag->flag, 9);
    EXPECT_FLOAT_EQ(flag->takeOver, 3.0f);
    // Team 1 still answers 0: the write changed the named team alone.
    EXPECT_EQ(w.env.eval("(f.cp_getParam('allowCaptureByTeam', 2), f.cp_getParam('allowCaptureByTeam', 1))"),
              "(1, 0)");
}

TEST_F(ObjectWrappersTest, PositionsAndRotationsRoundTripThroughTheParent)
{
    ScriptTestObject* truck = w.spawn(w.makeTemplate("Truck"), math::Vec3(10, 0, 0));
    ScriptTestObject* gun = w.attach(truck, w.makeTemplate("Gun"));
    ASSERT_TRUE(w.expose("truck", truck) && w.expose("gun", gun));
    // Adding 0.0 turns a rounded -0.0 into 0.0, which would otherwise print differently. The gun
    // is placed while the truck is unturned, so (12, 3, 4) with the truck at x = 10 becomes (2, 3,
    // 4) relative to it.
    ASSERT_TRUE(w.env.run("def r(v): return tuple(round(x, 3) + 0.0 for x in v)\n"
                          "gun.setPosition((12.0, 3.0, 4.0))\n"
                          "truck.setRotation((30.0, 0.0, 0.0))\n"
                          "gun.setRotation((10.0, 20.0, 5.0))\n"));
    // Rotations are given and read in world terms: the gun reads back (10, 20, 5) although its
    // parent is turned by 30.
    EXPECT_EQ(w.env.eval("(r(truck.getRotation()), r(gun.getRotation()))"),
              "((30.0, 0.0, 0.0), (10.0, 20.0, 5.0))");
    EXPECT_EQ(w.env.eval("gun.getParent() is truck"), "True");
    EXPECT_EQ(w.env.eval("truck.getChildren() == (gun,)"), "True");
    EXPECT_EQ(w.env.eval("truck.getParent()"), "None");
    // The child keeps its place relative to its parent when the parent
    // moves: it was put 2 ahead of it in x before the turn.
    ASSERT_TRUE(w.env.run("truck.setRotation((0.0, 0.0, 0.0))\ntruck.setPosition((0.0, 0.0, 0.0))"));
    // With the truck unturned at the origin, world and relative position are the same, so the
    // stored offset (2, 3, 4) shows directly. The gun's own rotation in between has not moved it.
    EXPECT_EQ(w.env.eval("r(gun.getPosition())"), "(2.0, 3.0, 4.0)");
}

TEST_F(ObjectWrappersTest, OccupantWalkAndRemoteControlAndTitans)
{
    ScriptTestTemplate* seatTemplate = w.makeTemplate("Seat");
    ScriptTestObject* tank = w.spawn(w.makeTemplate("Tank"), math::Vec3());
    tank->control = true;
    tank->occupant = w.players[1].get();
    // The reference case: a live player in an enabled seat. The seats below differ from it in one
    // respect at a time.
    ScriptTestObject* gunner = w.attach(tank, seatTemplate);
    gunner->control = true;
    gunner->occupant = w.players[2].get();
    ScriptTestObject* off = w.attach(tank, seatTemplate);
    off->control = true;
    off->occupant = w.players[3].get();
    off->updateFlags(world::OFIsDisabled, 0);
    // Player 6 is alive and in an enabled seat, but below a disabled one. Its absence from the
    // result shows that the walk does not go on beneath a disabled object.
    ScriptTestObject* behindOff = w.attach(off, seatTemplate);
    behindOff->control = true;
    behindOff->occupant = w.players[6].get();
    // The only difference from a seat is the soldier class of the template, which is enough to
    // leave player 4 out.
    ScriptTestObject* soldier = w.attach(tank, w.makeTemplate("Rider", world::kClassIdSoldierTemplate));
    soldier->control = true;
    soldier->occupant = w.players[4].get();
    ScriptTestObject* dead = w.attach(tank, seatTemplate);
    dead->control = true;
    dead->occupant = w.players[5].get();
    w.players[5]->alive = false;
    ScriptTestObject* automatic = w.attach(tank, seatTemplate);
    automatic->control = true;
    worldtest::NeutralPlayer autoController("auto", 300, 1);
    automatic->occupant = &autoController;
    // Attached to the gunner rather than to the tank, so player 7 is found only if the walk goes
    // deeper than the direct children.
    ScriptTestObject* last = w.attach(gunner, seatTemplate);
    last->control = true;
    last->occupant = w.players[7].get();
    ASSERT_TRUE(w.expose("tank", tank));
    // Of the occupants, 1, 2 and 7 remain. Left out are 3 and 6 (disabled branch), 4 (soldier), 5
    // (dead) and the automatic controller.
    EXPECT_EQ(w.env.eval("tank.getOccupyingPlayers()"), "(('player', 1), ('player', 2), ('player', 7))");
    EXPECT_EQ(w.env.eval("(tank.getIsRemoteControlled(), tank.isTitan())"), "(0, 0)");

    ScriptTestTemplate* remote = w.makeTemplate("Remote");
    remote->remoteType = 3;
    ScriptTestObject* turret = w.spawn(w.makeTemplate("Walker"), math::Vec3());
    turret->control = true;
    ScriptTestObject* head = w.attach(turret, remote);
    ASSERT_TRUE(w.expose("walker", turret));
    // The remote type sits on the child's template, yet the root answers for it. Type 3 makes the
    // walker remote controlled without making it a titan.
    EXPECT_EQ(w.env.eval("(walker.getIsRemoteControlled(), walker.isTitan())"), "(1, 0)");
    ScriptTestTemplate* titan = w.makeTemplate("TitanCore");
    titan->remoteType = game::kRemoteControlTypeTitan;
    // The titan part is added two levels down after the wrapper was made. The answer still
    // changes, because isTitan() looks at the children when it is called, unlike the set of
    // methods, which is fixed at creation.
    w.attach(head, titan);
    EXPECT_EQ(w.env.eval("walker.isTitan()"), "1");
}

// The get form of an ObjectTemplate property for the wrapper's template,
// through the console registry, with the active template put back.
float* objectWrappersTestActive()
{
    // The cast is unchecked, so the active template has to be a ScriptTestTemplate, as those from
    // w.makeTemplate are.
    auto* t = static_cast<ScriptTestTemplate*>(world::g_objectTemplateManager->getActiveTemplate());
    // Null without an active template; the getter below then answers 0 and the setter writes
    // nothing.
    return t ? &t->propertyValue : nullptr;
}

TEST_F(ObjectWrappersTest, TemplatePropertyRunsOnlyTheGetFormOfAProperty)
{
    // Static so that the lambdas can count without a capture. Both the setter and scriptWipe raise
    // it, so a single 0 at the end covers the two.
    static int setterCalls = 0;
    io::ConsoleMethodList list;
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 1);
    b.property(
        "scriptMass", [] { return objectWrappersTestActive() ? *objectWrappersTestActive() : 0.0f; },
        [](float v) {
            ++setterCalls;
            if (float* p = objectWrappersTestActive())
                *p = v;
        });
    b.method("scriptWipe", [] { ++setterCalls; });
    io::g_consoleObjects->registerMethods(list);

    ScriptTestTemplate* tankTemplate = w.makeTemplate("Tank");
    tankTemplate->propertyValue = 42.5f;
    ScriptTestTemplate* other = w.makeTemplate("Other");
    // Another template is active, so '42.5' can only come out if the call makes the wrapper's own
    // template active for the lookup.
    w.templates.active = other;
    ScriptTestObject* tank = w.spawn(tankTemplate, math::Vec3());
    ASSERT_TRUE(w.expose("t", tank));
    // The value comes back as text, hence the quotes inside the expected string.
    EXPECT_EQ(w.env.eval("t.getTemplateProperty('scriptMass')"), "'42.5'");
    EXPECT_EQ(w.env.eval("t.getTemplateProperty('SCRIPTMASS')"), "'42.5'");
    // scriptWipe is registered, but as a method and not as a property. It must give None without
    // being run.
    EXPECT_EQ(w.env.eval("t.getTemplateProperty('scriptWipe')"), "None");
    EXPECT_EQ(w.env.eval("t.getTemplateProperty('noSuchProperty')"), "None");
    // On the console a value after the name would select the set form. Here the whole text is
    // taken as a name and refused, so 7 is not written.
    EXPECT_EQ(w.env.eval("t.getTemplateProperty('scriptMass 7')"), "None");
    EXPECT_EQ(setterCalls, 0);
    EXPECT_EQ(w.templates.active, other);
    // The registry is global and outlives this test, while the lambdas work on this test's
    // templates, so the names are taken out again.
    io::g_consoleObjects->unregisterMethods(list);
}

TEST_F(ObjectWrappersTest, EventArgumentsCarryPlayersObjectsAndPlainValues)
{
    ScriptTestObject* soldier = w.spawn(w.makeTemplate("Rifleman"), math::Vec3());
    ScriptTestObject* gone = w.spawn(w.makeTemplate("Jeep"), math::Vec3());
    // One handler serves three events and stores its arguments as a tuple, so calls[0], calls[1]
    // and calls[2] follow the order of the dispatches below.
    ASSERT_TRUE(w.env.run("import host\n"
                          "def h(*args): calls.append(args)\n"
                          "host.registerHandler('PlayerSpawn', h, 1)\n"
                          "host.registerHandler('PlayerDeath', h, 1)\n"
                          "host.registerHandler('ChatMessage', h, 1)\n"));
    using game::ScriptValue;
    // A player can be given by index, as here, or by pointer, as in the next event. The handler
    // sees ('player', n) either way.
    w.env.host.dispatchEvent(24, {ScriptValue::player(3), ScriptValue::object(soldier)});
    // An object that went between the raising and the dispatch is None.
    const game::ScriptArguments death{ScriptValue::player(w.players[2].get()), ScriptValue::object(gone)};
    // The jeep goes after the arguments were built. The dispatch has to notice this and pass None
    // instead of a wrapper for a lost object.
    w.destroy(gone);
    w.env.host.dispatchEvent(3, death);
    // The byte 0xff is not valid UTF-8 and arrives as the lone surrogate U+DCFF (0xDC00 + 0xFF),
    // so odd chat text cannot stop the event. Player -1 and a null object both become None.
    w.env.host.dispatchEvent(44, {2, ScriptValue::text("hi \xff"), ScriptValue::text(game::chatChannelName(25)),
                                  ScriptValue::real(0.5), ScriptValue::player(-1), ScriptValue::object(nullptr)});
    ASSERT_TRUE(w.expose("s", soldier));
    // Compared inside Python, since a wrapper has no fixed printed text. It also shows that the
    // handler's wrapper and the one exposed afterwards match.
    EXPECT_EQ(w.env.eval("calls[0] == (('player', 3), s)"), "True");
    EXPECT_EQ(w.env.eval("calls[1:]"),
              "[(('player', 2), None), (2, 'hi \\udcff', '(unknown)', 0.5, None, None)]");
}

// A pulse's event reaches the handlers registered under its name with the
// arguments in the order the blast raises them: attacker, affected object,
// pulse source, new level.
TEST_F(ObjectWrappersTest, APulsesEventGivesAttackerAffectedObjectSourceAndLevel)
{
    ScriptTestObject* jeep = w.spawn(w.makeTemplate("Jeep"), math::Vec3());
    ScriptTestObject* grenade = w.spawn(w.makeTemplate("EmpGrenade"), math::Vec3(3.0f, 0.0f, 0.0f));
    // The handler stores template names because they can be compared as text. Victim and source
    // come from different templates, so swapping them would show.
    ASSERT_TRUE(w.env.run("import host\n"
                          "def pulse(attacker, victim, source, level):\n"
                          "    calls.append((attacker, victim.templateName, source.templateName, level))\n"
                          "host.registerHandler('Emp', pulse, 1)\n"));
    using game::ScriptValue;
    w.env.host.dispatchEvent(45, {ScriptValue::player(w.players[2].get()), ScriptValue::object(jeep),
                                  ScriptValue::object(grenade), 2});
    EXPECT_EQ(w.env.eval("calls"), "[(('player', 2), 'Jeep', 'EmpGrenade', 2)]");
}

class ObjectWrappersTestModule final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int) override { return nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        // Ties the number 38101 to a type name. Templates made with the same number are then found
        // by that name.
        classes.push_back({38101, "vosk.test.ObjectTemplate.Vehicle", nullptr});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

TEST_F(ObjectWrappersTest, ObjectQueriesWalkTheRegistryIgnoringCase)
{
    core::ClassManager* saved = core::g_classManager;
    auto* classes = new core::ClassManager();
    // The queries resolve type names through this global, so it has to point to the test's manager
    // before the module is registered and the queries run.
    core::g_classManager = classes;
    auto* module = new ObjectWrappersTestModule();
    classes->registerServer(module);

    ScriptTestObject* a = w.spawn(w.makeTemplate("Tank", 38101), math::Vec3());
    ScriptTestObject* b = w.spawn(w.makeTemplate("Crate"), math::Vec3());
    // The name differs from the first template's only in case, so a query for 'TANK' has to find
    // both objects.
    ScriptTestObject* c = w.spawn(w.makeTemplate("tank", 38101), math::Vec3());
    ASSERT_TRUE(w.expose("a", a) && w.expose("b", b) && w.expose("c", c));
    ASSERT_TRUE(w.env.run("import host"));
    // The expected tuple also fixes the order: a was spawned before c.
    EXPECT_EQ(w.env.eval("host.omgr_getObjectsOfTemplate('TANK') == (a, c)"), "True");
    EXPECT_EQ(w.env.eval("host.omgr_getObjectsOfTemplate('crate') == (b,)"), "True");
    // A template name without objects gives an empty tuple, whereas an unknown type name is an
    // error.
    EXPECT_EQ(w.env.eval("host.omgr_getObjectsOfTemplate('none')"), "()");
    EXPECT_EQ(w.env.eval("host.omgr_getObjectsOfType('VOSK.TEST.objecttemplate.vehicle') == (a, c)"), "True");

    // The global is put back before the test's manager is given up, so it never points to a
    // released one. The module is unregistered while the test still holds its own reference.
    core::g_classManager = saved;
    classes->unregisterServer(module);
    module->release();
    classes->release();
}

} // namespace
} // namespace pythontest
