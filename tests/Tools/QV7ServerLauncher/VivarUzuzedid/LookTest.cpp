// The colour text form, the shades, the settings file reader and writer, and
// the scheme's re-read of an edited file.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/ColorMath.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ProfileFile.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperColors.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperFonts.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace VivarUzuzedid;

namespace {

// The expected components are the bytes left after wrapping, so a text component of 300 is listed
// as 44 (300 - 256) and one of -1 as 255.
struct ParseCase {
    const char* text;
    int red, green, blue;
};

TEST(ColorText, ParseReadsIntegerFormsAndKeepsMissingComponents)
{
    // Each component starts at 255 and stays there when the scan stops before it, so "0/0" has
    // blue 255. A prefix picks the base: 0x10 is 16, 010 is 8. Blanks may precede a number but not
    // a slash, so "1 /2/3" ends after the 1. In "08/1/1" the octal number ends at the 8, which is
    // no slash, leaving 0 and two missing components. A number that is read keeps its low byte:
    // 2147483647 gives 255, -2147483648 gives 0.
    const ParseCase cases[] = {
        {"0/0", 0, 0, 255},
        {"0x10/010/16", 16, 8, 16},
        {"300/0/0", 44, 0, 0},
        {"", 255, 255, 255},
        {"garbage", 255, 255, 255},
        {" 1/ 2/ 3", 1, 2, 3},
        {"1 /2/3", 1, 255, 255},
        {"08/1/1", 0, 255, 255},
        {"-1/2/3", 255, 2, 3},
        {"0X1f/0xFF/7trailing", 31, 255, 7},
        {"2147483647/1/2", 255, 1, 2},
        {"-2147483648/5/5", 0, 5, 5},
        // Outside the 32-bit range: not read, and the scan ends there.
        {"2147483648/1/2", 255, 255, 255},
        {"1/99999999999999999999/2", 1, 255, 255},
        {"0x", 0, 255, 255},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const ColorRef color = parseColor(c.text);
        EXPECT_EQ(redOf(color), c.red);
        EXPECT_EQ(greenOf(color), c.green);
        EXPECT_EQ(blueOf(color), c.blue);
        // Other tests compare whole ColorRef values, so a stray bit in the top byte would make
        // equal colours differ.
        EXPECT_EQ(color >> 24, 0u);
    }
}

TEST(ColorText, FormatIsReadBack)
{
    for (ColorRef c : {makeColor(0, 0, 0), makeColor(210, 220, 210), makeColor(1, 128, 255)}) {
        EXPECT_EQ(parseColor(formatColor(c)), c);
    }
    // The round trip alone would also pass with hexadecimal text. The numbers must not be padded
    // with zeros either, since the parser would read 010 as 8.
    EXPECT_EQ(formatColor(makeColor(210, 220, 210)), "210/220/210");
}

TEST(Shades, MatchTheColorsysFixture)
{
    std::ifstream in(QV_TEST_FIXTURES "/vivar/shades.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        int r, g, b, code, er, eg, eb;
        // A line with fewer than seven numbers, a blank one included, ends the test here, before
        // an unset integer is used.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d -> %d %d %d", &r, &g, &b, &code, &er, &eg, &eb), 7);
        const ColorRef shaded = shadeColor(makeColor(r, g, b), code);
        EXPECT_EQ(shaded, makeColor(er, eg, eb)) << line << " gave " << formatColor(shaded);
        ++rows;
    }
    // Without this an empty fixture would pass, as the loop would have compared nothing.
    EXPECT_GT(rows, 0);
}

TEST(Shades, WhiteHighlightDarkensAndOtherCodesLeaveColours)
{
    EXPECT_EQ(shadeColor(makeColor(255, 255, 255), ShadeHighlight), makeColor(229, 229, 229));
    const ColorRef c = makeColor(12, 200, 99);
    // 32 and 41 lie just outside the codes 33 to 40 that the grey test runs through; the others
    // are further off.
    for (int code : {63, 0, 41, 32, -1, 1000})
        EXPECT_EQ(shadeColor(c, code), c) << code;
}

TEST(Shades, GreysStayGrey)
{
    // Steps of 5 reach both ends, 0 and 255 (51 * 5), so black and white are covered too.
    for (int level = 0; level < 256; level += 5) {
        for (int code = 33; code <= 40; ++code) {
            const ColorRef c = shadeColor(makeColor(level, level, level), code);
            EXPECT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c)) << level << " " << code;
        }
    }
}

