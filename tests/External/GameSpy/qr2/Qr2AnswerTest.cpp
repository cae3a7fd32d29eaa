// The answers of the query port: writers, the challenge cipher, crafted
// datagrams and the split answer.

#include "External/GameSpy/qr2/Qr2Cipher.h"
#include "Qr2TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qr2::test {
namespace {

// Writes each byte as two hex digits, high half first, so that a failed comparison shows readable
// text: 0xFE becomes "fe".
std::string hexOf(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(Qr2Writers, ClipAtTheDatagramEndAndStayNulEnded)
{
    Buffer buffer;
    // 1390 letters and their NUL take 1391 bytes, which leaves 9 of the datagram's 1400.
    const std::string long1(1390, 'a');
    EXPECT_TRUE(bufferAddString(buffer, long1.c_str()));
    EXPECT_EQ(buffer.length, 1391u);
    EXPECT_TRUE(bufferAddString(buffer, "0123456789abc")); // 9 bytes free
    EXPECT_EQ(buffer.length, kBufferCapacity);
    // Eight characters and a NUL fill the 9 free bytes. A clipped text still counts as added;
    // false comes back only when there is no room at all.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data + 1391)), "01234567");
    EXPECT_EQ(buffer.data[kBufferCapacity - 1], 0);
    EXPECT_FALSE(bufferAddString(buffer, "x"));
    EXPECT_FALSE(bufferAddInt(buffer, 5));

    Buffer numbers;
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be written as one negated literal.
    bufferAddInt(numbers, -2147483647 - 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(numbers.data), "-2147483648");

    KeyBuffer keys;
    // Ids run from 1 to 254. In a query the byte 255 in place of a count asks for all keys, so it
    // cannot be an id too.
    for (int id : {0, 255, -1, 300})
        EXPECT_FALSE(keyBufferAdd(keys, id)) << id;
    // The remainder keeps each id between 1 and 254, so nothing but the number of entries can make
    // an add fail.
    for (int i = 0; i < kMaxKeyIds; ++i)
        ASSERT_TRUE(keyBufferAdd(keys, 1 + i % 254));
    // The id is valid, so only the full buffer can be the reason for the refusal.
    EXPECT_FALSE(keyBufferAdd(keys, 1)); // a 255th entry
    EXPECT_EQ(keys.count, kMaxKeyIds);
}

TEST(Qr2Cipher, MatchesAnIndependentComputation)
{
    // Vectors computed outside this code base from the cipher's definition.
    struct Case {
        const char* challenge;
        const char* key;
        const char* answer;
    };
    // The challenges of 6, 1 and 12 bytes give answers of 8, 4 and 16 characters: three bytes
    // become four characters, and the single byte covers an incomplete last group.
    const Case cases[] = {
        {"ABCDEF", "Zq4Tx9", "hA7mcQ1a"},
        {"a", "Zq4Tx9", "6gAA"},
        {"hello world!", "abcdef", "vG/Og7ATzjDQ0Nyc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(challengeAnswer(reinterpret_cast<const std::uint8_t*>(c.challenge), std::strlen(c.challenge), c.key),
                  c.answer)
            << c.challenge;
}

TEST(Qr2Keys, CommonNamesAndRegisteredOnes)
{
    EXPECT_STREQ(keyName(kKeyHostname), "hostname");
    EXPECT_STREQ(keyName(kKeyScoreT), "score_t");
    EXPECT_STREQ(keyName(0), "");
    EXPECT_STREQ(keyName(40), "unknown");
    EXPECT_STREQ(keyName(254), "unknown");
    // Names below 50 are reserved: registering 49 changes nothing, and 50 is the first number that
    // takes a custom name.
    registerKey(49, "refused");
    EXPECT_STREQ(keyName(49), "unknown");
    registerKey(50, "custom_key");
    EXPECT_STREQ(keyName(50), "custom_key");
}

TEST(Qr2Dispatch, CraftedDatagrams)
{
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    // Registered names belong to the process, not to a reporter. Registering it here again lets
    // this test run alone or in any order, as its "all server keys" case expects the name.
    registerKey(50, "custom_key");
    h.game.players = {"ann", "bob"};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> datagram;
        // Compared with the whole datagram, header included.
        const char* reply; // hex; nullptr: nothing is sent
    };
    const auto q = [&](std::vector<std::uint8_t> payload) { return h.provenQuery(payload); };
    // A payload holds three key lists, for server, players and teams, and then an optional options
    // byte. Each list is a count and its ids, or 0xFF for all keys: 2, 5, 1, 0, 0 asks for server
    // keys 5 and 1 and nothing else. Answers open with a type byte and the four bytes 10203040.
    // Listed keys bring bare values, while 0xFF brings names too; player and team sections start
    // with a two-byte row count.
    const std::vector<Case> cases = {
        {"shorter than the header", bytesOf({0xFE, 0xFD, 0, 1, 2, 3}), nullptr},
        {"foreign magic", bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}), nullptr},
        {"no key lists, options 0", q(bytesOf({0, 0, 0, 0})), "0010203040"},
        {"no key lists, no options byte", q(bytesOf({0, 0, 0})), "0010203040"},
        {"two bytes only", q(bytesOf({0, 0})), nullptr},
        {"server list cut short", q(bytesOf({3, 1, 5})), nullptr},
        {"team list missing", q(bytesOf({1, 1, 0})), nullptr},
        {"two server keys",
         q(bytesOf({2, 5, 1, 0, 0})),
         "0010203040"
         "466c61747300"            // Flats
         "5465737420486f737400"},  // Test Host
        {"a key the game does not answer", q(bytesOf({1, 9, 0, 0})), "001020304000"},
        {"all server keys",
         q(bytesOf({0xFF, 0, 0})),
         "0010203040"
         "686f73746e616d6500" "5465737420486f737400"  // hostname, Test Host
         "67616d656e616d6500" "6b657374726100"        // gamename, kestra
         "6d61706e616d6500" "466c61747300"            // mapname, Flats
         "637573746f6d5f6b657900" "637573746f6d00"    // custom_key, custom
         "00"},
        {"listed player keys",
         q(bytesOf({0, 2, 21, 24, 0})),
         "0010203040"
         "0002"                            // two rows
         "616e6e00" "313000"               // ann 10
         "626f6200" "313100"},             // bob 11
        {"all team keys",
         q(bytesOf({0, 0, 0xFF})),
         "0010203040"
         "0002" "7465616d5f7400" "00"      // team_t
         "416c70686100" "427261766f00"},   // Alpha Bravo
        {"echo of 40 bytes",
         h.packet(2, std::vector<std::uint8_t>(40, 0x41)),
         "0510203040" "4141414141414141414141414141414141414141414141414141414141414141"},
        {"challenge from a browser", h.packet(1, withText({}, std::string("abc\0", 4))), nullptr},
        {"add-error from a browser", h.packet(4, bytesOf({1, 'x', 0})), nullptr},
        {"client message from a browser", h.packet(6, bytesOf({1, 2, 3, 4})), nullptr},
        {"heartbeat type sent to us", h.packet(3, bytesOf({0, 0, 0})), nullptr},
        {"unknown type", h.packet(200, bytesOf({0, 0, 0})), nullptr},
    };
    for (const Case& c : cases) {
        // Each case looks only at its own reply, so what the previous one sent must go first.
        h.sent.clear();
        h.deliver(c.datagram, h.browser);
        if (!c.reply) {
            // Malformed, foreign or misdirected datagrams must get silence, not an error reply.
            EXPECT_TRUE(h.sent.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(h.sent.size(), 1u) << c.name;
        EXPECT_EQ(hexOf(h.sent[0].bytes), c.reply) << c.name;
        EXPECT_EQ(h.sent[0].to.port, h.browser.port) << c.name;
    }
    // The add-error datagram in the table came from a browser, so it must not have reached the
    // game's callback.
    EXPECT_TRUE(h.game.addErrors.empty());
}

// A query without the sender's challenge (browsers that never ask for one)
// gets the short answer: server keys only, whole values, at most
// kUnprovenAnswerLength bytes, a split one in a single datagram.
TEST(Qr2Dispatch, UnprovenQueriesGetAShortAnswerOfWholeServerValues)
{
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    h.game.players = {"ann", "bob"};
    // Chosen so that the first pair fits and the second does not: 5 header bytes, 9 for "hostname"
    // and the limit less 29 for the name with its NUL leave 15, while "gamename" and "kestra" need
    // 16.
    const std::string longName(kUnprovenAnswerLength - 30, 'h');
    struct Case {
        const char* name;
        std::vector<std::uint8_t> payload;
        std::string hostname;
        // What follows the five header bytes.
        std::string reply;
    };
    // The texts, each NUL-ended.
    const auto texts = [](std::initializer_list<std::string> items) {
        std::string out;
        for (const std::string& item : items)
            out += item + std::string(1, '\0');
        return out;
    };
    registerKey(50, "custom_key");
    // In the case of listed keys, "Flats" would still fit but is not sent after the hostname is
    // left out: the values carry no names, so a gap would give it to the wrong key. The split
    // answer ignores the key lists, and its number byte 0x80 means datagram 0 with the final flag.
    const std::vector<Case> cases = {
        {"two listed server keys", bytesOf({2, 5, 1, 0, 0}), "Test Host", texts({"Flats", "Test Host"})},
        {"all server keys", bytesOf({0xFF, 0, 0}), "Test Host",
         texts({"hostname", "Test Host", "gamename", "kestra", "mapname", "Flats", "custom_key", "custom", ""})},
        {"all server keys, the second pair past the limit", bytesOf({0xFF, 0, 0}), longName,
         texts({"hostname", longName, ""})},
        {"listed keys, the value past the limit left out", bytesOf({2, 1, 5, 0, 0}),
         std::string(kUnprovenAnswerLength, 'x'), ""},
        {"players and teams asked", bytesOf({1, 5, 0xFF, 0xFF, 0}), "Test Host", texts({"Flats"})},
        {"split asked", bytesOf({0, 0xFF, 0xFF, 1}), longName,
         texts({"splitnum"}) + "\x80" + std::string(1, '\0') + texts({"hostname", longName, ""})},
    };
    for (const Case& c : cases) {
        h.game.serverValues[kKeyHostname] = c.hostname;
        h.sent.clear();
        // A plain packet of type 0, without the challenge that provenQuery brings, is what makes
        // this the short answer.
        h.deliver(h.packet(0, c.payload), h.browser);
        ASSERT_EQ(h.sent.size(), 1u) << c.name;
        const std::vector<std::uint8_t>& b = h.sent[0].bytes;
        // The limit covers the whole datagram, header included.
        EXPECT_LE(b.size(), kUnprovenAnswerLength) << c.name;
        ASSERT_GE(b.size(), 5u) << c.name;
        // Skips the type byte and the four bytes after it.
        EXPECT_EQ(std::string(b.begin() + 5, b.end()), c.reply) << c.name;
    }
}

TEST(Qr2Dispatch, PlainAnswersAreClippedAtTheDatagramSize)
{
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    // Far more names than one datagram holds, so the player section is certain to be cut.
    for (int i = 0; i < 300; ++i)
        h.game.players.push_back("player_with_a_long_name_" + std::to_string(i));
    h.deliver(h.provenQuery(bytesOf({0xFF, 0xFF, 0xFF})), h.browser);
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0].bytes.size(), kBufferCapacity);
    EXPECT_EQ(h.sent[0].bytes.back(), 0);

