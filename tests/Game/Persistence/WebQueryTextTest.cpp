// Texts put into the back-end's query URLs.

#include "Game/Persistence/WebQueryText.h"

#include <gtest/gtest.h>

namespace game::test {
namespace {

TEST(WebQueryText, EscapedNick)
{
    EXPECT_EQ(escapeQueryText("Abc09:@Z"), "Abc09:@Z");
    EXPECT_EQ(escapeQueryText("a b&c=d#"), "a%20b%26c=d%23"); // ":" to "@" are in the passing range
    EXPECT_EQ(escapeQueryText("[x]_~/"), "%5bx%5d%5f%7e%2f");
    EXPECT_EQ(escapeQueryText(std::string("\xff\x00", 2)), "%ff%00");
    EXPECT_EQ(escapeQueryText(""), "");
}

TEST(WebQueryText, EncodedValueAddsNoParameter)
{
    EXPECT_EQ(encodeQueryValue("tok[en]__"), "tok%5Ben%5D__");
    EXPECT_EQ(encodeQueryValue("x&auth=y#z?"), "x%26auth%3Dy%23z%3F");
    EXPECT_EQ(encodeQueryValue("a-b.c_d~e 1+2%"), "a-b.c_d~e%201%2B2%25");
    EXPECT_EQ(encodeQueryValue(std::string("\r\n\x80", 3)), "%0D%0A%80");
}

} // namespace
} // namespace game::test