TEST(Shades, HslRoundTripOfPrimaries)
{
    // Red's hue is 360 degrees (only a hue above 360 is brought down): byte
    // 255; lightness 127, full saturation. It comes back as red.
    EXPECT_EQ(rgbToHsl(makeColor(255, 0, 0)), 255u | 127u << 8 | 255u << 16);
    // The lightness 127.5 was cut to 127, so full saturation comes back as 2 * 127 = 254: the trip
    // through HSL loses one step.
    EXPECT_EQ(hslToRgb(rgbToHsl(makeColor(255, 0, 0))), makeColor(254, 0, 0));
    EXPECT_EQ(hslToRgb(rgbToHsl(makeColor(0, 0, 0))), makeColor(0, 0, 0));
    // Hue sits in the low byte, lightness in the second and saturation in the third. With
    // saturation 0 the lightness becomes all three components.
    EXPECT_EQ(hslToRgb(0u | 128u << 8 | 0u << 16), makeColor(128, 128, 128));
    // Desaturating fully gives grey at the colour's lightness.
    const ColorRef grey = adjustLightness(makeColor(250, 128, 14), 0, -100, false);
    EXPECT_EQ(redOf(grey), greenOf(grey));
    EXPECT_EQ(greenOf(grey), blueOf(grey));
}

// Settings files.

TEST(ProfileFile, ReadsNamesWithoutCaseAndValuesTrimmed)
{
    ProfileFile file;
    // The text starts with a UTF-8 byte order mark, mixes both line endings, and repeats a key and
    // a section to show which one wins.
    file.parse("\xEF\xBB\xBF; comment\r\n[Other]\nKey=wrong\n[ Colors ]\r\n  key  =  1/2/3  \r\nQuoted=\"  a b \"\n"
               "NoEquals\nkey=second\n[colors]\nextra=x\n");
    EXPECT_EQ(file.getString("colors", "KEY", "d"), "1/2/3");
    // One pair of quotes is taken off after trimming, which is how a value can keep blanks at its
    // ends.
    EXPECT_EQ(file.getString("Colors", "quoted", "d"), "  a b ");
    EXPECT_EQ(file.getString("Colors", "missing", " fallback "), "fallback");
    EXPECT_EQ(file.getString("Nowhere", "key", "d"), "d");
    // Only the first section of a name is read.
    EXPECT_EQ(file.getString("colors", "extra", "d"), "d");
    EXPECT_EQ(file.getString("other", "key", "d"), "wrong");
}

TEST(ProfileFile, CutsLongValuesAtCharacterBoundaries)
{
    ProfileFile file;
    // The two-byte character fills bytes 255 and 256. A cut after byte 255 would leave half of it,
    // so the whole character goes and 254 letters stay.
    const std::string longValue = std::string(254, 'a') + "\xC3\xA9" + "zz";
    file.parse("[s]\nk=" + longValue + "\n");
    const std::string value = file.getString("s", "k", "");
    EXPECT_EQ(value, std::string(254, 'a'));
    file.parse("[s]\nk=" + std::string(300, 'b') + "\n");
    EXPECT_EQ(file.getString("s", "k", "").size(), ProfileFile::MaxValueLength);
}

