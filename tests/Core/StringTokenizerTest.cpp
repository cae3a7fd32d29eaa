/*
 * Checks splitting text at a set of delimiter characters, where empty pieces are dropped. A helper
 * drains a tokenizer into a vector and the test compares that with a table of cases.
 */
#include "Core/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> pieces(const std::string& text, const std::string& delimiters, bool require)
{
    // With require set, text that contains no delimiter gives no piece: "1.5" yields nothing,
    // while "1;2" still yields both numbers.
    core::StringTokenizer tokenizer(text, delimiters, require);
    std::vector<std::string> out;
    while (tokenizer.next())
        out.push_back(tokenizer.token());
    EXPECT_FALSE(tokenizer.next()) << "a finished tokenizer stays finished";
    return out;
}

} // namespace

TEST(StringTokenizer, SplitsSkippingEmptyPieces)
{
    struct Case {
        std::string text;
        std::string delimiters;
        bool require;
        std::vector<std::string> expected;
    } cases[] = {
        {"0.1;0.5;1", ";", false, {"0.1", "0.5", "1"}},
        {";;2;", ";", false, {"2"}},
        {"", ";", false, {}},
        {"", ";", true, {}},
        {"1.5", ";", false, {"1.5"}},
        {"1.5", ";", true, {}},
        {"1;2", ";", true, {"1", "2"}},
        {"a b,c", " ,", false, {"a", "b", "c"}},
        {";;;", ";", false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieces(c.text, c.delimiters, c.require), c.expected) << "'" << c.text << "' require " << c.require;
}
