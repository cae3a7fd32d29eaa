/*
 * Checks the program-wide table of variables: how first use creates them, how text sets them, how
 * int, float, vector and string convert into each other, and how the table is listed and bounded.
 * The getters for numbers and vectors return an address that follows later changes, while the read
 * calls never create an entry. Because the table outlives each test, counts are compared with a
 * figure taken beforehand, and the test that lowers the limits puts them back at its end.
 */
#include "Core/Vars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using core::Vars;

// The variables are program-wide: every test uses names of its own.

TEST(VarsTest, GetOrCreateKeepsTheFirstDefaultAndAddress)
{
    int* first = Vars::getInt("vt-first-default", 3);
    // Case is ignored in names, so this finds the existing variable and the default 9 is dropped.
    int* second = Vars::getInt("VT-FIRST-DEFAULT", 9);
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first, 3);
    *first = 4;
    // The pointer leads to the variable itself: a value written through it is seen by the readers,
    // and by the text form below.
    EXPECT_EQ(Vars::readInt("vt-first-default"), 4);
    EXPECT_STREQ(Vars::getString("vt-first-default", nullptr), "4");
}

TEST(VarsTest, TextSetBeforeDeclarationIsTakenUp)
{
    // False because nothing has declared the name yet. The text is kept all the same, and the
    // first getFloat takes 2.5 from it over its own default of 1.5.
    EXPECT_FALSE(Vars::assign("vt-early", "2.5"));
    float* value = Vars::getFloat("vt-early", 1.5f);
    EXPECT_EQ(*value, 2.5f);
    EXPECT_TRUE(Vars::assign("vt-early", "0.005"));
    EXPECT_EQ(*value, 0.005f);
    // Floats are written with six decimals, whatever the text they were set from.
    EXPECT_EQ(Vars::readString("vt-early"), "0.005000");
    Vars::set("VT-EARLY", "7");
    EXPECT_EQ(*value, 7.0f);
}

TEST(VarsTest, FirstUseDecidesTheTypeAndOtherReadersConvertByValue)
{
    struct Case {
        const char* name;
        const char* declaredAs;
        const char* text;
        int asInt;
        float asFloat;
        math::Vec3 asVec3;
    };
    // A float becomes an int by dropping its fraction, towards zero: 2.75 gives 2 and -1.5 gives
    // -1. A vector read as a number gives its x, and a number read as a vector fills x and leaves
    // y and z at 0.
    const Case cases[] = {
        {"vt-conv-int", "int", "3", 3, 3.0f, {3, 0, 0}},
        {"vt-conv-float", "float", "2.75", 2, 2.75f, {2.75f, 0, 0}},
        {"vt-conv-negfloat", "float", "-1.5", -1, -1.5f, {-1.5f, 0, 0}},
        {"vt-conv-vec", "vec3", "1.5/2/3", 1, 1.5f, {1.5f, 2, 3}},
    };
    for (const Case& c : cases) {
        // The first getter called for a name fixes its type, so it has to run before the text is
        // set.
        const std::string type = c.declaredAs;
        if (type == "int")
            Vars::getInt(c.name, 0);
        else if (type == "float")
            Vars::getFloat(c.name, 0.0f);
        else
            Vars::getVec3(c.name, math::Vec3());
        Vars::set(c.name, c.text);

        // The defaults of 99 and 9 must not show up, since the variable already exists.
        EXPECT_EQ(*Vars::getInt(c.name, 99), c.asInt) << c.name;
        EXPECT_EQ(*Vars::getFloat(c.name, 99.0f), c.asFloat) << c.name;
        const math::Vec3 v = *Vars::getVec3(c.name, math::Vec3(9, 9, 9));
        EXPECT_EQ(v.x, c.asVec3.x) << c.name;
        EXPECT_EQ(v.y, c.asVec3.y) << c.name;
        EXPECT_EQ(v.z, c.asVec3.z) << c.name;
    }

    // The converted view follows later changes of the value.
    int* declared = Vars::getInt("vt-conv-follow", 1);
    // The variable stays an int, so this is a separate float that is kept in step with it. It
    // starts at the current value 1, not at the default given here.
    float* view = Vars::getFloat("vt-conv-follow", 0.0f);
    EXPECT_EQ(*view, 1.0f);
    Vars::set("vt-conv-follow", "12");
    EXPECT_EQ(*declared, 12);
    EXPECT_EQ(*view, 12.0f);
    EXPECT_EQ(Vars::readFloat("vt-conv-follow"), 12.0f);
}

