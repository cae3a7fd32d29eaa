// The voice server program's Voip.con reader. The input is the file's text.
// Whatever it holds: every port is handed to the voice server at most once,
// every token handed on is at most 1023 characters, the only messages are
// the duplicate-port text after a port was seen and the creation text (made
// of the port alone, never the password) right after a refused creation,
// and reading the same text in one-byte pieces does the same.

#include "External/QV7VoipServer/QV7VoipServerShell/VoipConfig.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

[[noreturn]] void voipConfigFail(const char* what)
{
    std::fprintf(stderr, "voip config fuzz: %s\n", what);
    std::abort();
}

class PieceSource : public voipshell::VoipConfigSource {
public:
    PieceSource(const std::uint8_t* data, std::size_t size, std::size_t piece)
        : m_data(data), m_size(size), m_piece(piece)
    {
    }
    std::size_t read(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min({size, m_piece, m_size - m_position});
        if (n)
            std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return n;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_piece;
    std::size_t m_position = 0;
};

// Creation fails for ports outside 1-65535 and for every third port, as a
// bind that fails would.
class CheckingTarget : public voipshell::VoipConfigTarget {
public:
    bool createInstance(const std::string& address, int port, const std::string& password) override
    {
        if (address.size() > voipshell::VoipConfigReader::kMaxTokenLength ||
            password.size() > voipshell::VoipConfigReader::kMaxTokenLength || password.empty())
            voipConfigFail("a token over the cap or an empty password was handed on");
        if (!ports.insert(port).second)
            voipConfigFail("a port was created twice");
        passwords.push_back(password);
        lastPort = port;
        lastRefused = !(port > 0 && port <= 65535 && port % 3 != 0);
        events.push_back("create " + std::to_string(port));
        return !lastRefused;
    }

    void print(const std::string& text) override
    {
        if (text == voipshell::VoipConfigReader::duplicatePortMessage()) {
            if (ports.empty())
                voipConfigFail("a duplicate message before any port");
        } else if (text == voipshell::VoipConfigReader::creationFailedMessage(lastPort)) {
            if (!lastRefused || events.empty() || events.back().rfind("create ", 0) != 0)
                voipConfigFail("a creation message without a refused creation");
        } else {
            voipConfigFail("an unexpected message");
        }
        events.push_back(text);
    }

    std::set<int> ports;
    std::vector<std::string> passwords;
    std::vector<std::string> events;
    int lastPort = 0;
    bool lastRefused = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckingTarget whole;
    PieceSource source(data, size, 4096);
    voipshell::VoipConfigReader::read(source, whole);

    CheckingTarget bytes;
    PieceSource byteSource(data, size, 1);
    voipshell::VoipConfigReader::read(byteSource, bytes);
    if (whole.events != bytes.events)
        voipConfigFail("reading in pieces changed the result");

    return 0;
}