TEST(ProfileFile, WritesInPlaceKeepingTheRest)
{
    ProfileFile file;
    file.parse("; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
    // The line is replaced where it stands and takes the caller's spelling of the key, so x=1
    // becomes X=10.
    EXPECT_TRUE(file.setString("a", "X", "10"));
    // A new key goes after the section's last key, before the blank line; a new section goes to
    // the end behind a blank line of its own.
    EXPECT_TRUE(file.setString("A", "z", "3"));
    EXPECT_TRUE(file.setString("C", "w", "4"));
    EXPECT_EQ(file.text(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");
    // A name or value that would start a new line is refused; nothing changes.
    EXPECT_FALSE(file.setString("A", "x", "1\n[Evil]"));
    EXPECT_FALSE(file.setString("A\nB", "x", "1"));
    // Written out, this would read back as key k with the value "v=1".
    EXPECT_FALSE(file.setString("A", "k=v", "1"));
    EXPECT_EQ(file.getString("A", "x", ""), "10");
    EXPECT_EQ(file.text(), "; keep me\n[A]\nX=10\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");
}

TEST(ProfileFile, FilesOnDisk)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vivar-profile-test";
    // The folder name is fixed, so what an interrupted run left behind must go first; the next
    // read expects no file.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "launcher.ini").string();
    EXPECT_EQ(readProfileString(path, "s", "k", "none"), "none");
    EXPECT_TRUE(writeProfileString(path, "s", "k", "v\xC3\xA9"));
    // The second write has to carry over the key from the first, which is read back below.
    EXPECT_TRUE(writeProfileString(path, "s", "j", "2"));
    EXPECT_EQ(readProfileString(path, "S", "K", "none"), "v\xC3\xA9");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A file over 64 KiB is not read, and a write does not replace it.
    {
        std::ofstream big(path, std::ios::trunc);
        // The valid key stands at the top and the file is only just over the limit, so a default
        // answer can come from the size check alone.
        big << "[s]\nk=big\n" << std::string(ProfileFile::MaxFileSize, ';') << "\n";
    }
    EXPECT_EQ(readProfileString(path, "s", "k", "none"), "none");
    const auto size = std::filesystem::file_size(path);
    EXPECT_FALSE(writeProfileString(path, "s", "k", "x"));
    EXPECT_EQ(std::filesystem::file_size(path), size);

    // A folder that does not exist: nothing read, the write fails.
    EXPECT_FALSE(writeProfileString((folder / "no/such/file.ini").string(), "s", "k", "v"));
    std::filesystem::remove_all(folder);
}

// The scheme.

void writeScheme(const std::string& text)
{
    // The stream closes on return, so the text is on disk before the next colour is asked for.
    std::ofstream out(vivartest::schemeFile(), std::ios::trunc);
    out << text;
}

TEST(SuperColors, DefaultsThenFileValuesAndReReadOnChange)
{
    vivartest::ensureApp();
    SuperColors::instance(true);
    for (int i = 0; i < SuperColors::NamedCount; ++i)
        EXPECT_EQ(SuperColors::getColor(i), SuperColors::defaultOf(i)) << i;
    EXPECT_EQ(SuperColors::getColor(20), makeColor(255, 255, 255));
    // An index outside the table reads black (index 39 frames the spinner).
    EXPECT_EQ(SuperColors::getColor(39), makeColor(0, 0, 0));
    EXPECT_EQ(SuperColors::getColor(ButtonColor, ShadeDark), shadeColor(makeColor(210, 220, 210), ShadeDark));

    // "bad" and the number beyond 32 bits give white, as in the parser test, not the colour's
    // default; for ItemColor that would be 239/238/240. A name absent from the file keeps its
    // default.
    writeScheme("[CommonControlColors]\nButtonColor=1/2/3\nDetailColor=0/0\nItemColor=bad\n"
                "WhiteColor=4294967296/0/0\n");
    // No reload is asked for: getColor itself notices the changed folder and reads the file before
    // it answers.
    EXPECT_EQ(SuperColors::getColor(ButtonColor), makeColor(1, 2, 3));
    EXPECT_EQ(SuperColors::getColor(DetailColor), makeColor(0, 0, 255));
    EXPECT_EQ(SuperColors::getColor(ItemColor), makeColor(255, 255, 255));
    EXPECT_EQ(SuperColors::getColor(WhiteColor), makeColor(255, 255, 255));
    EXPECT_EQ(SuperColors::getColor(BlackTextColor), makeColor(0, 0, 0));

    // Another file in the folder also makes the scheme read again.
    SuperColors::instance(false).setColor(ButtonColor, makeColor(9, 9, 9));
    {
        std::ofstream other(vivartest::schemeFile() + ".other");
        other << "x";
    }
    // The 9/9/9 was set in memory and never saved, so the re-read replaces it with the file's
    // value.
    EXPECT_EQ(SuperColors::getColor(ButtonColor), makeColor(1, 2, 3));

    // With the scheme file gone, the next read must fall back to the defaults and not keep 1/2/3.
    std::filesystem::remove(vivartest::schemeFile() + ".other");
    std::filesystem::remove(vivartest::schemeFile());
    EXPECT_EQ(SuperColors::getColor(ButtonColor), makeColor(210, 220, 210));
}

// In a fresh process whose working folder has no scheme folder: no watch, no
// crash, and the colours read at creation stay even when the folder and a
// file appear later.
TEST(SuperColorsDeathTest, MissingFolderGivesNoWatch)
{
    // This style runs the test binary anew for the child, so no scheme made by an earlier test
    // exists there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when the first colour is the default and the
    // second, asked for after the file appears, is the same.
    EXPECT_EXIT(
        {
            const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("vivar-nofolder-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            std::filesystem::current_path(folder);
            const ColorRef first = SuperColors::getColor(ButtonColor);
            std::filesystem::create_directories(SuperColors::SchemeFolder);
            {
                std::ofstream out(SuperColors::SchemeFile);
                out << "[CommonControlColors]\nButtonColor=1/2/3\n";
            }
            const ColorRef later = SuperColors::getColor(ButtonColor);
            std::filesystem::remove_all(folder);
            std::exit(first == makeColor(210, 220, 210) && later == first ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SuperColors, SaveWritesTheNamedColours)
{
    vivartest::ensureApp();
    SuperColors& scheme = SuperColors::instance(true);
    scheme.setColor(ItemColor, makeColor(7, 8, 9));
    ASSERT_TRUE(scheme.save());
    // Read through the profile functions, so the check sees the file and not the colour held in
    // memory.
    EXPECT_EQ(readProfileString(vivartest::schemeFile(), "CommonControlColors", "ItemColor", ""), "7/8/9");
    // A colour that was not changed is written as well.
    EXPECT_EQ(readProfileString(vivartest::schemeFile(), "CommonControlColors", "3DFrameDarkColor", ""),
              "255/255/255");
    std::filesystem::remove(vivartest::schemeFile());
    // Removing the file also puts the shared scheme back to its defaults for the tests that
    // follow.
    EXPECT_EQ(SuperColors::getColor(ItemColor), makeColor(239, 238, 240));
}

TEST(SuperFonts, TableAndStyleStack)
{
    vivartest::ensureApp();
    SuperFonts& fonts = SuperFonts::instance(true);
    const int sizes[] = {8, 12, 13, 12, 11};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(fonts.font(i), nullptr);
        EXPECT_EQ(fonts.font(i)->pixelSize(), sizes[i]);
        EXPECT_EQ(fonts.font(i)->family(), "DejaVu Sans");
    }
    EXPECT_EQ(fonts.font(3)->weight(), QFont::Bold);
    EXPECT_EQ(fonts.font(5), nullptr);

    QImage image(4, 4, QImage::Format_RGB32);
    QPainter painter(&image);
    const QFont before("DejaVu Sans", 20);
    painter.setFont(before);
    painter.setPen(QColor(1, 2, 3));
    fonts.pushStyle(painter, fonts.font(1), DarkOutlineColor);
    EXPECT_EQ(painter.font().pixelSize(), 12);
    EXPECT_EQ(painter.pen().color(), QColor(50, 50, 50));
    // A null font keeps the current one and changes just the pen, yet it still takes a level on
    // the stack, so it needs its own pop.
    fonts.pushStyle(painter, nullptr, WhiteColor);
    EXPECT_EQ(painter.font().pixelSize(), 12);
    fonts.popStyle(painter);
    EXPECT_EQ(painter.pen().color(), QColor(50, 50, 50));
    fonts.popStyle(painter);
    EXPECT_EQ(painter.font(), before);
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    // One pop more than there were pushes: the painter stays as it is.
    fonts.popStyle(painter);
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
}

} // namespace
