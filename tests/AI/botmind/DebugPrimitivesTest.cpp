// The debug primitives on the dedicated server: every create answers 0, the
// manager's bookkeeping works on what it holds, and the statements' debug
// text with the plan dump's indentation.

#include "BotManagerFixtures.h"

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/Interface/IDebugRenderer.h"
#include "AI/Main/AIDebugDrawer.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/DPManager.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ai::test {
namespace {

// Checks the debug primitives from creation to removal, and the text that plan statements print.
// The creator interfaces of the manager answer 0 and store nothing, so the bookkeeping is
// exercised with primitives handed over through adopt. Drawing goes to the registered
// IDebugRenderer, here one that counts lines and texts, and takes place while an AIMain exists.
// Expiry depends on the world's game time, which the test sets by hand. Statement output is
// indented by a level that BotManager keeps as shared static state.
class CountingRenderer final : public IDebugRenderer {
public:
    void beginDebugFrame() override {}
    void endDebugFrame() override {}
    void drawLine(const math::Vec3&, const math::Vec3&, std::uint32_t) override { ++lines; }
    void drawCircle(const math::Vec3&, float, std::uint32_t) override {}
    void drawScreenText(const float*, const char*, std::uint32_t, float, int, int) override { ++texts; }
    void drawWorldText(const math::Vec3&, const char*, std::uint32_t, float, int, int) override { ++texts; }
    void drawBox(const math::Vec3&, const math::Vec3&, std::uint32_t) override {}
    void drawArrow(const math::Vec3&, const math::Vec3&, std::uint32_t) override {}
    // The counters add up over all passes and are not reset between them, so a check sees the
    // total so far.
    int lines = 0;
    int texts = 0;
};

TEST(DebugPrimitives, EveryCreateAnswersZeroAndTheDemoLeavesTheMapsEmpty)
{
    ScriptedWorld engine;
    DPManager manager;
    AIInterfaceTable::fetch();
    // One manager is used through its three creator interfaces. They share names such as createBox
    // with different parameters, and the interface settles which one is called.
    IDPStaticCreator& fixed = manager;
    IDPDynamicCreator& moving = manager;
    IDPAIObjectCreator& attached = manager;
    const math::Vec3 p(1, 2, 3);
    ScriptedAIObject object;
    // Filling the array makes the calls, so all of the creates have run before the first id is
    // checked.
    const std::uint32_t ids[] = {
        fixed.createLine(1, 0, p, p),
        fixed.createArrow(1, 0, p, p),
        fixed.createPolyline(1, 0, {p, p}),
        fixed.createMarker(1, 0, p, 1),
        fixed.createCircle(1, 0, p, 1),
        fixed.createBox(1, 0, p, p),
        fixed.createText2d(1, 0, 0, 0, {"a"}),
        fixed.createText2dString(1, 0, 0, 0, "a"),
        fixed.createText3d(1, 0, p, {"a"}),
        fixed.createLineList(1, {p, p}, {0u}),
        fixed.createTriangleStrip(1, {p, p, p}, {0u}),
        moving.createLine(1, 0, &p, &p),
        moving.createArrow(1, 0, &p, &p),
        moving.createPolyline(1, 0, {&p}),
        moving.createMarker(1, 0, &p, 1),
        moving.createCircle(1, 0, &p, 1),
        moving.createBox(1, 0, &p, &p),
        moving.createText3d(1, 0, &p, {"a"}),
        moving.createText3dString(1, 0, &p, "a"),
        moving.createLineList(1, {&p}, {0u}),
        moving.createTriangleStrip(1, {&p}, {0u}),
        attached.createAxes(1, &object, 1),
        attached.createBox(1, 0, &object),
        attached.createLineTo(1, 0, &object, p),
        attached.createLink(1, 0, &object, &object),
        attached.createText(1, 0, &object, "a"),
    };
    for (std::uint32_t id : ids)
        EXPECT_EQ(id, 0u);
    fixed.drawDemo(&object);
    fixed.drawDemo(nullptr);
    // Zero means no primitive, so neither the creates nor the demo may have left anything stored.
    EXPECT_EQ(manager.countAll(), 0u);
    // Deleting id 0 of any kind answers false and leaves it 0.
    IDPManager& primitives = manager;
    // The delete methods share one signature, so a table of member pointers puts each kind through
    // the same checks.
    bool (IDPManager::*deletes[])(std::uint32_t&) = {
        &IDPManager::deleteLine,     &IDPManager::deletePolyline,      &IDPManager::deleteText2d,
        &IDPManager::deleteText3d,   &IDPManager::deleteLineList,      &IDPManager::deleteTriangleStrip,
        &IDPManager::deleteOther};
    for (auto remove : deletes) {
        std::uint32_t id = 0;
        EXPECT_FALSE((primitives.*remove)(id));
        EXPECT_EQ(id, 0u);
        // An id that names nothing must stay as it was; a delete sets the caller's id to 0 when it
        // succeeds, as the line test below shows.
        id = 12345;
        EXPECT_FALSE((primitives.*remove)(id));
        EXPECT_EQ(id, 12345u);
    }
    // A failed getLine must leave the caller's values alone, so a recognisable 7 is put in
    // beforehand.
    DebugLineValues untouched;
    untouched.value = 7.0f;
    EXPECT_FALSE(primitives.getLine(99, untouched));
    EXPECT_EQ(untouched.value, 7.0f);
    primitives.setScale(2.5f);
    EXPECT_EQ(primitives.getScale(), 2.5f);
    // The sight line the drawer offers makes nothing either.
    AIDebugDrawer drawer;
    EXPECT_EQ(drawer.drawSightLine(p, p, 1, true), 0u);
    // The first argument picks the hue, and false as the second gives its paler form by raising
    // the two empty colour bytes from 00 to AA.
    EXPECT_EQ(AIDebugDrawer::sightLineColour(1, true), 0xFFFF0000u);
    EXPECT_EQ(AIDebugDrawer::sightLineColour(1, false), 0xFFFFAAAAu);
    EXPECT_EQ(AIDebugDrawer::sightLineColour(2, true), 0xFF0000FFu);
    EXPECT_EQ(AIDebugDrawer::sightLineColour(2, false), 0xFFAAAAFFu);
}

TEST(DebugPrimitives, TheManagerDrawsLivePrimitivesAndRemovesExpiredOnesWhileAIMainExists)
{
    BotLevel level;
    CountingRenderer renderer;
    // The renderer is registered before the fetch so that the interface table holds it when the
    // manager draws.
    level.engine.classes().registerSimpleSingleton("IDebugRenderer", static_cast<IDebugRenderer*>(&renderer));
    AIInterfaceTable::fetch();
    DPManager manager;
    // This is the creation time given to both primitives below, so the first passes run at age 0.
    level.world.gameTime = 10.0;
    // The manager takes ownership and returns the id used for the later calls. Created at 10 with
    // a lifetime of 5, the line lasts until 15.
    const std::uint32_t line = manager.adopt(
        DPManager::DKLine, std::make_unique<DebugLine>(10.0, 5.0f, 1u, math::Vec3(), 0.0f, math::Vec3(), 0, 0.0f));
    const float scale[3] = {1.0f, 0.0f, 0.0f};
    // The text holds two strings and each is drawn by a call of its own, which is why one pass
    // counts 2 texts.
    manager.adopt(DPManager::DKText3d, std::make_unique<DebugText3d>(10.0, 0.0f, 1u, math::Vec3(),
                                                                      std::vector<std::string>{"a", "b"}, scale));
    EXPECT_EQ(manager.getText3dCount(), 1);
    // Without AIMain the passes do nothing.
    manager.drawAndExpire();
    EXPECT_EQ(renderer.lines, 0);
    // That the object exists is enough here; init is not called.
    AIMain main;
    manager.drawAndExpire();
    EXPECT_EQ(renderer.lines, 1);
    EXPECT_EQ(renderer.texts, 2);
    // Lifetime 0 lives until the first pass after its creation time.
    level.world.gameTime = 10.5;
    // At 10.5 the text's end, 10 + 0, has passed and it goes, while the line with its end at 15
    // stays.
    manager.expire();
    EXPECT_EQ(manager.count(DPManager::DKText3d), 0u);
    // The number of 3D texts is also available through its own getter, which has to fall together
    // with the map when a text expires.
    EXPECT_EQ(manager.getText3dCount(), 0);
    DebugLineValues values;
    ASSERT_TRUE(manager.getLine(line, values));
    // getLine fills a copy, so the new colour reaches the stored line only through setLine. The
    // second read into a fresh struct proves that it did.
    values.colour = 0xFF00FF00u;
    manager.setLine(line, values);
    DebugLineValues again;
    ASSERT_TRUE(manager.getLine(line, again));
    EXPECT_EQ(again.colour, 0xFF00FF00u);
    // deleteLine takes its id by reference and sets it to 0, so it needs a variable that can
    // change.
    std::uint32_t id = line;
    EXPECT_TRUE(manager.deleteLine(id));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(manager.countAll(), 0u);
}

TEST(DebugPrimitives, ATriangleStripMakesATripleForEachInnerPoint)
{
    const std::vector<math::Vec3> points(5);
    // Each point that has a neighbour on both sides makes one triangle: 5 points give 3, and 2
    // points give none.
    EXPECT_EQ(DebugTriangleStrip(0.0, 1.0f, points, {1u, 2u}, 0).getTriangleCount(), 3u);
    EXPECT_EQ(DebugTriangleStrip(0.0, 1.0f, std::vector<math::Vec3>(2), {}, 0).getTriangleCount(), 0u);
}

// A statement whose type is chosen by the test. It leaves printDebug to the base class, and that
// inherited text is what the test checks.
class PlainStatement final : public BAPStatement {
public:
    explicit PlainStatement(int type) : BAPStatement(0), m_type(type) {}
    bool execute(Bot&, bool&, bool&) override { return true; }
    int getType() const override { return m_type; }
    bool executesItself() const override { return true; }

private:
    int m_type;
};

TEST(StatementDebug, AStatementWithoutItsOwnTextReportsStandardDebugAndPrintsIndented)
{
    PlainStatement wait(4);
    // The old content shows that printDebug replaces the string and does not append to it.
    std::string text = "left over";
    wait.printDebug(true, text);
    EXPECT_EQ(text, "Standard debug.");
    std::ostringstream out;
    printStatement(out, wait);
    // The level is static, so no manager is needed, but it outlives the test and must be brought
    // back to 0.
    BotManager::increaseIndent();
    BotManager::increaseIndent();
    printStatement(out, PlainStatement(7));
    BotManager::decreaseIndent();
    BotManager::decreaseIndent();
    // This third decrease follows just two increases. The level must stop at 0, and the last
    // statement is accordingly printed without a tab.
    BotManager::decreaseIndent();
    // A type without a name prints an empty name.
    printStatement(out, PlainStatement(24));
    // Type 4 prints at level 0, type 7 behind two tabs, and type 24 contributes just its line
    // break.
    EXPECT_EQ(out.str(), "Wait\n\t\tMoveTo\n\n");
}

} // namespace
} // namespace ai::test
