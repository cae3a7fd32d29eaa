// Replies of the statistics web back-end read into tables: preambles, the
// sections, empty fields, the rank reader, the accessors and the tokenizer.

#include "Game/Persistence/StringTokenizer.h"
#include "Game/Persistence/WebResponseTable.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

using Rows = std::vector<WebResponseRow>;

// Copies the rows out so that whole tables can be compared with ==. The pointer from row() is
// dereferenced unchecked, which holds because i stays below rowCount().
Rows webTableRows(const WebResponseTable& t)
{
    Rows rows;
    for (std::size_t i = 0; i < t.rowCount(); ++i)
        rows.push_back(*t.row(i));
    return rows;
}

TEST(StringTokenizer, SkipsRunsOfDelimiters)
{
    // Delimiters at the start, in runs and at the end give no empty tokens. The carriage return is
    // not among them, so it stays attached to the last token as "3\r".
    StringTokenizer t("\tO\t\tE\n3\r\n", "\t\n");
    std::string token;
    std::vector<std::string> tokens;
    while (t.next(token))
        tokens.push_back(token);
    EXPECT_EQ(tokens, (std::vector<std::string>{"O", "E", "3\r"}));
    // The failing call that ended the loop also emptied the token, so the last value does not
    // linger in it.
    EXPECT_EQ(token, "");
    EXPECT_FALSE(t.next(token));
}

TEST(ParseWebResponse, Replies)
{
    const WebResponseRow alpha = {{"pid", "42"}, {"nick", "Alpha"}};
    const WebResponseRow bravo = {{"pid", "43"}, {"nick", "Bravo"}};
    // All cases use preamble kind 0, which skips four tokens after the status: "a b c d" or "H
    // asof D 100". In the reply "O\n$\n" the end marker is itself taken as one of the four, so the
    // preamble runs short and the reply is refused.
    struct Case {
        const char* name;
        std::string reply;
        bool ok;
        Rows rows;
    } cases[] = {
        {"two rows after the preamble", "O\nH\tasof\nD\t100\nH\tpid\tnick\nD\t42\tAlpha\nD\t43\tBravo\n$\n", true,
         {alpha, bravo}},
        {"error reply", "E\t3\n", false, {}},
        {"status alone", "O", false, {}},
        {"end marker eaten by the preamble", "O\n$\n", false, {}},
        {"end before any section", "O\na\tb\tc\td\n$\n", true, {}},
        {"more values than names", "O\na\tb\tc\td\nH\tx\nD\t1\t2\t3\n$\n", true, {{{"x", "1"}}}},
        {"fewer values than names", "O\na\tb\tc\td\nH\tx\ty\tz\nD\t1\n$\n", true,
         {{{"x", "1"}, {"y", ""}, {"z", ""}}}},
        {"header without data", "O\na\tb\tc\td\nH\tx\ty\n$\n", true, {}},
        {"carriage returns stay", "O\na\tb\tc\td\r\nH\tx\ty\r\nD\t1\t2\r\n$\r\n", true,
         {{{"x", "1"}, {"y\r", "2\r"}}}},
        {"empty field keeps its column", "O\na\tb\tc\td\nH\tpid\tnick\tclan\nD\t42\t\tRed\nD\t\tBravo\t\n$\n", true,
         {{{"pid", "42"}, {"nick", ""}, {"clan", "Red"}}, {{"pid", ""}, {"nick", "Bravo"}, {"clan", ""}}}},
        {"blank lines are skipped", "O\n\na\tb\tc\td\n\n\nH\tx\n\nD\t1\n", true, {{{"x", "1"}}}},
        {"two sections in one list", "O\na\tb\tc\td\nH\tx\nD\t1\nH\ty\nD\t2\nD\t3\n$", true,
         {{{"x", "1"}}, {{"y", "2"}}, {{"y", "3"}}}},
    };
    for (const Case& c : cases) {
        WebResponseTable table;
        // Each case starts with a fresh table, so a refused reply must leave it without rows.
        EXPECT_EQ(parseWebResponse(table, c.reply, 0), c.ok) << c.name;
        EXPECT_EQ(webTableRows(table), c.rows) << c.name;
    }
}

