/*
 * Checks the string helpers: formatting, case-insensitive comparison, path handling, replacement
 * and conversion between narrow, wide and UTF-8 text. Most tests are tables of inputs and exact
 * results that pin down edge cases callers may depend on. The narrow case and width functions work
 * on single Latin-1 bytes, whereas the UTF-8 functions are a separate pair.
 */
#include "Core/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace core;

TEST(StringUtilsTest, FormatStringAtItsSizeLimit)
{
    // The limit itself still fits. One character more returns a fixed warning in place of the
    // text, not a shortened copy.
    const std::string fits(kFormatStringMax, 'x');
    EXPECT_EQ(formatString("%s", fits.c_str()), fits);
    const std::string tooLong(kFormatStringMax + 1, 'x');
    EXPECT_EQ(formatString("%s", tooLong.c_str()), "WARNING: The original message was too long for formatString(). \n");
    EXPECT_EQ(formatString("%d/%s/%.2f", 7, "ab", 0.5), "7/ab/0.50");
}

// Both threads format at the same time, so a result buffer shared between them would mix their
// texts.
TEST(StringUtilsTest, FormatStringKeepsEachThreadsText)
{
    std::string other;
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            other = formatString("worker %d", i);
    });
    bool mine = true;
    for (int i = 0; i < 2000; ++i)
        mine = mine && formatString("main %d", i) == "main " + std::to_string(i);
    // other belongs to the worker until the join, so it may be read only after it.
    worker.join();
    EXPECT_TRUE(mine);
    EXPECT_EQ(other, "worker 1999");
}