    // Whatever part of the answer meets the end (a value, a name, the row
    // count of the team section), a full datagram ends with a NUL.
    for (int length = 1280; length < 1400; ++length) {
        h.sent.clear();
        h.game.serverValues[kKeyHostname] = std::string(static_cast<std::size_t>(length), 'x');
        h.deliver(h.provenQuery(bytesOf({0xFF, 0, 0xFF})), h.browser);
        // All 120 queries go to one reporter from one sender. Clearing the budget keeps earlier
        // answers from counting against the next query.
        h.reporter->budget.clear();
        ASSERT_EQ(h.sent.size(), 1u);
        if (h.sent[0].bytes.size() == kBufferCapacity) {
            EXPECT_EQ(h.sent[0].bytes.back(), 0) << "hostname of " << length;
        }
    }
}

// Reads a split answer back: per datagram its number, and every value of
// every key in the order sent (player keys keyed by row).
struct SplitReading {
    // The number bytes as received, with the final flag 0x80 still in them.
    std::vector<int> numbers;
    std::map<std::string, std::string> server;
    // For each player or team key, its values by row, gathered over all datagrams.
    std::map<std::string, std::vector<std::string>> rows;
};

// Returns false as soon as the bytes break the format; out then holds what was read up to that
// point.
bool readSplit(const std::vector<SentDatagram>& datagrams, SplitReading& out)
{
    for (const SentDatagram& d : datagrams) {
        const std::vector<std::uint8_t>& b = d.bytes;
        std::size_t p = 5;
        // Reads the text at p and moves p past its NUL. Without a NUL it returns false and leaves
        // p where it was, so the same bytes can be tried again.
        auto text = [&](std::string& s) {
            const std::size_t end = std::find(b.begin() + static_cast<long>(p), b.end(), 0) - b.begin();
            if (end >= b.size())
                return false;
            s.assign(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(end));
            p = end + 1;
            return true;
        };
        std::string label;
        if (!text(label) || label != "splitnum" || p >= b.size())
            return false;
        out.numbers.push_back(b[p++]);
        while (p < b.size()) {
            // Type 0 holds pairs of name and value; the other types hold a name, a starting row
            // and then a column of values.
            const int type = b[p++];
            for (;;) {
                std::string name;
                // A section may simply stop at the end of the datagram, without the empty name
                // that otherwise closes it.
                if (p >= b.size())
                    break;
                if (!text(name))
                    return false;
                if (name.empty())
                    break; // end of the type's keys
                if (type == 0) {
                    std::string value;
                    if (!text(value))
                        return false;
                    out.server[name] = value;
                    continue;
                }
                if (p >= b.size())
                    return false;
                // The row at which this piece of the column starts: 0 for a new key, or the next
                // row when an earlier datagram had to break off.
                std::size_t row = b[p++];
                std::vector<std::string>& column = out.rows[name];
                std::string value;
                // An empty text or the end of the datagram closes the column. A value without its
                // NUL also ends this loop, but p has not moved, so reading the next name fails on
                // the same bytes and the whole answer is rejected.
                while (p < b.size() && text(value) && !value.empty()) {
                    // If 70 values are already there, the next must be row 70; a lower number
                    // would repeat rows and a higher one would skip some.
                    if (column.size() != row)
                        return false; // rows must continue where they stopped
                    column.push_back(value);
                    ++row;
                }
            }
        }
    }
    return true;
}

