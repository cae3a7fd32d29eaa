// Information records made through the factory over a scripted game: direct
// and perceived answers, refresh timing, sightings of a strength, the live
// count and its snapshots, certainty decay, claims, own handles, and the
// factory's handles, interface ids and refusals.

#include "AI/Main/AI.h"
#include "AI/Main/DirectObjectInformation.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PerceivedObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "Core/IRefCounted.h"
#include "ScriptedAIObject.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace ai {
namespace {

using test::ScriptedAIObject;
using test::ScriptedWorld;

// Fixture for the record tests. Each starts with the game clock at 100 and one object of team 1 at
// (10, 2, 30); tests then move the object, its team or the clock and see which answers follow.
class ObjectInformationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is looked up by name, so init has to come first. A fatal failure in SetUp
        // keeps the test body from running with a null factory.
        ASSERT_TRUE(m_ai.init(true, false));
        m_factory = static_cast<IInformationFactory*>(m_world.named("IInformationFactory"));
        ASSERT_NE(m_factory, nullptr);
        m_object.place(10.0f, 2.0f, 30.0f);
        m_object.team = 1;
        m_world.timer.gameTime = 100.0;
    }

    // Goes straight to the handle table, past the factory, to reach the record object itself. The
    // cast is unchecked, so the handle must be one of object information.
    ObjectInformation* record(int handle)
    {
        return static_cast<ObjectInformation*>(objectInformationTable()->table().get(static_cast<std::uint32_t>(handle)));
    }
    // Makes a record seen by side 2, with the viewing side different from the object's team 1.
    // EXPECT cannot stop the calling test, so callers must check the result for null themselves.
    PerceivedObjectInformation* perceived(float degeneration, float allowedTimeDiff = 1.0f, double now = 100.0)
    {
        const int h = m_factory->createPerceivedObjectInformation(-1, &m_object, 0x2u, now, degeneration, 20.0f,
                                                                  allowedTimeDiff, 2);
        auto* r = dynamic_cast<PerceivedObjectInformation*>(record(h));
        EXPECT_NE(r, nullptr);
        return r;
    }

    // Declared before the AI, so the scripted game is built first and destroyed last.
    ScriptedWorld m_world;
    AI m_ai;
    IInformationFactory* m_factory = nullptr;
    ScriptedAIObject m_object;
};

TEST_F(ObjectInformationTest, ADirectRecordReadsTheGameLive)
{
    const int h = m_factory->createDirectObjectInformation(-1, &m_object, 0x202u, 15.0f, 100.0, 0.5f);
    ASSERT_TRUE(m_factory->isObjectInformationValid(h));
    ObjectInformation* r = record(h);
    ASSERT_NE(dynamic_cast<DirectObjectInformation*>(r), nullptr);
    EXPECT_EQ(r->getInformationKind(), 0);
    EXPECT_EQ(r->getTypes(), 0x202u);
    EXPECT_FLOAT_EQ(r->getTemperature(), 15.0f);
    // A new direct record dates its update one second before the time given: 100 becomes 99. The
    // 0.5 passed at creation plays no part, or this would be 99.5.
    EXPECT_DOUBLE_EQ(r->getLastUpdateTime(), 99.0);
    EXPECT_TRUE(r->isLive());
    // Only the clock moves, with no update call: the time of last sight follows it, and certainty
    // stays 1 for whatever time is asked.
    m_world.timer.gameTime = 250.0;
    EXPECT_FLOAT_EQ(r->getCertainty(), 1.0f);
    EXPECT_FLOAT_EQ(r->getCertaintyAt(1e6), 1.0f);
    EXPECT_DOUBLE_EQ(r->getLastSeenTime(), 250.0);
    m_object.place(-4.0f, 0.0f, 8.0f);
    m_object.team = 2;
    EXPECT_FLOAT_EQ(r->getPosition().x, -4.0f);
    EXPECT_EQ(r->getSide(), 2);
    EXPECT_TRUE(r->update(251.0));
    // Even a strength of 0.1 is accepted, unlike on a perceived record, where it must exceed the
    // current certainty.
    EXPECT_TRUE(r->perceive(252.0, 0.1f));
    // Claims: nobody's until set, -1 counts as nobody.
    EXPECT_TRUE(r->isClaimedBy(-1));
    r->setClaim(7);
    EXPECT_TRUE(r->isClaimed());
    EXPECT_TRUE(r->isClaimedBy(7));
    r->clearClaim();
    EXPECT_FALSE(r->isClaimed());
    EXPECT_EQ(r->getClaimingPlayer(), -1);
}

