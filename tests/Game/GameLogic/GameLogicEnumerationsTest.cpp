// The kit type and medal texts of the game-logic commands, kept apart from
// the template property kit type.

#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The value is expected even when named is false, because the parsers also write their fallback
// for unknown text.
struct TextCase {
    const char* text;
    int value;
    bool named;
};

TEST(GameLogicEnumerationsTest, KitTypeReadsNamesBareNamesAndItsOwnDigits)
{
    // 14 is both NoKit and the fallback, so only the named flag tells "14" from "medic" or "15".
    // Names heed case, and reading stops after the first word, as "Medic trailing" shows.
    const TextCase cases[] = {
        {"KTRecon", 0, true}, {"Recon", 0, true},  {"0", 0, true},      {"Medic", 5, true},
        {"KTMedic", 5, true}, {"5", 5, true},      {"7", 7, true},      {"NoKit", 14, true},
        {"14", 14, true},     {"8", 8, true},      {"medic", 14, false}, {"", 14, false},
        {"Medic trailing", 5, true}, {"KTExtended6", 13, true}, {"Extended1", 8, true}, {"15", 14, false},
    };
    for (const TextCase& c : cases) {
        // No case expects -3, so a parser that left the output alone would be noticed.
        int value = -3;
        EXPECT_EQ(game::parseKitType(c.text, value), c.named) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // The template kit type reads the same digit otherwise.
    int templateKit = 0;
    game::parseTemplateEnumeration(game::TemplateEnumeration::KitType, "0", templateKit);
    EXPECT_EQ(templateKit, 6);

    std::string out;
    game::printKitType(3, out);
    EXPECT_EQ(out, "KTAT");
    // Cleared so that text from the previous call cannot pass for this one's.
    out.clear();
    game::printKitType(9, out);
    EXPECT_EQ(out, "KTExtended2");
    out.clear();
    // 15 lies past the last kit type, 14, and prints nothing.
    game::printKitType(15, out);
    EXPECT_EQ(out, "");
}

TEST(GameLogicEnumerationsTest, MedalReadsWithOrWithoutItsPrefix)
{
    // Unknown medal text reads as 25, one past MAirService. The prefix alone is no name.
    const TextCase cases[] = {
        {"EagleEye", 8, true},   {"MEagleEye", 8, true},    {"eagleeye", 25, false},
        {"MAirService", 24, true}, {"KillingSpree", 0, true}, {"M", 25, false},
    };
    for (const TextCase& c : cases) {
        int value = -3;
        EXPECT_EQ(game::parseMedal(c.text, value), c.named) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    std::string out;
    game::printMedal(8, out);
    EXPECT_EQ(out, "MEagleEye");
    out.clear();
    game::printMedal(25, out);
    EXPECT_EQ(out, "");
}

TEST(GameLogicEnumerationsTest, KitTypeAndTemplateKitTypeAreTwoConsoleTypes)
{
    game::registerGameLogicEnumerationTypes();
    game::registerTemplateEnumerationTypes();
    const io::ConsoleType* kit = io::findConsoleType("KitType");
    const io::ConsoleType* templateKit = io::findConsoleType("zum::KitType");
    ASSERT_NE(kit, nullptr);
    ASSERT_NE(templateKit, nullptr);
    // The names differ only by "zum::", so a lookup that ignored it would return one type twice.
    ASSERT_NE(kit, templateKit);
    ASSERT_NE(io::findConsoleType("Medal"), nullptr);
    alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
    int value = 0;
    EXPECT_TRUE(kit->read(*kit, "0", cell));
    // Copies the bytes out, since the cell is a raw buffer and not an int object.
    std::memcpy(&value, cell, sizeof(int));
    EXPECT_EQ(value, 0);
    // Zeroed again so that the first result cannot carry over.
    std::memset(cell, 0, sizeof(cell));
    EXPECT_TRUE(templateKit->read(*templateKit, "0", cell));
    std::memcpy(&value, cell, sizeof(int));
    EXPECT_EQ(value, 6);
}

} // namespace