TEST(ParseWebResponse, PreambleKindsAndCaptures)
{
    // Preamble tokens p1..p12 as numbers 101.., then one section.
    std::string preamble;
    for (int i = 1; i <= 12; ++i)
        preamble += std::to_string(100 + i) + (i % 4 == 0 ? "\n" : "\t");
    const struct {
        // For each kind, the number of tokens skipped after the status and the two values
        // captured. The tokens count up from 101, so 106 and 112 for kind 1 mean the sixth and
        // twelfth. -1 means that the output keeps its initial value, and the unlisted kind 9
        // behaves like kind 0.
        int kind;
        int skipped;
        int first, second;
    } kinds[] = {{0, 4, -1, -1}, {1, 12, 106, 112}, {2, 6, 105, 106}, {3, 8, -1, -1},
                 {4, 6, -1, -1}, {5, 10, -1, -1}, {6, 6, -1, -1}, {9, 4, -1, -1}};
    for (const auto& k : kinds) {
        std::string skipped;
        for (int i = 1; i <= k.skipped; ++i)
            skipped += std::to_string(100 + i) + "\t";
        // The section follows right after the expected number of tokens. Skipping one too few or
        // too many would misread the H line, and the value 7 would not be found under "v".
        const std::string reply = "O\n" + skipped + "\nH\tv\nD\t7\n$\n";
        WebResponseTable table;
        int out[2] = {-1, -1};
        ASSERT_TRUE(parseWebResponse(table, reply, k.kind, out)) << k.kind;
        EXPECT_EQ(table.value(0, "v"), "7") << k.kind;
        EXPECT_EQ(out[0], k.first) << k.kind;
        EXPECT_EQ(out[1], k.second) << k.kind;
    }
    // Captured tokens convert like atoi: leading digits, 0 for none.
    WebResponseTable table;
    int out[2] = {-1, -1};
    ASSERT_TRUE(parseWebResponse(table, "O\na\tb\tc\td\t12abc\tnone\nH\tv\nD\t1\n", 2, out));
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], 0);
}

TEST(ParseWebResponse, AppendsAndTheAccessorsRead)
{
    WebResponseTable table;
    ASSERT_TRUE(parseWebResponse(table, "O\na\tb\tc\td\nH\tpid\tnick\nD\t42\tAlpha\n$\n", 0));
    // A second reply adds its rows to those already there. Its row has only a pid, so rows of one
    // table may differ in width: the column count stays 2, yet pair(1, 1) fails below.
    ASSERT_TRUE(parseWebResponse(table, "O\na\tb\tc\td\nH\tpid\nD\t43\n$\n", 0));
    EXPECT_EQ(table.rowCount(), 2u);
    EXPECT_EQ(table.columnCount(), 2u);
    // Column names match without regard to case. A missing column and a row past the end both read
    // as an empty text, so value() alone cannot tell them from an empty field; pair() and row()
    // can.
    EXPECT_EQ(table.value(0, "PID"), "42");
    EXPECT_EQ(table.value(1, "nick"), "");
    EXPECT_EQ(table.value(5, "pid"), "");
    std::string name, value;
    EXPECT_TRUE(table.pair(0, 1, name, value));
    EXPECT_EQ(name + "=" + value, "nick=Alpha");
    EXPECT_FALSE(table.pair(1, 1, name, value));
    EXPECT_FALSE(table.pair(2, 0, name, value));
    EXPECT_EQ(table.row(2), nullptr);
    // A section without data clears the whole table.
    ASSERT_TRUE(parseWebResponse(table, "O\na\tb\tc\td\nH\tx\n$\n", 0));
    EXPECT_EQ(table.rowCount(), 0u);
    EXPECT_EQ(table.columnCount(), 0u);
}

TEST(ParseWebResponse, ATableTooLargeIsRefusedWhole)
{
    // Many names, then many data lines each copying them.
    std::string reply = "O\na\tb\tc\td\nH";
    // 2000 names times 200 data lines would make 400,000 fields out of a fairly short reply, even
    // though the D lines carry no values.
    for (int i = 0; i < 2000; ++i)
        reply += "\tc" + std::to_string(i);
    for (int i = 0; i < 200; ++i)
        reply += "\nD";
    WebResponseTable table;
    ASSERT_TRUE(parseWebResponse(table, "O\na\tb\tc\td\nH\tkept\nD\t1\n", 0));
    EXPECT_FALSE(parseWebResponse(table, reply, 0));
    // The row read earlier is still there and no row of the refused reply was added.
    EXPECT_EQ(webTableRows(table), (Rows{{{"kept", "1"}}}));
    WebResponseTable rank;
    // This reader returns nothing, so a refusal shows only as an empty table.
    readRankResponse(rank, reply);
    EXPECT_EQ(rank.rowCount(), 0u);
}

TEST(ReadRankResponse, OwnVariant)
{
    WebResponseTable table;
    // Everything up to the first H token is skipped, even on the same line, without a fixed
    // preamble length. Inside a data line an H is a plain value, as the rank of pid 6 shows.
    readRankResponse(table, "O\nignored\tH\tpid\trank\nD\t5\t12\nD\t6\tH\n$\n");
    EXPECT_EQ(webTableRows(table), (Rows{{{"pid", "5"}, {"rank", "12"}}, {{"pid", "6"}, {"rank", "H"}}}));

    WebResponseTable ended;
    // The end marker stops the reading, so the section after it is never looked at.
    readRankResponse(ended, "O\n$\nH\tpid\nD\t1\n");
    EXPECT_EQ(ended.rowCount(), 0u);
    WebResponseTable none;
    readRankResponse(none, "E\t4\n");
    EXPECT_EQ(none.rowCount(), 0u);
}

} // namespace
} // namespace game::test
