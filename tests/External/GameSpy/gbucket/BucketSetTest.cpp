// Stat buckets: the operations on each kind of bucket, the refusals that
// leave a bucket as it was, names without case, the backslash rule and the
// snapshot text.

#include "External/GameSpy/gbucket/BucketSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using gamespy::BucketOp;
using gamespy::BucketSet;
using gamespy::BucketValue;

TEST(BucketSet, IntegerOperationsInTableOrder)
{
    struct Step {
        BucketOp op;
        int operand;
        int expected;
    };
    // Created with 5 (count 1).
    const std::vector<Step> steps = {
        {BucketOp::Add, 3, 8},   {BucketOp::Sub, 10, -2}, {BucketOp::Mul, -4, 8}, {BucketOp::Div, 3, 2},
        {BucketOp::Set, 10, 10}, {BucketOp::Avg, 20, 20}, {BucketOp::Avg, 40, 30}, {BucketOp::Avg, 0, 20},
        {BucketOp::Add, INT_MAX, INT_MIN + 19},
    };
    // Division drops the fraction: 8 / 3 gives 2. The averages fit a count that Set has put back
    // to 0: 20 alone, then (20 + 40) / 2 = 30, then (30 * 2 + 0) / 3 = 20. The last Add passes the
    // highest integer and wraps round: 20 + INT_MAX becomes INT_MIN + 19.
    BucketSet set;
    EXPECT_EQ(set.create("score", 5), BucketValue(5));
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.op));
        EXPECT_EQ(set.apply("score", step.op, step.operand), BucketValue(step.expected));
    }
}

TEST(BucketSet, FloatAndStringBuckets)
{
    BucketSet set;
    set.create("accuracy", 0.5);
    EXPECT_EQ(set.apply("accuracy", BucketOp::Mul, 3.0), BucketValue(1.5));
    // An integer operand is accepted by a float bucket and converted: 1.5 / 2.
    EXPECT_EQ(set.apply("accuracy", BucketOp::Div, 2), BucketValue(0.75));
    // Created counting its first value: the mean of 0.75 and 0.25.
    set.create("mean", 0.75);
    EXPECT_EQ(set.apply("mean", BucketOp::Avg, 0.25), BucketValue(0.5));

    set.create("map", std::string("dam"));
    EXPECT_EQ(set.apply("map", BucketOp::Add, std::string("_east")), BucketValue(std::string("dam_east")));
    EXPECT_EQ(set.apply("map", BucketOp::Concat, std::string("!")), BucketValue(std::string("dam_east!")));
    // Subtracting from text changes nothing, yet it is not a refusal: the current value comes
    // back.
    EXPECT_EQ(set.apply("map", BucketOp::Sub, std::string("x")), BucketValue(std::string("dam_east!")));
    // Backslashes separate names and values in the snapshot, so one inside a value is turned into
    // a slash.
    EXPECT_EQ(set.apply("map", BucketOp::Set, std::string("a\\b")), BucketValue(std::string("a/b")));
}

TEST(BucketSet, RefusedOperationsAnswerNoneAndChangeNothing)
{
    struct Case {
        const char* name;
        const char* bucket;
        BucketOp op;
        BucketValue operand;
    };
    BucketSet set;
    set.create("kills", 7);
    // The lowest integer divided by -1 has no result that fits an int, so it is refused like a
    // division by 0.
    set.create("lowest", INT_MIN);
    set.create("ratio", 2.0);
    set.create("name", std::string("abc"));
    // Three kinds of refusal: a division without a valid result, an operation the bucket's type
    // lacks, and an operand that cannot become that type, such as 1e300 for an integer.
    const std::vector<Case> cases = {
        {"missing bucket", "deaths", BucketOp::Add, 1},
        {"integer by 0", "kills", BucketOp::Div, 0},
        {"lowest integer by -1", "lowest", BucketOp::Div, -1},
        {"float by 0", "ratio", BucketOp::Div, 0.0},
        {"concat on an integer", "kills", BucketOp::Concat, std::string("x")},
        {"concat on a float", "ratio", BucketOp::Concat, std::string("x")},
        {"text into an integer", "kills", BucketOp::Add, std::string("1")},
        {"float into an integer", "kills", BucketOp::Add, 1e300},
        {"number into a string", "name", BucketOp::Add, 1},
    };
    // Taken once and compared after all the cases, so a change made by any one of them would show.
    const std::string before = set.snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional marks the refusal, which keeps it apart from a result of 0.
        EXPECT_FALSE(set.apply(c.bucket, c.op, c.operand).has_value());
    }
    EXPECT_EQ(set.snapshot(), before);
}

TEST(BucketSet, NamesWithoutCaseAndTheSnapshotText)
{
    BucketSet set;
    set.create("score", 5);
    set.apply("SCORE", BucketOp::Add, 3);
    EXPECT_EQ(set.find("Score"), BucketValue(8));
    // The snapshot keeps the spelling the bucket was created with, not the one used by apply.
    EXPECT_EQ(set.snapshot(), "\\score\\8");
    // Made again: replaced, not doubled.
    set.create("Score", 1);
    EXPECT_EQ(set.size(), 1u);

    BucketSet many;
    many.create("ratio", 0.25);
    many.create("host", std::string("a\\b"));
    // The order of the two buckets is left open: each part is searched for by itself, and the
    // total length then shows that nothing else is in the text.
    const std::string text = many.snapshot();
    EXPECT_NE(text.find("\\ratio\\0.250000"), std::string::npos) << text;
    EXPECT_NE(text.find("\\host\\a/b"), std::string::npos) << text;
    EXPECT_EQ(text.size(), std::string("\\ratio\\0.250000\\host\\a/b").size());
    // A long name is cut to 63 characters, and found by its full spelling.
    const std::string longName(80, 'n');
    many.create(longName, 1);
    // The lookup has to cut the name the same way, or the 80 characters would never match the
    // stored 63.
    EXPECT_EQ(many.find(longName), BucketValue(1));
    EXPECT_NE(many.snapshot().find("\\" + std::string(63, 'n') + "\\1"), std::string::npos);
}

TEST(BucketSet, TeamAndPlayerNames)
{
    EXPECT_EQ(gamespy::teamBucketName("kills", 0), "kills_t0");
    EXPECT_EQ(gamespy::playerBucketName("kills", 12), "kills_12");
    // 70 letters and the suffix "_3" make 72 characters, cut to the same 63 as a bucket's name.
    EXPECT_EQ(gamespy::playerBucketName(std::string(70, 'k'), 3).size(), 63u);
}

} // namespace
