// Input enumerations read and written both ways, and the console constants
// of the IO library.

#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/OldConsole.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace io {
namespace {

// Turns an append function into one that returns the text. T is deduced from both arguments, so
// they must agree exactly: the button writer needs std::uint32_t{16384}, as a plain int would not
// compile.
template <class T>
std::string written(void (*append)(std::string&, T), T value)
{
    std::string out;
    append(out, value);
    return out;
}

// The walk includes the none value, 64 for player and 75 for game actions, so that must have a
// readable name too. Numbers just outside the range, such as 65 or -1, write nothing.
TEST(InputNames, ActionMapsRoundTrip)
{
    for (int v = 0; v <= PINone; ++v) {
        const std::string name = written(&appendPlayerInputAction, v);
        ASSERT_FALSE(name.empty()) << v;
        // No action has the number -1, so a reader that returned true without storing a value
        // would be noticed.
        int read = -1;
        EXPECT_TRUE(parsePlayerInputAction(std::string_view(name), read));
        EXPECT_EQ(read, v) << name;
    }
    for (int v = 0; v <= GINone; ++v) {
        const std::string name = written(&appendGameInputAction, v);
        ASSERT_FALSE(name.empty()) << v;
        int read = -1;
        EXPECT_TRUE(parseGameInputAction(std::string_view(name), read));
        EXPECT_EQ(read, v) << name;
    }
    EXPECT_STREQ(playerInputActionName(PIFire), "PIFire");
    EXPECT_STREQ(playerInputActionName(PIShowScoreBoard), "PIShowScoreBoard");
    EXPECT_STREQ(gameInputActionName(GIAltEnter), "GIAltEnter");
    EXPECT_STREQ(gameInputActionName(GIScript12), "GIScript12");
    EXPECT_EQ(written(&appendPlayerInputAction, 65), "");
    EXPECT_EQ(written(&appendGameInputAction, -1), "");
}

// A failed read still stores a value: the none value, 64 or 75, replaces the -1. Only the return
// value tells the cases apart, as "PINone" gives 64 with true and "Fire" gives 64 with false.
TEST(InputNames, ActionReadersTakeAliasesAndShortNumbers)
{
    struct Case {
        const char* word;
        int value;
        bool known;
    };
    // Names need their prefix and exact case. Numbers may have one or two digits and must be in
    // range: "8" is PIFire and "64" is the none value, but "064" is too long and "99" too large.
    const Case player[] = {
        {"PINotInUse", 64, true}, {"PINumInput", 64, true}, {"PINone", 64, true}, {"Fire", 64, false},
        {"pifire", 64, false},    {"0", PIYaw, true},       {"8", PIFire, true},  {"64", 64, true},
        {"064", 64, false},       {"99", 64, false},        {"", 64, false},      {"PIRadio8", 57, true},
    };
    for (const Case& c : player) {
        int v = -1;
        EXPECT_EQ(parsePlayerInputAction(std::string_view(c.word), v), c.known) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
    const Case game[] = {{"GINumInput", 75, true}, {"GIMenuSelect0", 37, true}, {"74", GIScript12, true},
                         {"75", 75, true},         {"GIFoo", 75, false},        {"100", 75, false}};
    for (const Case& c : game) {
        int v = -1;
        EXPECT_EQ(parseGameInputAction(std::string_view(c.word), v), c.known) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }

    // Each read skips leading blanks and takes one word, so the game reader goes on where the
    // player reader stopped.
    std::istringstream in("  PIReload GIQuit");
    int v = 0;
    EXPECT_TRUE(parsePlayerInputAction(in, v));
    EXPECT_EQ(v, PIReload);
    EXPECT_TRUE(parseGameInputAction(in, v));
    EXPECT_EQ(v, GIQuit);
    EXPECT_TRUE(parsePlayerInputAction(std::u16string_view(u"PICrouch"), v));
    EXPECT_EQ(v, PICrouch);
    // U+0100 does not fit into one byte. The name has to be refused like any other unknown word,
    // which stores GINone.
    EXPECT_FALSE(parseGameInputAction(std::u16string_view(u"GI\u0100"), v));
    EXPECT_EQ(v, GINone);

    std::ostringstream out;
    printPlayerInputAction(out, PIUse);
    printGameInputAction(out, GINone);
    // 70 lies beyond the last player action, so it adds nothing to the stream.
    printPlayerInputAction(out, 70);
    EXPECT_EQ(out.str(), "PIUseGINone");
}

// The readers differ in what an unknown name stores: 255 for keys, but 0 for buttons, axes, flags
// and types. The writers fall back to "None", except for IDFNone with flags and IDTUndefined with
// types.
TEST(InputNames, DeviceEnumerations)
{
    int v = -1;
    // Keys: the scan codes, with lower-case function key names accepted.
    EXPECT_TRUE(parseInputDeviceKeys("IDKey_f4", v));
    EXPECT_EQ(v, 62);
    // Reading and writing need not give the same text back: "IDKey_f4" reads as 62, which is
    // written with a capital F.
    EXPECT_EQ(written(&appendInputDeviceKeys, 62), "IDKey_F4");
    EXPECT_TRUE(parseInputDeviceKeys("IDKey_f15", v));
    EXPECT_EQ(v, 102);
    EXPECT_TRUE(parseInputDeviceKeys("IDKey_MediaSelect", v));
    EXPECT_EQ(v, 237);
    EXPECT_TRUE(parseInputDeviceKeys("IDKey_OEM_102", v));
    EXPECT_EQ(v, 86);
    EXPECT_FALSE(parseInputDeviceKeys("IDKey_f16", v));
    EXPECT_EQ(v, 255);
    EXPECT_EQ(written(&appendInputDeviceKeys, 84), "None");
    EXPECT_EQ(written(&appendInputDeviceKeys, 255), "IDKey_Unknown");
    // Codes without a key are written as "None" and skipped. The others must read back as the same
    // code, so no two codes may share a name.
    for (int code = 0; code < 256; ++code) {
        const std::string name = written(&appendInputDeviceKeys, code);
        if (name == "None")
            continue;
        EXPECT_TRUE(parseInputDeviceKeys(name, v)) << name;
        EXPECT_EQ(v, code) << name;
    }

    // Buttons: one bit each; only the first fourteen have a written name.
    std::uint32_t b = 0;
    // The reader goes further than the writer: "IDButton_14" reads as 1 << 14 = 16384, but that
    // value is written as "None". The last value with a name is 1 << 13 = 8192.
    EXPECT_TRUE(parseInputDeviceButtons("IDButton_14", b));
    EXPECT_EQ(b, 16384u);
    EXPECT_EQ(written(&appendInputDeviceButtons, std::uint32_t{16384}), "None");
    EXPECT_EQ(written(&appendInputDeviceButtons, std::uint32_t{8192}), "IDButton_13");
    // Button 31 takes the top bit of the 32-bit value, which a signed int could not hold. Button
    // 32 has no bit left, so it fails and stores 0.
    EXPECT_TRUE(parseInputDeviceButtons("IDButton_31", b));
    EXPECT_EQ(b, 2147483648u);
    EXPECT_FALSE(parseInputDeviceButtons("IDButton_32", b));
    EXPECT_EQ(b, 0u);

    // Axes: an unknown name reads as axis 0, not as IDAxis_None.
    EXPECT_FALSE(parseInputDeviceAxes("IDAxis_15", v));
    // 0 is a real axis as well, so only the return value shows the failure.
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(parseInputDeviceAxes("IDAxis_None", v));
    EXPECT_EQ(v, 15);
    EXPECT_TRUE(parseInputDeviceAxes("IDAxis_14", v));
    EXPECT_EQ(v, 14);
    EXPECT_EQ(written(&appendInputDeviceAxes, 3), "IDAxis_3");
    EXPECT_EQ(written(&appendInputDeviceAxes, 16), "None");

    EXPECT_TRUE(parseInputDeviceFlags("IDFAll", v));
    EXPECT_EQ(v, -1);
    // Controller n has the bit 1 << (n + 2): number 7 gives 512, and number 2 below gives 16.
    EXPECT_TRUE(parseInputDeviceFlags("IDFGameController_7", v));
    EXPECT_EQ(v, 512);
    EXPECT_FALSE(parseInputDeviceFlags("IDFJoystick", v));
    EXPECT_EQ(v, 0);
    // The writer names whole values, not the bits in them: 3 has two bits set and comes out as
    // IDFNone.
    EXPECT_EQ(written(&appendInputDeviceFlags, 3), "IDFNone");
    EXPECT_EQ(written(&appendInputDeviceFlags, 16), "IDFGameController_2");

    EXPECT_TRUE(parseInputDeviceType("IDTKeyboard", v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(parseInputDeviceType("IDTPen", v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(written(&appendInputDeviceType, 9), "IDTUndefined");
    EXPECT_TRUE(parseInputDevicePov("IDPOV_2", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(written(&appendInputDevicePov, 3), "None");

    std::ostringstream out;
    printInputDeviceKeys(out, 1);
    out << ' ';
    printInputDeviceButtons(out, 1);
    out << ' ';
    printInputDeviceAxes(out, 15);
    out << ' ';
    printInputDeviceFlags(out, -1);
    out << ' ';
    printInputDeviceType(out, 1);
    out << ' ';
    printInputDevicePov(out, 0);
    EXPECT_EQ(out.str(), "IDKey_Escape IDButton_0 IDAxis_None IDFAll IDTMouse IDPOV_0");
}

// Each value goes through a raw console cell: read parses the text into it and write prints what
// it holds. A failed read still fills the cell, so "Fire" is refused yet prints PINone.
TEST(InputNames, ConsoleValueTypes)
{
    registerInputConsoleTypes();
    struct Case {
        const char* type;
        const char* text;
        const char* printed;
        bool ok;
    };
    // " 9 " shows that blanks around a number are ignored. "IDButton_31" is read successfully but
    // prints "None", because buttons above 13 have no written name.
    const Case cases[] = {
        {"io::PlayerInputMap", "PIFire", "PIFire", true},
        {"io::PlayerInputMap", " 9 ", "PIAction", true},
        {"io::PlayerInputMap", "Fire", "PINone", false},
        {"InputDeviceFlags", "IDFKeyboard", "IDFKeyboard", true},
        {"InputDeviceAxes", "IDAxis_1", "IDAxis_1", true},
        {"InputDeviceButtons", "IDButton_31", "None", true},
        {"InputDeviceButtons", "IDButton_2", "IDButton_2", true},
        {"InputDeviceKeys", "IDKey_Space", "IDKey_Space", true},
        {"InputDeviceKeys", "space", "IDKey_Unknown", false},
    };
    for (const Case& c : cases) {
        const ConsoleType* type = findConsoleType(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        EXPECT_EQ(type->size, 4u);
        // The values take 4 bytes, but the buffer has the full cell size and is aligned to 8, so a
        // number can be stored at its start.
        alignas(8) unsigned char cell[kConsoleCellSize] = {};
        EXPECT_EQ(type->read(*type, c.text, cell), c.ok) << c.text;
        std::string printed;
        type->write(*type, cell, printed);
        EXPECT_EQ(printed, c.printed) << c.text;
    }
}

// The constants go into whatever console g_mainConsole points to, so it is set to the local one
// for that call. It is cleared afterwards, as it would otherwise dangle once the test ends.
TEST(InputNames, ConsoleConstants)
{
    OldConsole console;
    g_mainConsole = &console;
    defineInputConsoleConstants();
    g_mainConsole = nullptr;

    // The listing is read as pairs of name and value split at blanks, which works as long as no
    // value contains one.
    std::istringstream listed(console.listConstants(""));
    std::map<std::string, std::string> constants;
    std::string name, value;
    while (listed >> name >> value)
        constants[name] = value;
    // 4 build names, 5 message levels, 4 trigger modes, 4 access masks, the
    // ghost constant, 65 player inputs and PINumInput, 63 game inputs.
    EXPECT_EQ(constants.size(), 147u);
    const std::pair<const char*, const char*> expected[] = {
        {"c_Debug", "0"},         {"c_Xbox", "0"},           {"c_Release", "1"},        {"c_Win32", "1"},
        {"c_DTDebug", "0"},       {"c_DTError", "4"},        {"c_CMMinFallTime", "0.001"},
        {"c_CMNonRepetive", "10000"}, {"c_CMPushAndHold", "0"}, {"c_CMDoubleTap", "1000"},
        {"c_noAccess", "0"},      {"c_endUserAccess", "1"},  {"c_fullAccess", "2"},     {"c_totalAccess", "7"},
        {"c_NIGhostAlways", "-1"}, {"c_PIYaw", "0"},         {"c_PIFire", "8"},         {"c_PINone", "64"},
        {"c_PINumInput", "64"},   {"c_GIMenu", "0"},         {"c_GIShowUnlock", "62"},  {"c_GINone", "75"},
        {"c_GIBack", "31"},       {"c_GITacticalComm", "33"},
    };
    for (const auto& [n, v] : expected)
        EXPECT_EQ(constants[n], v) << n;
    // Some game actions can be read and written by name but have no console constant. count is
    // used here because it does not insert.
    EXPECT_EQ(constants.count("c_GIAltEnter"), 0u);
    EXPECT_EQ(constants.count("c_GIScript1"), 0u);
    EXPECT_EQ(constants.count("c_GIScript12"), 0u);
}

} // namespace
} // namespace io