TEST(VarsTest, Vec3TextNeedsThreeNumbers)
{
    math::Vec3* v = Vars::getVec3("vt-vec", math::Vec3(5, 6, 7));
    // False reports the missing number, yet the two that were read are stored: x and y change and
    // z keeps its 7.
    EXPECT_FALSE(Vars::assign("vt-vec", "1/2"));
    EXPECT_EQ(v->x, 1.0f);
    EXPECT_EQ(v->y, 2.0f);
    EXPECT_EQ(v->z, 7.0f);
    EXPECT_TRUE(Vars::assign("vt-vec", "0.5/-1/2e1"));
    EXPECT_EQ(v->z, 20.0f);
    EXPECT_EQ(Vars::readString("vt-vec"), "0.500000/-1.000000/20.000000");
    // Without a single number nothing is stored, so x stays at 0.5.
    EXPECT_FALSE(Vars::assign("vt-vec", "garbage"));
    EXPECT_EQ(v->x, 0.5f);
}

TEST(VarsTest, NumericTextIsReadLikeAtoiAndAtof)
{
    int* i = Vars::getInt("vt-atoi", 0);
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number. Text without a number gives 0, and a value too large for an int ends at the
    // highest one.
    const std::pair<const char*, int> ints[] = {
        {"  42abc", 42}, {"+7", 7}, {"-3", -3}, {"x", 0}, {"99999999999", 2147483647}, {"", 0},
    };
    for (const auto& [text, value] : ints) {
        Vars::set("vt-atoi", text);
        EXPECT_EQ(*i, value) << text;
    }
    float* f = Vars::getFloat("vt-atof", 0.0f);
    Vars::set("vt-atof", "1.25xyz");
    EXPECT_EQ(*f, 1.25f);
    // Sets 0 and does not keep the 1.25, unlike a vector, whose parts stay when no number is
    // found.
    Vars::set("vt-atof", "nope");
    EXPECT_EQ(*f, 0.0f);
}

TEST(VarsTest, GetStringForms)
{
    const int before = Vars::count();
    // A null default means look only: no entry is made, as the unchanged count shows.
    EXPECT_STREQ(Vars::getString("vt-absent-string", nullptr), "");
    EXPECT_EQ(Vars::count(), before);
    EXPECT_STREQ(Vars::getString("vt-text", "hello"), "hello");
    EXPECT_EQ(Vars::count(), before + 1);
    // The std::string form takes no default and does create the variable.
    EXPECT_EQ(Vars::getString(std::string("vt-text-empty")), "");
    EXPECT_EQ(Vars::count(), before + 2);
    // Readers that never create.
    EXPECT_EQ(Vars::readInt("vt-nothing"), 0);
    EXPECT_EQ(Vars::readFloat("vt-nothing"), 0.0f);
    EXPECT_EQ(Vars::readVec3("vt-nothing").x, 0.0f);
    EXPECT_EQ(Vars::readString("vt-nothing"), "");
    EXPECT_EQ(Vars::count(), before + 2);
}

TEST(VarsTest, ListIsSortedAndFilteredByPrefix)
{
    Vars::getFloat("vtlist-b", 0.005f);
    Vars::getInt("vtlist-a", 2);
    Vars::getVec3("VTLIST-C", math::Vec3(1, 2, 3));
    Vars::assign("vtlist-d", "free text");
    // The prefix is matched without case, but the order is by character code, where capitals come
    // before small letters; hence VTLIST-C leads. Names keep the spelling of their first use, and
    // text nobody declared is listed too.
    EXPECT_EQ(Vars::list("VtList-"), "VTLIST-C 1.000000/2.000000/3.000000\n"
                                     "vtlist-a 2\n"
                                     "vtlist-b 0.005000\n"
                                     "vtlist-d free text\n");
    const std::string everything = Vars::list("");
    EXPECT_NE(everything.find("vtlist-a 2\n"), std::string::npos);
    // One line per variable; this holds as long as no value contains a line break.
    EXPECT_EQ(static_cast<int>(std::count(everything.begin(), everything.end(), '\n')), Vars::count());
}

} // namespace

