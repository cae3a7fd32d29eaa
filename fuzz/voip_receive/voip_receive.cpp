// Datagrams reaching the voice-server link. The first input byte picks the
// sender (odd: the voice server, even: a stranger on its address with
// another port); the rest is the datagram. Only an 11-byte challenge from
// the voice server changes the session, to the digest answer; the session
// is always 20 characters.

#include "support/FuzzSupport.h"

#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 20000)
        return 0;
    static game::VoipServerConnection* link = [] {
        game::VoipLinkSettings settings;
        settings.enabled = true;
        settings.remote = true;
        settings.remoteAddress = "127.0.0.1";
        settings.serverPort = 9;
        settings.localPort = 0;
        settings.sharedPassword = "fuzzpass";
        auto* made = new game::VoipServerConnection();
        made->connect(settings);
        return made;
    }();
    net::SocketAddress from = link->getPeer();
    const bool fromServer = data[0] & 1;
    if (!fromServer)
        from.port = static_cast<std::uint16_t>(from.port + 1);
    const std::string before = link->getSessionText();
    const bool taken = link->handleDatagram(data + 1, size - 1, from);
    const bool challenge = fromServer && size - 1 == 11 && data[size - 1] == 104;
    if (taken != challenge)
        fuzz::fail("a datagram was taken or refused against the rules");
    if (link->getSessionText().size() != 20)
        fuzz::fail("the session text is not 20 characters");
    if (!taken && link->getSessionText() != before)
        fuzz::fail("an ignored datagram changed the session");
    if (taken && link->getSessionText() != game::voipChallengeAnswer(data + 1, 10, "fuzzpass"))
        fuzz::fail("the session is not the challenge's answer");
    return 0;
}
