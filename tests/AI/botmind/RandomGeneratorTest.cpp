// The AI random generator against a model written in python from its
// description (random_model.py made the fixtures), and its edge cases.

#include "AI/Main/AIRandomGenerator.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ai {
namespace {

// Reads the expected words of one seed from its fixture file. A file that cannot be opened gives
// an empty vector rather than an error, so callers must check the size.
std::vector<std::uint32_t> modelWords(const std::string& seed)
{
    std::vector<std::uint32_t> words;
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/ai/random_" + seed + ".txt");
    for (std::uint64_t word; in >> word;)
        words.push_back(static_cast<std::uint32_t>(word));
    return words;
}

TEST(AIRandomGenerator, SeedOneFillsTheStateWithTheLehmerSequence)
{
    AIRandomGenerator random;
    random.setSeed(1);
    // setSeed alone does not fill the state; seedFromTimer does, and it keeps a seed that is
    // already set instead of reading the clock.
    random.seedFromTimer();
    EXPECT_EQ(random.stateWord(0), 630360016u);
    // The second word is the first one stepped again. The product of two 30-bit factors needs 64
    // bits, hence the ull operands before the modulo.
    EXPECT_EQ(random.stateWord(1), static_cast<std::uint32_t>(630360016ull * 630360016ull % 0x7FFFFFFFull));
    // An index at the end of the state means that no word is ready, so the first draw has to
    // regenerate.
    EXPECT_EQ(random.getIndex(), AIRandomGenerator::kStateSize);
}

TEST(AIRandomGenerator, TheFirstWordsEqualThePythonModel)
{
    for (const char* seed : {"1", "3141592653"}) {
        SCOPED_TRACE(seed);
        const std::vector<std::uint32_t> expected = modelWords(seed);
        // Without this check a missing fixture would leave the loop below empty and the test would
        // pass. 2000 words run through more than three states of 624.
        ASSERT_EQ(expected.size(), 2000u);
        AIRandomGenerator random;
        // 3141592653 is above 2^31 - 1, so a signed 32-bit parse would overflow; it still fits in
        // 32 unsigned bits.
        random.setSeed(static_cast<std::uint32_t>(std::stoul(seed)));
        random.seedFromTimer();
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(random.nextUInt(), expected[i]) << "word " << i;
    }
}

TEST(AIRandomGenerator, TheLehmerStepIsExactModuloTwoToThe31MinusOne)
{
    // The values sit at the edges of the modulus M = 2^31 - 1. For example 0x7FFFFFFE is M - 1,
    // which acts as -1, so its step is M - 630360016 = 1517123631.
    for (std::uint32_t x : {1u, 2u, 16807u, 0x7FFFFFFEu, 0x7FFFFFFDu, 0x40000000u, 0x3FFFFFFFu, 123456789u}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(AIRandomGenerator::lehmerStep(x),
                  static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * 630360016ull % 0x7FFFFFFFull));
    }
}

TEST(AIRandomGenerator, The625thWordRegeneratesOnceMore)
{
    AIRandomGenerator random;
    random.setSeed(5);
    random.seedFromTimer();
    random.nextUInt();
    EXPECT_EQ(random.getIndex(), 1u);
    // One word is already drawn, so 623 more use up the state and leave the index at 624.
    for (int i = 1; i < 624; ++i)
        random.nextUInt();
    EXPECT_EQ(random.getIndex(), 624u);
    const std::uint32_t before = random.stateWord(0);
    random.nextUInt();
    EXPECT_EQ(random.getIndex(), 1u);
    EXPECT_NE(random.stateWord(0), before);
}

TEST(AIRandomGenerator, FloatsStayInTheirRanges)
{
    AIRandomGenerator random;
    random.setSeed(77);
    random.seedFromTimer();
    // With equal bounds the result must be exactly the bound, with no rounding error, even for 1e6
    // or a negative value.
    for (float a : {0.0f, -3.5f, 1e6f, 2.25f}) {
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(random.nextFloatInRange(a, a), a);
    }
    for (int i = 0; i < 5000; ++i) {
        const float f = random.nextFloat();
        ASSERT_GE(f, 0.0f);
        // The upper bound is inclusive: a draw of exactly 1 is allowed.
        ASSERT_LE(f, 1.0f);
        const float g = random.nextFloatInRange(-2.0f, 6.0f);
        ASSERT_GE(g, -2.0f);
        ASSERT_LE(g, 6.0f);
    }
}

TEST(AIRandomGenerator, TheSeedComesFromTheGamesClockOnceAndWritingItKeepsTheSequence)
{
    test::ScriptedWorld world;
    world.timer.realTime = 1000.5;
    AIRandomGenerator random;
    random.seedFromTimer();
    // The seed is the clock in microseconds: 1000.5 s x 1,000,000 = 1000500000.
    EXPECT_EQ(random.getSeed(), 1000500000u);
    // A seed already set stays.
    world.timer.realTime = 7.0;
    random.seedFromTimer();
    EXPECT_EQ(random.getSeed(), 1000500000u);

    AIRandomGenerator copy;
    copy.setSeed(1000500000u);
    copy.seedFromTimer();
    // The state is already filled from 1000500000, so this changes only the stored seed and both
    // generators keep giving the same words.
    copy.setSeed(42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(copy.nextUInt(), random.nextUInt());
}

TEST(AIRandomGenerator, AClockThatGivesNoUsableSeedGivesWayToTheSystemClock)
{
    // Times whose seed has low 31 bits 0 or 2^31 - 1 would fill the state
    // with zeros.
    for (double seconds : {0.0, 2147.483648, 2147.483647}) {
        SCOPED_TRACE(seconds);
        test::ScriptedWorld world;
        world.timer.realTime = seconds;
        AIRandomGenerator random;
        random.seedFromTimer();
        // The low 31 bits are what matter: 0 and 2^31 - 1 are both zero modulo 2^31 - 1, and a
        // multiplicative step never leaves zero.
        const std::uint32_t x = random.getSeed() & 0x7FFFFFFFu;
        EXPECT_NE(x, 0u);
        EXPECT_NE(x, 0x7FFFFFFFu);
        std::uint32_t any = 0;
        for (int i = 0; i < 8; ++i)
            any |= random.nextUInt();
        EXPECT_NE(any, 0u);
    }
}

TEST(AIRandomGenerator, TheFirstGeneratorIsTheLibrarys)
{
    // Holds only while no other generator is alive, so generators made elsewhere must be destroyed
    // before this test runs.
    EXPECT_EQ(aiRandom(), nullptr);
    auto* first = new AIRandomGenerator();
    auto* second = new AIRandomGenerator();
    EXPECT_EQ(aiRandom(), first);
    // The second generator is deleted first to show that only the registered one clears the
    // pointer when it goes.
    delete second;
    EXPECT_EQ(aiRandom(), first);
    delete first;
    EXPECT_EQ(aiRandom(), nullptr);
}

} // namespace
} // namespace ai