TEST_F(ObjectInformationTest, APerceivedRecordRefreshesAtMostOncePerAllowedTime)
{
    PerceivedObjectInformation* r = perceived(5.0f, 1.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getInformationKind(), 1);
    EXPECT_EQ(r->getViewingSide(), 2);
    EXPECT_EQ(r->getSide(), 1);
    EXPECT_FALSE(r->isLive());
    m_object.place(50.0f, 0.0f, 50.0f);
    m_object.team = 0;
    // Within 1 s of the refresh at creation: only the time of sight moves.
    EXPECT_FALSE(r->update(100.5));
    // The false result means only that the snapshot was not refreshed; the sighting itself is
    // still noted.
    EXPECT_DOUBLE_EQ(r->getLastSeenTime(), 100.5);
    EXPECT_FLOAT_EQ(r->getPosition().x, 10.0f);
    EXPECT_EQ(r->getSide(), 1);
    // Exactly 1 s after the refresh at 100 is still too early: the gap must be greater than the
    // allowed time, as 1.25 s is below.
    EXPECT_FALSE(r->update(101.0));
    // Past it, the snapshot follows the game.
    EXPECT_TRUE(r->update(101.25));
    EXPECT_FLOAT_EQ(r->getPosition().x, 50.0f);
    EXPECT_EQ(r->getSide(), 0);
    EXPECT_DOUBLE_EQ(r->getLastUpdateTime(), 101.25);
}

