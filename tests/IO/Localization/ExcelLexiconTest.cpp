#include "../File/FileTestSupport.h"

#include "IO/Localization/ExcelLexicon.h"

#include <gtest/gtest.h>

using namespace io;

// Named, so the fixtures stay usable when the files are combined into one
// unit (unity builds).
namespace lexicon_test {

// Writes UTF-8 text as a UTF-16LE file (with a byte-order mark when asked).
void writeUtf16(const std::string& path, const std::string& utf8, bool byteOrderMark)
{
    iotest::writeFile(path + ".utf8", utf8);
    const std::string mark = byteOrderMark ? "printf '\\377\\376' > '" + path + "' && " : ": > '" + path + "' && ";
    ASSERT_TRUE(iotest::run(mark + "iconv -f UTF-8 -t UTF-16LE '" + path + ".utf8' >> '" + path + "'"));
}

class ExcelLexiconTest : public ::testing::Test {
protected:
    ExcelLexiconTest() : lexicon(static_cast<ExcelLexicon*>(createExcelLexicon(kIdExcelLexicon, nullptr)))
    {
        writeUtf16("table.txt",
                   "KEY\tENGLISH\tGERMAN\n"
                   "HELLO\tHi\tHallo\n"
                   "hello\tX\tY\n"
                   "Street\t  Street \t  Stra\xc3\x9f" "e \r\n"
                   "ShortRow\tOnly\n"
                   "\n"
                   "After\tA\tNach\n",
                   false);
    }
    ~ExcelLexiconTest() override { lexicon->release(); }

    iotest::ManagerFixture manager;
    ExcelLexicon* lexicon;
};

} // namespace lexicon_test

using namespace lexicon_test;

TEST_F(ExcelLexiconTest, LoadsTheLanguageColumn)
{
    ASSERT_TRUE(lexicon->load("table.txt", "german"));
    // Keys ignore case; the first row of a key wins.
    EXPECT_EQ(lexicon->lookup("Hello"), u"Hallo");
    // Leading blanks are skipped, trailing ones kept; rows may end in CR LF.
    EXPECT_EQ(lexicon->lookup("STREET"), u"Stra\u00dfe ");
    // Rows after the first empty row are not read.
    EXPECT_EQ(lexicon->lookup("After"), u"After");
    // A row without the language column adds nothing.
    EXPECT_EQ(lexicon->lookup("ShortRow"), u"ShortRow");
    EXPECT_EQ(lexicon->lookup("not a Key"), u"not a Key");
}

TEST_F(ExcelLexiconTest, TheLanguageMustNameALaterColumn)
{
    EXPECT_FALSE(lexicon->load("table.txt", "key"));
    EXPECT_FALSE(lexicon->load("table.txt", "French"));
    EXPECT_FALSE(lexicon->load("missing.txt", "german"));
    EXPECT_EQ(lexicon->lookup("hello"), u"hello");
    ASSERT_TRUE(lexicon->load("TABLE.TXT", "English"));
    EXPECT_EQ(lexicon->lookup("hello"), u"Hi");
}

TEST_F(ExcelLexiconTest, ConversionListsNeedAByteOrderMark)
{
    writeUtf16("list.txt", "greeting word\x1b_Hello there\x1b_\r\nfarewell\x1b_Bye\x1b_\n", true);
    ASSERT_TRUE(lexicon->loadConversions("list.txt"));
    EXPECT_EQ(lexicon->lookup("GREETING"), u"Hello there");
    EXPECT_EQ(lexicon->lookup("farewell"), u"Bye");

    writeUtf16("plain.txt", "key\x1b_text\x1b_\n", false);
    EXPECT_FALSE(lexicon->loadConversions("plain.txt"));
    EXPECT_EQ(lexicon->lookup("key"), u"key");

    // An error in the middle keeps the pairs read before it.
    writeUtf16("broken.txt", "first\x1b_One\x1b_\n\x1b_Two\x1b_\n", true);
    EXPECT_FALSE(lexicon->loadConversions("broken.txt"));
    EXPECT_EQ(lexicon->lookup("first"), u"One");
}
