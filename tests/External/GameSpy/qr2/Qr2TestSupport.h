#pragma once
// A reporter under test: its datagrams caught instead of sent, a small game
// behind its callbacks, and a hand-driven clock.

#include "External/GameSpy/qr2/Qr2Reporter.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qr2::test {

struct SentDatagram {
    platform::SocketAddress to;
    std::vector<std::uint8_t> bytes;
};

struct FakeGame {
    std::vector<int> serverKeys{kKeyHostname, kKeyGamename, kKeyMapname, 50};
    std::map<int, std::string> serverValues{{kKeyHostname, "Test Host"}, {kKeyGamename, "kestra"},
                                            {kKeyMapname, "Flats"}, {50, "custom"}};
    std::vector<std::string> players;
    std::vector<std::pair<int, std::string>> addErrors;
    int clientMessages = 0;
    std::vector<std::int32_t> cookies;
};

inline void fakeServerKey(int keyId, Buffer& buffer, void* user)
{
    auto* game = static_cast<FakeGame*>(user);
    auto it = game->serverValues.find(keyId);
    if (it != game->serverValues.end())
        bufferAddString(buffer, it->second.c_str());
}

inline void fakePlayerKey(int keyId, int row, Buffer& buffer, void* user)
{
    auto* game = static_cast<FakeGame*>(user);
    if (row < 0 || row >= static_cast<int>(game->players.size()))
        return;
    if (keyId == kKeyPlayer)
        bufferAddString(buffer, game->players[static_cast<std::size_t>(row)].c_str());
    else if (keyId == kKeyPing)
        bufferAddInt(buffer, 10 + row);
}

inline void fakeTeamKey(int keyId, int row, Buffer& buffer, void*)
{
    if (keyId == kKeyTeamT)
        bufferAddString(buffer, row == 0 ? "Alpha" : "Bravo");
}

inline void fakeKeyList(KeyType type, KeyBuffer& keys, void* user)
{
    auto* game = static_cast<FakeGame*>(user);
    if (type == kServerKeys)
        for (int id : game->serverKeys)
            keyBufferAdd(keys, id);
    else if (type == kPlayerKeys) {
        keyBufferAdd(keys, kKeyPlayer);
        keyBufferAdd(keys, kKeyPing);
    } else
        keyBufferAdd(keys, kKeyTeamT);
}

inline int fakeCount(KeyType type, void* user)
{
    auto* game = static_cast<FakeGame*>(user);
    if (type == kPlayerKeys)
        return static_cast<int>(game->players.size());
    return type == kTeamKeys ? 2 : -1;
}

inline void fakeAddError(int code, const char* message, void* user)
{
    static_cast<FakeGame*>(user)->addErrors.emplace_back(code, message);
}

inline void catchDatagram(void* context, const platform::SocketAddress& to, const std::uint8_t* data,
                          std::size_t length)
{
    static_cast<std::vector<SentDatagram>*>(context)->push_back({to, std::vector<std::uint8_t>(data, data + length)});
}

inline std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline std::vector<std::uint8_t> withText(std::vector<std::uint8_t> bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// A reporter on a free port of the system, listed with a master at
// 127.0.0.1:27999 when public. The clock starts 15 s before the 32-bit
// millisecond counter wraps.
class ReporterHarness {
public:
    static constexpr std::int64_t kStartMs = 4294967296LL - 15000;
    const platform::SocketAddress master{{127, 0, 0, 1}, 27999};
    const platform::SocketAddress browser{{10, 1, 2, 3}, 5555};

    explicit ReporterHarness(bool isPublic) : clock(kStartMs * 1000000LL)
    {
        InitParameters p;
        p.basePort = 0;
        p.gameName = "kestra";
        p.gameKey = "Zq4Tx9";
        p.isPublic = isPublic;
        p.masterHost = "127.0.0.1:27999";
        p.callbacks.serverKey = &fakeServerKey;
        p.callbacks.playerKey = &fakePlayerKey;
        p.callbacks.teamKey = &fakeTeamKey;
        p.callbacks.keyList = &fakeKeyList;
        p.callbacks.count = &fakeCount;
        p.callbacks.addError = &fakeAddError;
        p.userData = &game;
        result = init(&reporter, p);
        if (reporter)
            setSendFunction(reporter, &catchDatagram, &sent);
    }
    ~ReporterHarness()
    {
        if (reporter)
            shutdown(reporter);
    }

    void advanceMs(std::int64_t ms) { clock.advanceTicks(ms * 1000000LL); }

    // A datagram with the magic, type and request key.
    std::vector<std::uint8_t> packet(int type, const std::vector<std::uint8_t>& payload,
                                     const std::uint8_t* key = nullptr) const
    {
        static const std::uint8_t browserKey[4] = {0x10, 0x20, 0x30, 0x40};
        const std::uint8_t* k = key ? key : browserKey;
        std::vector<std::uint8_t> out(7 + payload.size());
        const std::uint8_t head[7] = {0xFE, 0xFD, static_cast<std::uint8_t>(type), k[0], k[1], k[2], k[3]};
        std::copy(head, head + 7, out.begin());
        std::copy(payload.begin(), payload.end(), out.begin() + 7);
        return out;
    }
    std::vector<std::uint8_t> masterPacket(int type, const std::vector<std::uint8_t>& payload) const
    {
        return packet(type, payload, reporter->instanceKey);
    }
    void deliver(const std::vector<std::uint8_t>& bytes, const platform::SocketAddress& from)
    {
        dispatchDatagram(reporter, bytes.data(), bytes.size(), from);
    }
    // The query challenge the reporter gives the sender now, as the 4
    // big-endian bytes a browser sends back (nothing left in sent).
    std::vector<std::uint8_t> challengeFor(const platform::SocketAddress& who)
    {
        const std::size_t before = sent.size();
        deliver(packet(9, {}), who);
        std::uint32_t v = 0;
        if (sent.size() == before + 1 && sent.back().bytes.size() > 5)
            v = static_cast<std::uint32_t>(static_cast<std::int32_t>(
                std::strtol(reinterpret_cast<const char*>(sent.back().bytes.data() + 5), nullptr, 10)));
        sent.resize(before);
        return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                static_cast<std::uint8_t>(v)};
    }
    // A query (type 0) that opens with the sender's challenge.
    std::vector<std::uint8_t> provenQuery(const std::vector<std::uint8_t>& payload, const platform::SocketAddress& who)
    {
        std::vector<std::uint8_t> body = challengeFor(who);
        body.insert(body.end(), payload.begin(), payload.end());
        return packet(0, body);
    }
    std::vector<std::uint8_t> provenQuery(const std::vector<std::uint8_t>& payload)
    {
        return provenQuery(payload, browser);
    }

    platform::ManualClock clock;
    FakeGame game;
    std::vector<SentDatagram> sent;
    Reporter* reporter = nullptr;
    int result = -1;
};

} // namespace qr2::test