TEST(Qr2Dispatch, SplitAnswerContinuesRowsAcrossDatagrams)
{
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    for (int i = 0; i < 120; ++i)
        h.game.players.push_back("soldier_number_" + std::to_string(i));
    // The fourth payload byte, 1, asks for the split answer.
    h.deliver(h.provenQuery(bytesOf({0xFF, 0xFF, 0xFF, 1})), h.browser);
    ASSERT_GE(h.sent.size(), 2u);
    ASSERT_LE(h.sent.size(), 8u);
    for (const SentDatagram& d : h.sent)
        EXPECT_LE(d.bytes.size(), kBufferCapacity);
    SplitReading r;
    ASSERT_TRUE(readSplit(h.sent, r));
    // The datagrams count up from 0 and the last one also has 0x80 set: three of them would read
    // 0, 1 and 0x82.
    for (std::size_t i = 0; i < r.numbers.size(); ++i)
        EXPECT_EQ(r.numbers[i], static_cast<int>(i) | (i + 1 == r.numbers.size() ? 0x80 : 0)) << i;
    EXPECT_EQ(r.server["hostname"], "Test Host");
    // The count shows that no row was lost or repeated where one datagram ended and the next
    // began.
    ASSERT_EQ(r.rows["player_"].size(), 120u);
    EXPECT_EQ(r.rows["player_"][119], "soldier_number_119");
    ASSERT_EQ(r.rows["ping_"].size(), 120u);
    EXPECT_EQ(r.rows["ping_"][0], "10");
    EXPECT_EQ(r.rows["team_t"], (std::vector<std::string>{"Alpha", "Bravo"}));
}

TEST(Qr2Dispatch, SplitAnswerStopsAfterEightDatagramsWithoutTheFinalFlag)
{
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    // More than eight datagrams hold, with row numbers below 256.
    for (int i = 0; i < 200; ++i)
        h.game.players.push_back(std::string(80, 'n') + std::to_string(i));
    h.deliver(h.provenQuery(bytesOf({0, 0, 0, 1})), h.browser);
    ASSERT_EQ(h.sent.size(), 8u);
    // Byte 14 is the number byte: 5 header bytes and the 9 of "splitnum" with its NUL come before
    // it. Being equal to i means that 0x80 is not set, which tells the browser that the answer is
    // incomplete.
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(h.sent[i].bytes[14], i) << "datagram " << i << " has no final flag";
    SplitReading r;
    // Even an answer that stops early consists of datagrams that read back whole, with their rows
    // in sequence.
    EXPECT_TRUE(readSplit(h.sent, r));
}

} // namespace
} // namespace qr2::test