namespace {

TEST(VarsTest, ScriptTextCannotGrowTheTableWithoutBound)
{
    // A value past 1 MiB is refused, whether the name exists or not, and
    // changes nothing.
    const std::string big((std::size_t(1) << 20) + 1, 'x');
    std::string refusal;
    EXPECT_FALSE(Vars::assign("vt-big", big.c_str(), &refusal));
    EXPECT_EQ(refusal, "Value too long, the max no of characters is 1048576!");
    // The refused name has left no entry behind.
    EXPECT_EQ(Vars::list("vt-big"), "");
    Vars::getString("vt-kept", "small");
    // set returns the refusal itself, and an empty string when the value was taken; assign hands
    // the same text out through its third argument.
    EXPECT_EQ(Vars::set("vt-kept", big), "Value too long, the max no of characters is 1048576!");
    EXPECT_EQ(Vars::readString("vt-kept"), "small");
    // Exactly 1 MiB is still allowed.
    const std::string limit(std::size_t(1) << 20, 'y');
    EXPECT_EQ(Vars::set("vt-kept", limit), "");
    EXPECT_EQ(Vars::readString("vt-kept").size(), limit.size());
    // Gives the megabyte back before the stored total is measured below.
    EXPECT_EQ(Vars::set("vt-kept", "small"), "");

    // The table's total (names and texts) and the entries text creates are
    // bounded; a refused entry is not made, and replacing a value frees its
    // share. Lowered limits stand in for 64 MiB and 65,536 entries.
    const std::size_t base = Vars::storedText();
    // The arguments are the longest value, the total text and the number of entries. The total
    // leaves room for 1000 more characters.
    Vars::setLimitsForTests(std::size_t(1) << 20, base + 1000, 1u << 20);
    const std::string part(90, 'z');
    int taken = 0;
    for (int i = 0; i < 20; ++i)
        if (Vars::set("vt-fan-" + std::to_string(i), part).empty())
            ++taken;
    // Ten entries use 980 of the 1000 characters, and an eleventh would need at least 98 more.
    EXPECT_EQ(taken, 10); // 8 characters of name and 90 of text each
    const std::string rest(21, 'r');
    // 9 characters of name and 21 of text make 30, but only 20 are left.
    EXPECT_EQ(Vars::set("vt-fan-19", rest), "Too much text in text tweak variables, the max no of characters is " +
                                                std::to_string(base + 1000) + "!");
    EXPECT_EQ(Vars::list("vt-fan-19"), "");
    // Emptying the value frees its 90 characters while the entry itself stays, so the same 30 now
    // fit.
    EXPECT_EQ(Vars::set("vt-fan-0", ""), "");
    EXPECT_EQ(Vars::set("vt-fan-19", rest), "");
    // Room for two more entries, so the third name is the one refused.
    Vars::setLimitsForTests(std::size_t(1) << 20, std::size_t(64) << 20, Vars::count() + 2);
    EXPECT_EQ(Vars::set("vt-count-1", "1"), "");
    EXPECT_EQ(Vars::set("vt-count-2", "2"), "");
    EXPECT_EQ(Vars::set("vt-count-3", "3"), "Too many text tweak variables, the max no is " +
                                                 std::to_string(Vars::count()) + "!");
    // Code still declares what it uses.
    EXPECT_EQ(*Vars::getInt("vt-count-code", 7), 7);
    // Puts the usual limits back; the table is shared, so later tests would run into the lowered
    // ones.
    Vars::setLimitsForTests(std::size_t(1) << 20, std::size_t(64) << 20, 65536);
}

} // namespace
