// The behaviour registry and the urgency curves: names and indices (case
// folded), the three curve kinds, replacing a curve, building behaviours
// through builders with their refusals, and the published pointer.

#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "BotFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace ai {
namespace {

using test::ScriptedBehaviour;

// Builds scripted behaviours around the pattern names it was given.
class TestBuilder final : public BehaviourBuilder {
public:
    explicit TestBuilder(std::vector<std::string> patterns) : m_patterns(std::move(patterns)) {}
    // The name argument is ignored, since index alone identifies the behaviour. The caller owns
    // the returned object, which the tests below take into a unique_ptr. The curve goes in as a
    // plain pointer and remains the registry's.
    Behaviour* build(int index, const std::string&, int level, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        return new ScriptedBehaviour(index, level, behaviourSlotCount(), std::move(modifiers), curve);
    }
    // Compares the pattern exactly, unlike the registry's own lookups, which fold case. The
    // "bbptest" refusal further down relies on this.
    bool accepts(const std::string& pattern) const override
    {
        return std::find(m_patterns.begin(), m_patterns.end(), pattern) != m_patterns.end();
    }

private:
    std::vector<std::string> m_patterns;
};

TEST(BehaviourRegistry, NamesAndIndicesIgnoreLetterCaseAndTheListFollowsTheLastIndex)
{
    BehaviourRegistry registry;
    ASSERT_TRUE(registry.setBehaviour(0, "Idle"));
    EXPECT_EQ(registry.getBehaviourIndex("idle"), 0);
    EXPECT_EQ(registry.getBehaviourIndex("IDLE"), 0);
    EXPECT_EQ(registry.getBehaviourName(0), "Idle");
    EXPECT_EQ(registry.getBehaviourIndex("Fire"), -1);

    ASSERT_TRUE(registry.setBehaviour(5, "Flee"));
    ASSERT_TRUE(registry.setBehaviour(3, "Fire"));
    // The count is the index named last plus one, not the highest index: naming 5 and then 3 gives
    // 3 + 1 = 4.
    EXPECT_EQ(registry.getNumberOfNames(), 4);
    // Index 5 now lies past the count, so it reads as empty, yet the lookup by name still finds
    // "Flee" at 5. The two directions are answered separately.
    EXPECT_EQ(registry.getBehaviourName(5), "");
    EXPECT_EQ(registry.getBehaviourIndex("Flee"), 5);
    EXPECT_EQ(registry.getBehaviourName(3), "Fire");
    EXPECT_EQ(registry.getBehaviourName(1), "");
    EXPECT_EQ(registry.getBehaviourName(-1), "");
    EXPECT_EQ(registry.getBehaviourName(4), "");

    // Renaming an index keeps the old name's entry; a name moved to a new
    // index answers the new one.
    ASSERT_TRUE(registry.setBehaviour(3, "Shoot"));
    EXPECT_EQ(registry.getBehaviourIndex("Fire"), 3);
    // "fire" folds to the existing "Fire" entry, so that entry moves from 3 to 2 instead of a
    // second one appearing. The name read back by index has the new spelling.
    ASSERT_TRUE(registry.setBehaviour(2, "fire"));
    EXPECT_EQ(registry.getBehaviourIndex("FIRE"), 2);
    EXPECT_EQ(registry.getBehaviourName(2), "fire");
}

TEST(BehaviourRegistry, RefusedNamingsChangeNothing)
{
    BehaviourRegistry registry;
    ASSERT_TRUE(registry.setBehaviour(1, "Idle"));
    // Each row breaks one limit: an index just below 0, one just above 255, an empty name, and a
    // name of 64 characters. The accepted call after the loop uses 255 and 63 characters, which
    // fixes both upper limits from the other side.
    const struct {
        int index;
        std::string name;
    } refused[] = {{-1, "Neg"}, {256, "Big"}, {0, ""}, {0, std::string(64, 'n')}};
    for (const auto& r : refused) {
        EXPECT_FALSE(registry.setBehaviour(r.index, r.name)) << r.index << " " << r.name.size();
        // Index 1 was named last, so the count stays 1 + 1 = 2, and a refused index must not move
        // it.
        EXPECT_EQ(registry.getNumberOfNames(), 2);
        EXPECT_EQ(registry.getBehaviourIndex(r.name), -1);
    }
    EXPECT_TRUE(registry.setBehaviour(255, std::string(63, 'n')));
    EXPECT_EQ(registry.getNumberOfNames(), 256);

    // The name table is bounded; a name already there may still move.
    BehaviourRegistry full;
    // Every name is new while the index wraps at 256, so each index stays valid and only the
    // number of names can reach the limit.
    for (int i = 0; i < BehaviourRegistry::kMaxNames; ++i)
        ASSERT_TRUE(full.setBehaviour(i % 256, "B" + std::to_string(i)));
    EXPECT_FALSE(full.setBehaviour(0, "OneMore"));
    // "b7" folds to "B7", already stored at index 7, so it needs no new entry and moves to 0 even
    // though the table is full.
    EXPECT_TRUE(full.setBehaviour(0, "b7"));
    EXPECT_EQ(full.getBehaviourIndex("B7"), 0);
}

TEST(UrgencyCurves, EvaluateWithNegativeAndNonFiniteResultsAsZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The inverse rows, all with a third parameter of 1, agree with first / (x + second) + fourth.
    // "inverse below 0" gives -1 / (1 + 1) + 0.25 = -0.25, which is raised to 0. "linear at 3"
    // gives -1 * 3 + 2 = -1 and is raised too. 3e38 * 10 exceeds the float range and becomes
    // infinite, so it also reads 0.
    const struct {
        const char* what;
        UrgencyCurve* curve;
        float x, expected;
    } cases[] = {
        {"constant", new UCConstant(0.7f), 12.0f, 0.7f},
        {"negative constant", new UCConstant(-3.0f), 0.0f, 0.0f},
        {"linear at 0", new UCLinear(-1.0f, 2.0f), 0.0f, 2.0f},
        {"linear at 2", new UCLinear(-1.0f, 2.0f), 2.0f, 0.0f},
        {"linear at 3", new UCLinear(-1.0f, 2.0f), 3.0f, 0.0f},
        {"inverse at 0", new UCXInverse(1.0f, 1.0f, 1.0f, 0.0f), 0.0f, 1.0f},
        {"inverse at 1", new UCXInverse(1.0f, 1.0f, 1.0f, 0.0f), 1.0f, 0.5f},
        {"inverse below 0", new UCXInverse(-1.0f, 1.0f, 1.0f, 0.25f), 1.0f, 0.0f},
        {"inverse at its pole", new UCXInverse(1.0f, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f},
        {"inverse 0 over 0", new UCXInverse(0.0f, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f},
        {"linear overflowing", new UCLinear(3e38f, 0.0f), 10.0f, 0.0f},
        {"linear at an infinite x", new UCLinear(1.0f, 0.0f), inf, 0.0f},
    };
    for (const auto& c : cases) {
        // The table holds bare pointers, and this is where each curve gets its owner. The check
        // below does not abort on failure, so the loop still reaches and frees the later curves.
        std::unique_ptr<UrgencyCurve> curve(c.curve);
        EXPECT_FLOAT_EQ(curve->evaluate(c.x), c.expected) << c.what;
    }
}

TEST(BehaviourRegistry, CurvesAnswerTheirKindAndAReplacedCurveStaysAliveUntilClear)
{
    test::BotWorldFixture f;
    BehaviourRegistry registry;
    registry.addBuilder("BBTest", std::make_unique<TestBuilder>(std::vector<std::string>{"BBPTest"}));
    ASSERT_TRUE(registry.setBehaviour(0, "Idle"));

    // A create call reports success through its message and refusal through an empty string.
    EXPECT_EQ(registry.createUCConstant("Fast", 2.0f), "UCConstant created");
    EXPECT_EQ(registry.createUCLinear("Slow", -1.0f, 2.0f), "UCLinear created");
    EXPECT_EQ(registry.createUCXInverse("Fade", 1.0f, 1.0f, 1.0f, 0.0f), "UCXInverse created");
    ASSERT_NE(registry.getCurve("FAST"), nullptr);
    EXPECT_FLOAT_EQ(registry.getCurve("fast")->evaluate(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(registry.getCurve("FADE")->evaluate(1.0f), 0.5f);

    std::string error;
    // A null modifier row is accepted, so a behaviour can be built without weights.
    std::unique_ptr<Behaviour> before(registry.constructBehaviour("Idle", "BBTest", "BBPTest", 0, "Fast", nullptr, error));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(registry.createUCConstant("FAST", 5.0f), "UCConstant created");
    EXPECT_FLOAT_EQ(registry.getCurve("Fast")->evaluate(0.0f), 5.0f);
    std::unique_ptr<Behaviour> after(registry.constructBehaviour("Idle", "BBTest", "BBPTest", 0, "Fast", nullptr, error));
    ASSERT_NE(after, nullptr);
    // The first behaviour keeps its own curve, still owned by the registry.
    EXPECT_EQ(registry.getNumberOfCurves(), 4);
    ASSERT_NE(before->getCurve(), after->getCurve());
    EXPECT_FLOAT_EQ(before->getCurve()->evaluate(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(after->getCurve()->evaluate(0.0f), 5.0f);

    // Not-a-number parameters refuse the line: nothing stored or replaced.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(registry.createUCLinear("Fast", nan, 1.0f), "");
    // An infinite parameter is refused just like a not-a-number one.
    EXPECT_EQ(registry.createUCXInverse("Odd", 1.0f, 1.0f, std::numeric_limits<float>::infinity(), 0.0f), "");
    EXPECT_FLOAT_EQ(registry.getCurve("Fast")->evaluate(0.0f), 5.0f);
    EXPECT_EQ(registry.getCurve("Odd"), nullptr);
    EXPECT_EQ(registry.createUCConstant("", 1.0f), "");

    // Clearing ends the life of the curves, so the curve pointers held by before and after must
    // not be followed from here on.
    EXPECT_TRUE(registry.clear());
    EXPECT_EQ(registry.getCurve("Fast"), nullptr);
    EXPECT_EQ(registry.getBehaviourIndex("Idle"), -1);
    EXPECT_EQ(registry.getNumberOfNames(), 0);
    // Builders survive a clear, unlike names and curves, so they need not be added again.
    EXPECT_TRUE(registry.hasBuilder("bbtest"));
}

TEST(BehaviourRegistry, CurvesAreBoundedCountingReplacedOnes)
{
    BehaviourRegistry registry;
    // Only two names alternate, so nearly every curve counted against the limit is a replaced one.
    for (int i = 0; i < BehaviourRegistry::kMaxCurves; ++i)
        ASSERT_EQ(registry.createUCConstant(i % 2 ? "Odd" : "Even", static_cast<float>(i)), "UCConstant created");
    EXPECT_EQ(registry.createUCConstant("Odd", 1.0f), "");
    // The last accepted curve for "Odd" came from i = 1023, the final pass, and the refused call
    // left it in place.
    EXPECT_FLOAT_EQ(registry.getCurve("Odd")->evaluate(0.0f), 1023.0f);
    registry.clear();
    // Clearing also gives back the room taken by replaced curves.
    EXPECT_EQ(registry.createUCConstant("Odd", 1.0f), "UCConstant created");
}

TEST(BehaviourRegistry, ConstructBehaviourBuildsThroughTheBuilderOrRefusesTheLine)
{
    test::BotWorldFixture f;
    f.settings.setMaxNBots(3);
    f.settings.setMaxNAutoControllers(2);
    BehaviourRegistry registry;
    registry.addBuilder("BBTest", std::make_unique<TestBuilder>(std::vector<std::string>{"BBPTest", "BBPOther"}));
    ASSERT_TRUE(registry.setBehaviour(0, "Idle"));
    ASSERT_TRUE(registry.setBehaviour(2, "MoveTo"));
    ASSERT_EQ(registry.createUCConstant("One", 1.0f), "UCConstant created");
    auto row = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 0.5f, 2.0f});

    std::string error;
    // Behaviour, builder and curve are named in a different case from their registration and still
    // resolve. The pattern has to match exactly.
    std::unique_ptr<Behaviour> built(
        registry.constructBehaviour("moveto", "bbtest", "BBPOther", 4, "ONE", row, error));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->getIndex(), 2);
    EXPECT_EQ(built->getEvaluationLevel(), 4);
    // The same pointer is expected: the behaviour refers to the registry's curve and holds no
    // copy.
    EXPECT_EQ(built->getCurve(), registry.getCurve("One"));
    EXPECT_FLOAT_EQ(built->getModifier(2), 2.0f);
    // The row has three entries, so index 3 lies past its end and reads 0.
    EXPECT_FLOAT_EQ(built->getModifier(3), 0.0f);
    // Slots for the bots and the auto controllers.
    EXPECT_EQ(built->getSlotCount(), 5);
    EXPECT_EQ(built->getPattern()->getSlotCount(), 5);

    // Apart from the unregistered builder, whose pattern is unknown as well, each row has a single
    // bad argument, so the expected error shows which check refused it. The levels -1 and 256 sit
    // just outside the accepted range.
    const struct {
        const char* what;
        std::string behaviour, builder, pattern;
        int level;
        std::string curve, error;
    } refused[] = {
        {"unnamed behaviour", "Flee", "BBTest", "BBPTest", 0, "One", "Error: Behaviour 'Flee' doesn't exist"},
        {"builder not registered", "Idle", "BBNotABuilder", "BBPChange", 0, "One",
         "AIConsole::constructBehaviour, internal error"},
        {"pattern in other case", "Idle", "BBTest", "bbptest", 0, "One",
         "Error: Pattern 'bbptest' isn't built by 'BBTest'"},
        {"curve not registered", "Idle", "BBTest", "BBPTest", 0, "Two", "Error: Urgency curve 'Two' doesn't exist"},
        {"negative level", "Idle", "BBTest", "BBPTest", -1, "One", "Error: Evaluation level -1 lies outside 0 to 255"},
        {"level above a byte", "Idle", "BBTest", "BBPTest", 256, "One",
         "Error: Evaluation level 256 lies outside 0 to 255"},
    };
    for (const auto& r : refused) {
        // Emptied each time so that a message left by the previous row cannot pass for this one's.
        error.clear();
        EXPECT_EQ(registry.constructBehaviour(r.behaviour, r.builder, r.pattern, r.level, r.curve, row, error), nullptr)
            << r.what;
        EXPECT_EQ(error, r.error) << r.what;
    }
}

TEST(BehaviourRegistry, TheAIPublishesOneRegistryForItsRun)
{
    // Holds only if no registry from another test is still alive in this process.
    EXPECT_EQ(BehaviourRegistry::instance(), nullptr);
    {
        BehaviourRegistry first;
        EXPECT_EQ(BehaviourRegistry::instance(), &first);
        {
            BehaviourRegistry second;
            // The first registry keeps the published pointer; constructing another does not take
            // it over.
            EXPECT_EQ(BehaviourRegistry::instance(), &first);
        }
        // Destroying a registry that was not the published one must leave the pointer alone. Only
        // the end of first resets it to null.
        EXPECT_EQ(BehaviourRegistry::instance(), &first);
    }
    EXPECT_EQ(BehaviourRegistry::instance(), nullptr);
}

} // namespace
} // namespace ai
