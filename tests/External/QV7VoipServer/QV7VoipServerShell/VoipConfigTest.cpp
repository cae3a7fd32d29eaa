// Reading Voip.con: token groups, the address taken from the next line,
// refused and duplicate ports, token caps and the messages the operator sees.

#include "External/QV7VoipServer/QV7VoipServerShell/VoipConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace voipshell {
namespace {

// Hands the text out in pieces of a given size.
class TextSource : public VoipConfigSource {
public:
    TextSource(std::string text, std::size_t piece) : m_text(std::move(text)), m_piece(piece) {}
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, m_piece, m_text.size() - m_position});
        std::memcpy(buffer, m_text.data() + m_position, n);
        m_position += n;
        return n;
    }

private:
    std::string m_text;
    std::size_t m_piece;
    std::size_t m_position = 0;
};

// Records what reading does; refuses ports above 65535, ports below 1 and
// any address that is not empty or 127.0.0.1 (as binding would).
class RecordingTarget : public VoipConfigTarget {
public:
    bool createInstance(const std::string& address, int port, const std::string& password) override
    {
        events.push_back("create " + address + "|" + std::to_string(port) + "|" + password);
        return port > 0 && port <= 65535 && (address.empty() || address == "127.0.0.1");
    }
    void print(const std::string& text) override { events.push_back(text); }
    std::vector<std::string> events;
};

std::vector<std::string> readText(const std::string& text, std::size_t piece = 4096)
{
    TextSource source(text, piece);
    RecordingTarget target;
    VoipConfigReader::read(source, target);
    return target.events;
}

const std::string kDuplicate = "*** Error: Duplicate Port Specified In Voip.con ***";

std::string creationFailed(const std::string& port)
{
    return "*** Error: Unable to create instance with port: " + port + " and Shared Password: *** ***";
}

TEST(VoipConfig, GroupsOfThreeTokens)
{
    struct Case {
        const char* text;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"", {}},
        {" \n\t\r\n", {}},
        // Only a port and a password: all local addresses.
        {"17600 pw", {"create |17600|pw"}},
        {"17600 pw 127.0.0.1\r\n17601 pw2\r\n", {"create 127.0.0.1|17600|pw", "create |17601|pw2"}},
        {"17600\tpw\v127.0.0.1 17601\fpw2", {"create 127.0.0.1|17600|pw", "create |17601|pw2"}},
        // Two lines of two tokens: the first group binds to "17601", which
        // fails; "pw2" is no port and reading ends.
        {"17600 pw\n17601 pw2\n", {"create 17601|17600|pw", creationFailed("17600")}},
        // The same port twice: one instance and the message.
        {"17600 pw 127.0.0.1\n17600 other 127.0.0.1\n17601 pw2\n",
         {"create 127.0.0.1|17600|pw", kDuplicate, "create |17601|pw2"}},
        // A port whose creation failed still counts as seen.
        {"70000 a 127.0.0.1\n70000 b 127.0.0.1\n", {"create 127.0.0.1|70000|a", creationFailed("70000"), kDuplicate}},
        {"0 a", {"create |0|a", creationFailed("0")}},
        {"-5 a", {"create |-5|a", creationFailed("-5")}},
        {"+17600 a", {"create |17600|a"}},
        // A port that cannot be read, or a missing password, ends reading.
        {"abc pw 127.0.0.1 17601 pw2", {}},
        {"17600x pw", {}},
        {"99999999999 pw", {}},
        {"- pw", {}},
        {"17600", {}},
        {"17600 pw 127.0.0.1 17601", {"create 127.0.0.1|17600|pw"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readText(c.text), c.events) << c.text;
        // Read one byte at a time the result is the same.
        EXPECT_EQ(readText(c.text, 1), c.events) << c.text;
    }
}

TEST(VoipConfig, TokensOverTheCapAreFailedReads)
{
    const std::string longest(VoipConfigReader::kMaxTokenLength, 'p');
    const std::string tooLong(VoipConfigReader::kMaxTokenLength + 1, 'p');
    EXPECT_EQ(readText("17600 " + longest), (std::vector<std::string>{"create |17600|" + longest}));
    // A password over the cap ends reading; so does a port.
    EXPECT_EQ(readText("17600 " + tooLong + " 127.0.0.1 17601 pw"), std::vector<std::string>{});
    EXPECT_EQ(readText(std::string(5000, '1') + " pw"), std::vector<std::string>{});
    // An address over the cap is a failed read of the address: "" is used,
    // and the whole token is passed over.
    EXPECT_EQ(readText("17600 pw " + tooLong + " 17601 pw2", 7),
              (std::vector<std::string>{"create |17600|pw", "create |17601|pw2"}));
}

TEST(VoipConfig, MessagesNeverShowThePassword)
{
    const std::vector<std::string> events = readText("17600 s3cret 10.9.8.7\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], creationFailed("17600"));
    EXPECT_EQ(events[1].find("s3cret"), std::string::npos);
}

TEST(VoipConfig, MissingFileIsReportedAndCreatesNothing)
{
    RecordingTarget target;
    EXPECT_FALSE(VoipConfigReader::readFile("/nonexistent-folder/Voip.con", target));
    EXPECT_EQ(target.events, (std::vector<std::string>{"*** Error: Unable to open configuration file ***"}));

    char path[] = "/tmp/voipconXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "w");
    std::fputs("17600 pw\n", file);
    std::fclose(file);
    RecordingTarget fromFile;
    EXPECT_TRUE(VoipConfigReader::readFile(path, fromFile));
    std::remove(path);
    EXPECT_EQ(fromFile.events, (std::vector<std::string>{"create |17600|pw"}));
}

} // namespace
} // namespace voipshell