TEST_F(ObjectInformationTest, CertaintyFallsAlongTheCurveOverTheDegenerationTime)
{
    PerceivedObjectInformation* r = perceived(5.0f);
    ASSERT_NE(r, nullptr);
    // With 5 s of degeneration the ages are 0, 2.5, 5, 20 and -1 s, or 0, 0.5, 1, 4 and -0.2 of
    // the span. The last two check the clamping: no less than 0 long after, no more than 1 for a
    // time before the sighting.
    const struct {
        double time;
        float certainty;
    } cases[] = {{100.0, 1.0f}, {102.5, 0.5f}, {105.0, 0.0f}, {120.0, 0.0f}, {99.0, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(r->getCertaintyAt(c.time), c.certainty, 1e-6f) << c.time;
    m_world.timer.gameTime = 102.5;
    EXPECT_NEAR(r->getCertainty(), 0.5f, 1e-6f);
    // While live, the record is certain whatever its age: the same clock gave 0.5 one line
    // earlier.
    r->beginLive();
    EXPECT_FLOAT_EQ(r->getCertainty(), 1.0f);

    // A degeneration of 0 never loses certainty.
    PerceivedObjectInformation* steady = perceived(0.0f);
    ASSERT_NE(steady, nullptr);
    for (double t : {100.0, 101.0, 1e9})
        EXPECT_FLOAT_EQ(steady->getCertaintyAt(t), 1.0f) << t;
}

TEST_F(ObjectInformationTest, ASightingCountsOnlyAboveTheCurrentCertainty)
{
    PerceivedObjectInformation* r = perceived(10.0f, 0.5f);
    ASSERT_NE(r, nullptr);
    m_world.timer.gameTime = 100.0;
    // Certain now: nothing weaker or equal counts, nor 0, below 0 or NaN.
    for (float strength : {1.0f, 0.5f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        // NaN has to be refused as well, and a refused sighting must leave the time of last sight
        // alone.
        EXPECT_FALSE(r->perceive(100.0, strength)) << strength;
        EXPECT_DOUBLE_EQ(r->getLastSeenTime(), 100.0) << strength;
    }
    // Ten seconds later certainty is 0; a half-strength sighting counts as
    // one seen 1 / (0.5 x 10) = 0.2 s earlier.
    m_world.timer.gameTime = 110.0;
    // Moved so that the position shows whether the accepted sighting also refreshed the snapshot.
    m_object.place(70.0f, 0.0f, 0.0f);
    EXPECT_TRUE(r->perceive(110.0, 0.5f));
    EXPECT_NEAR(r->getLastSeenTime(), 109.8, 1e-9);
    EXPECT_FLOAT_EQ(r->getPosition().x, 70.0f);
    // The back-dated sighting is 0.2 s old, and 0.2 of 10 s is 0.02 along the curve. Certainty is
    // 1 minus the curve's value there, so it starts just below 1.
    EXPECT_NEAR(r->getCertainty(), 1.0f - PredefinedCurves::sampleThird(0.02f), 1e-6f);
    // Strength above 1 counts as 1.
    m_world.timer.gameTime = 130.0;
    EXPECT_TRUE(r->perceive(130.0, 7.0f));
    // Cut to 1, the strength gives 1 / (1 x 10) = 0.1 s. An uncut 7 would give about 0.014 s and a
    // time near 129.99.
    EXPECT_NEAR(r->getLastSeenTime(), 129.9, 1e-9);
}

TEST_F(ObjectInformationTest, TheLiveCountDecidesBetweenGameAndSnapshot)
{
    PerceivedObjectInformation* r = perceived(5.0f);
    ASSERT_NE(r, nullptr);
    // Ending a sighting that never began keeps the snapshot.
    m_object.place(1.0f, 0.0f, 1.0f);
    // The count stays at 0 instead of going negative, and no snapshot is taken: the position is
    // still the 10 from creation, not the object's current 1.
    r->endLive();
    EXPECT_EQ(r->getLiveCount(), 0);
    EXPECT_FLOAT_EQ(r->getPosition().x, 10.0f);

    r->beginLive();
    r->beginLive();
    // Two begins and one end leave a count of 1, so the answers still come from the game.
    r->endLive();
    EXPECT_TRUE(r->isLive());
    m_object.place(2.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(r->getPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(r->getTransform().getTranslation().z, 2.0f);
    // The count reaches 0 here, and that is when the object's state is copied, at x = 2. The later
    // move to 3 must not show.
    r->endLive();
    EXPECT_FALSE(r->isLive());
    m_object.place(3.0f, 0.0f, 3.0f);
    // The snapshot of the moment the side stopped seeing it.
    EXPECT_FLOAT_EQ(r->getPosition().x, 2.0f);

    r->beginLive();
    r->beginLive();
    // Drops both sightings at once and takes the snapshot just as the last endLive would, now at x
    // = 3.
    r->endAllLive();
    EXPECT_EQ(r->getLiveCount(), 0);
    EXPECT_FLOAT_EQ(r->getPosition().x, 3.0f);
}

TEST_F(ObjectInformationTest, TheOwnHandleIsTheGameObjectsHandleNamingTheRecord)
{
    const int first = m_factory->createDirectObjectInformation(-1, &m_object, 0u, 0.0f, 100.0, 1.0f);
    const int second = m_factory->createPerceivedObjectInformation(-1, &m_object, 0u, 100.0, 5.0f, 0.0f, 1.0f, 2);
    // A record finds its own handle through the object's handles, looking for the one whose slot
    // holds this very record, so both must be listed first.
    m_object.handles = {{1, first}, {2, second}};
    EXPECT_EQ(record(first)->getOwnHandle(), first);
    EXPECT_EQ(record(second)->getOwnHandle(), second);
    // Replaced under its handle, the old record is no handle's.
    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    // Fetched before the replacement, because afterwards the handle leads to the new record.
    auto* old = record(second);
    auto* replacement = new PerceivedObjectInformation(&m_object, 0u, 100.0, 5.0f, 0.0f, 1.0f, 2);
    m_factory->setObjectInformation(second, replacement);
    EXPECT_EQ(old->getOwnHandle(), -1);
    EXPECT_EQ(replacement->getOwnHandle(), second);
    // Replacing a record does not delete the old one; whoever replaces it has to. The replacement
    // now belongs to the table and is not deleted here.
    delete old;
}

TEST_F(ObjectInformationTest, TheFactoryCountsReferencesAndRefusesWhatNamesNothing)
{
    auto* counted = static_cast<core::IRefCounted*>(m_factory);
    // The factory starts with one reference, so the add and release below must balance to leave it
    // alive.
    EXPECT_EQ(counted->getRefCount(), 1);
    EXPECT_EQ(counted->addRef(), 2);
    EXPECT_EQ(counted->release(), 1);
    EXPECT_EQ(counted->queryInterface(1), m_factory);
    EXPECT_EQ(counted->queryInterface(kIdInformationFactory), m_factory);
    EXPECT_EQ(counted->queryInterface(9990001), nullptr);

    const int h = m_factory->createDirectObjectInformation(-1, &m_object, 0u, 0.0f, 100.0, 1.0f);
    // One value below the range and two above it.
    for (int type : {-1, 5, 100})
        EXPECT_FALSE(m_factory->createComponent(h, type, true)) << type;
    EXPECT_FALSE(m_factory->createComponentFrom(12345, h, 3, true));
    EXPECT_FALSE(m_factory->refreshArmament(h, false));
    EXPECT_FALSE(m_factory->refreshArmament(h, true));
    EXPECT_FALSE(m_factory->isObjectInformationValid(0));
    EXPECT_FALSE(m_factory->isObjectInformationValid(-1));
    EXPECT_FALSE(m_factory->isWeaponInformationValid(1));

    // A record made for a handle that names no slot is not stored.
    auto* courier = static_cast<IAIInformationCourier*>(m_world.named("IAIInformationCourier"));
    ASSERT_NE(courier, nullptr);
    // Frees the slot while the test keeps the number, which gives a handle that no longer names
    // anything.
    courier->releaseObjectInformation(h);
    // The call hands back the handle it was given even though nothing was stored, so a returned
    // handle is no proof of a record. Ask isObjectInformationValid.
    EXPECT_EQ(m_factory->createPerceivedObjectInformation(h, &m_object, 0u, 100.0, 5.0f, 0.0f, 1.0f, 2), h);
    EXPECT_FALSE(m_factory->isObjectInformationValid(h));
}

// Uses a world and an AI of its own instead of the fixture, because the test shuts the AI down
// itself.
TEST(InformationFactory, TheAIObjectMakesAndEndsIt)
{
    ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    EXPECT_NE(InformationFactory::instance(), nullptr);
    // The cast comes before the comparison because a base class can sit at another address than
    // the whole object.
    EXPECT_EQ(world.named("IInformationFactory"), static_cast<IInformationFactory*>(InformationFactory::instance()));
    ASSERT_TRUE(ai.shutdown());
    // Shutdown must clear both ways to the factory, the static instance and the registered name,
    // or one would lead to an ended object.
    EXPECT_EQ(InformationFactory::instance(), nullptr);
    EXPECT_EQ(world.named("IInformationFactory"), nullptr);
}

} // namespace
} // namespace ai