TEST(StringUtilsTest, CaseInsensitiveCompares)
{
    EXPECT_EQ(compareNoCase("EventManager", "eventmanager"), 0);
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(compareNoCase(std::string("b"), std::string("A")), 0);
    EXPECT_LT(compareNoCase("ab", "ABC"), 0);
    // Letters fold to lower case: '_' (0x5F) sorts before 'a' (0x61), where
    // folding to upper case would put it after 'A' (0x41).
    EXPECT_LT(compareNoCase("_", "A"), 0);
    EXPECT_EQ(compareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(compareNoCaseN("a", "b", 0), 0);
    EXPECT_NE(compareNoCaseN(std::string("ab"), std::string("AC"), 2), 0);
    EXPECT_TRUE(equalsNoCase("Core/Vars", "CORE/vars"));
    EXPECT_FALSE(equalsNoCase("Core", "Cores"));
    EXPECT_TRUE(equalsNoCaseN("anything", "else", 0));
    EXPECT_TRUE(equalsNoCaseN("PREfix-a", "prefix-b", 6));
    EXPECT_FALSE(equalsNoCaseN("ab", "abc", 3));
    EXPECT_EQ(findNoCase("Some TEXT here", "text"), 5);
    EXPECT_EQ(findNoCase("abc", "x"), -1);
    EXPECT_TRUE(emptyString().empty());
    EXPECT_EQ(&emptyString(), &emptyString());
}

// Upper and lower case lie 0x20 apart in Latin-1, as with E5 and C5. F1 and D1 are such a pair too
// but must stay unchanged, so a general offset rule would fail here.
TEST(StringUtilsTest, CaseMappingKnowsFiveAccentedLetters)
{
    EXPECT_EQ(toUpper("abc\xE5\xE4\xF6\xFC\xE9\xF1"), "ABC\xC5\xC4\xD6\xDC\xC9\xF1");
    EXPECT_EQ(toLower("ABC\xC5\xC4\xD6\xDC\xC9\xD1"), "abc\xE5\xE4\xF6\xFC\xE9\xD1");
    std::string s = "MiXeD";
    toLowerInPlace(s);
    EXPECT_EQ(s, "mixed");
}

TEST(StringUtilsTest, PathPieces)
{
    struct Case {
        const char* path;
        const char* extension;
    };
    const Case cases[] = {
        {"archive.tar.gz", "gz"}, {"name", ""}, {"name.", ""}, {"a..b", ""},
        {"..x", "x"},             {"dir.old/file", "old/file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileExtension(c.path), c.extension) << c.path;
        // The wide variant has to give the same answer as the narrow one for each path.
        EXPECT_EQ(getFileExtensionW(toWide(c.path)), toWide(c.extension)) << c.path;
    }

    EXPECT_EQ(getFileName("a\\b/c.txt"), "c.txt");
    EXPECT_EQ(getFileName("plain"), "plain");
    EXPECT_EQ(getFileNameWithoutExtension("dir/file.tar.gz"), "file.tar");
    // Only the separator at the end is written as requested, those further in keep their form. The
    // wide call below shows it: the last backslash becomes '/', the first stays.
    EXPECT_EQ(getDirectory("a\\b/c.txt", '/'), "a\\b/");
    EXPECT_EQ(getDirectory("name", '/'), "");
    EXPECT_EQ(getDirectoryW(u"a\\b\\c.txt", u'/'), u"a\\b/");

    EXPECT_EQ(appendSeparatorCopy("a\\b", '/'), "a/b/");
    EXPECT_EQ(appendSeparatorCopy("a/b/", '/'), "a/b/");
    // Empty stays empty, since adding a separator would turn "no directory" into "/".
    EXPECT_EQ(appendSeparatorCopy("", '/'), "");
    EXPECT_EQ(withSlashesReplaced("a/b\\c", '\\'), "a\\b\\c");
    std::u16string wide = u"a/b\\c";
    replaceSlashes(wide, u'/');
    EXPECT_EQ(wide, u"a/b/c");

    // Four in a row must become one, where a single pass over pairs would leave two.
    std::string slashes = "a////b//c";
    collapseDoubleSlashes(slashes);
    EXPECT_EQ(slashes, "a/b/c");

    EXPECT_TRUE(isAbsolutePath("C:\\x"));
    EXPECT_TRUE(isAbsolutePath("c:/x"));
    EXPECT_FALSE(isAbsolutePath("/usr/x"));
}

// Each ".." removes the piece before it: "a/b/c/../../d" drops c, then b, leaving "a/d". A leading
// ".." has nothing to remove and stays, a leading slash is lost, and backslashes are not treated
// as separators.
TEST(StringUtilsTest, NormalizePath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/../c", "a/c"}, {"b/../c", "c"},         {"/x//y", "x/y"},     {"../c", "../c"},
        {"a\\..\\b", "a\\..\\b"}, {"a/b/c/../../d", "a/d"}, {"", ""},
    };
    for (const auto& [in, out] : cases) {
        // normalizePath changes its argument, so it needs a copy.
        std::string path = in;
        normalizePath(path);
        EXPECT_EQ(path, out) << in;
    }
}

// The replacement contains the search text. Searching it again would never finish, so the scan
// must go on behind what it inserted: three letters give six.
TEST(StringUtilsTest, ReplaceAllDoesNotRescanInsertedText)
{
    std::string text = "aaa";
    EXPECT_EQ(replaceAll(text, "a", "aa"), "aaaaaa");
    std::string other = "x.y.z";
    EXPECT_EQ(replaceAll(other, ".", ""), "xyz");
}

TEST(StringUtilsTest, NarrowAndWide)
{
    EXPECT_EQ(toWide("\xC5"), std::u16string(1, char16_t(0xC5)));
    EXPECT_EQ(toNarrow(std::u16string(1, char16_t(0xC5))), "\xC5");
    // U+0100 is the first value that does not fit in a byte. One such character replaces the whole
    // result, including the "ab" before it.
    EXPECT_EQ(toNarrow(u"ab\u0100"), "no_conversion_exists");
    EXPECT_EQ(toNarrow(u""), "");
    EXPECT_EQ(toWide(""), u"");
}

TEST(StringUtilsTest, Utf8RoundTrips)
{
    const std::u16string texts[] = {
        u"",
        u"plain ascii",
        u"\u00e5\u00e4\u00f6 caf\u00e9",
        u"\u65e5\u672c\u8a9e",
        u"\U0001F600 smile",         // a surrogate pair
        std::u16string(1, u'\uFFFF'),
    };
    for (const auto& text : texts)
        EXPECT_EQ(wideFromUtf8(utf8FromWide(text)), text);
    EXPECT_EQ(utf8FromWide(u"\u00e9"), "\xC3\xA9");
    // Two UTF-16 units make one code point and so one four-byte sequence, not two of three bytes.
    EXPECT_EQ(utf8FromWide(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(StringUtilsTest, InvalidUtf16AndUtf8BecomeReplacementCharacters)
{
    // A lone high surrogate, a lone low surrogate.
    EXPECT_EQ(utf8FromWide(std::u16string{char16_t(0xD800), u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(utf8FromWide(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
    // The number of replacement characters matters: a cut-off sequence gives one, an impossible
    // lead byte one for itself and another for the byte after it. The literal is split before "b"
    // because the hex escape would otherwise take it in as a digit.
    const std::pair<std::string, std::u16string> cases[] = {
        {"\xC3", u"\uFFFD"},             // truncated
        {"\xC0\xAF", u"\uFFFD\uFFFD"},   // overlong lead, then a stray continuation
        {"\xED\xA0\x80", u"\uFFFD"},     // encoded surrogate
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xE2\x82", u"\uFFFD"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(wideFromUtf8(in), out);
}

} // namespace
