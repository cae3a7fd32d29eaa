// Datagrams reaching a voice relay instance, as voice clients and as the
// authenticated game server. The input is a list of records: a mode byte, a
// 16-bit length and that many bytes. An even mode is a client datagram
// (type byte last) from one of eight client ports; an odd mode a payload
// the game server sends under packet type 100, 101, 102, 103 or 200 with its
// version and response behind it. After every datagram each client record
// sits on its incoming channel and nowhere else, every listener has a
// record, the selections name sets the client has, and a game-server
// datagram the instance refused left the records as they were.

#include "External/GameSpy/common/Md5Hex.h"
#include "External/QV7VoipServer/QV7VoipServer.h"
#include "Platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using QV7VoipServer::ChannelTable;
using QV7VoipServer::ClientRecord;
using QV7VoipServer::CQV7VoipServerInstance;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "voice_relay: %s\n", what);
    std::abort();
}

// An instance whose channel table the checks can read.
class CheckedInstance final : public CQV7VoipServerInstance {
public:
    const ChannelTable& channels() const { return m_channels; }
};

struct Harness {
    int socket = platform::openUdpSocket();
    platform::SocketAddress self;
    std::uint32_t selfIp = 0;
    std::uint16_t instancePort = 0;

    Harness()
    {
        self.ip = {127, 0, 0, 1};
        platform::bindSocket(socket, self);
        platform::setSocketBlocking(socket, false);
        platform::getSocketAddress(socket, self);
        std::memcpy(&selfIp, self.ip.data(), 4);
        const int probe = platform::openUdpSocket();
        platform::SocketAddress any;
        any.ip = {127, 0, 0, 1};
        platform::bindSocket(probe, any);
        platform::getSocketAddress(probe, any);
        platform::closeSocket(probe);
        instancePort = any.port;
    }
    // The response to the instance's challenge, which it sends here.
    std::string response(CQV7VoipServerInstance& instance)
    {
        std::uint8_t buffer[64];
        std::size_t length = 0;
        while (platform::receiveDatagram(socket, buffer, sizeof buffer, length, nullptr) ==
               platform::ReceiveStatus::Datagram) {
        }
        instance.SendChallengeString(selfIp, self.port);
        for (int i = 0; i < 1000; ++i) {
            if (platform::receiveDatagram(socket, buffer, sizeof buffer, length, nullptr) ==
                    platform::ReceiveStatus::Datagram &&
                length == 11)
                break;
            length = 0;
        }
        if (length != 11 || buffer[10] != 104)
            fail("no challenge");
        const std::string both = std::string(reinterpret_cast<char*>(buffer), 10) + "fuzzpass";
        return gamespy::md5Hex(both.data(), both.size()).substr(0, 20);
    }
};

std::map<std::uint16_t, int> snapshot(const CheckedInstance& instance)
{
    std::map<std::uint16_t, int> records;
    for (const auto& [session, record] : instance.getClientTable().records())
        records[session] = record.incomingChannel;
    return records;
}

void check(const CheckedInstance& instance)
{
    std::map<std::uint16_t, int> seen;
    for (const auto& [channel, listeners] : instance.channels().channels()) {
        if (listeners.empty())
            fail("an empty channel is kept");
        for (std::uint16_t session : listeners) {
            const ClientRecord* record = instance.getClientTable().find(session);
            if (!record)
                fail("a listener has no client record");
            if (record->incomingChannel != channel)
                fail("a client listens on a channel that is not his incoming one");
            ++seen[session];
        }
    }
    for (const auto& [session, record] : instance.getClientTable().records()) {
        if (seen[session] != 1)
            fail("a client record is not on exactly one channel");
        if (session == 0 || record.sessionId != session)
            fail("a record sits under the wrong session");
        if (record.singleSelection >= record.channelSets.size())
            fail("the single selection names a set the client does not have");
        std::vector<bool> named(record.channelSets.size(), false);
        for (std::uint8_t index : record.multiSelection) {
            if (index >= record.channelSets.size() || named[index])
                fail("the multiple selection names a missing or repeated set");
            named[index] = true;
        }
        for (const auto& set : record.channelSets)
            for (std::uint8_t channel : set)
                if (channel >= QV7VoipServer::kChannelCount)
                    fail("a channel set names a channel that does not exist");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    static Harness harness;
    CheckedInstance instance;
    if (instance.startInstance("127.0.0.1", harness.instancePort, 55123, "fuzzpass", 1) != 1)
        fail("the instance did not start");
    const std::string session = harness.response(instance);
    const std::string version = "000001000006000025000000";
    static const std::uint8_t kServerTypes[] = {100, 101, 102, 103, 200};
    std::vector<std::uint8_t> buffer;
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t mode = data[at];
        std::size_t length = static_cast<std::size_t>(data[at + 1] | (data[at + 2] << 8)) % 2048;
        at += 3;
        length = std::min(length, size - at);
        buffer.assign(data + at, data + at + length);
        at += length;
        if (mode & 1) {
            const std::uint8_t type = kServerTypes[(mode >> 1) % 5];
            const auto before = snapshot(instance);
            buffer.insert(buffer.end(), version.begin(), version.end());
            buffer.insert(buffer.end(), session.begin(), session.end());
            const std::uint32_t bytes = static_cast<std::uint32_t>(buffer.size());
            buffer.resize(buffer.size() + 4);
            const int result = instance.handlePacket(type, harness.selfIp, harness.self.port, buffer.data(), bytes);
            if (result != 1 && snapshot(instance) != before)
                fail("a refused game-server datagram changed the client records");
        } else {
            if (buffer.empty())
                continue;
            const std::uint8_t type = buffer.back();
            const std::uint32_t bytes = static_cast<std::uint32_t>(buffer.size() - 1);
            buffer.resize(buffer.size() + 4);
            instance.handlePacket(type, harness.selfIp, static_cast<std::uint16_t>(41000 + ((mode >> 1) & 7)),
                                  buffer.data(), bytes);
        }
        check(instance);
    }
    instance.stop();
    return 0;
}
