#pragma once
// A stand-in statistics server for tests: a loopback TCP listener that
// takes one connection at a time and speaks the protocol's framing with the
// test traffic key. Its calls block (with 5 s limits), so tests run it on a
// thread of its own while the client connects.

#include "External/GameSpy/gstats/StatsWire.h"
#include "Platform/Clock.h"
#include "Platform/TcpSocket.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace gamespytest {

constexpr const char* kTrafficKey = "tr4ff1c";
constexpr const char* kStandInChallenge = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";

// The server's side: one connection at a time, raw bytes in and out.
class StandInStatsServer {
public:
    StandInStatsServer()
    {
        m_listener = platform::openLoopbackTcpListener(0);
        platform::SocketAddress address;
        if (m_listener >= 0 && platform::getSocketAddress(m_listener, address))
            port = address.port;
    }
    ~StandInStatsServer()
    {
        platform::closeSocket(m_peer);
        platform::closeSocket(m_listener);
    }
    bool accept() { return (m_peer = platform::acceptTcp(m_listener, 5000)) >= 0; }
    void send(const std::string& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            std::size_t sent = 0;
            if (platform::sendTcp(m_peer, bytes.data() + done, bytes.size() - done, sent) ==
                platform::StreamStatus::Failed)
                return;
            done += sent;
        }
    }
    void sendMessage(const std::string& message) { send(gamespy::statsFrame(message, kTrafficKey)); }
    // The next count messages, unscrambled (fewer when 5 s pass first).
    std::vector<std::string> read(std::size_t count)
    {
        std::vector<std::string> messages;
        const std::uint32_t start = platform::milliseconds32();
        while (messages.size() < count && platform::milliseconds32() - start < 5000) {
            char chunk[4096];
            std::size_t got = 0;
            const platform::StreamStatus status = platform::receiveTcp(m_peer, chunk, sizeof chunk, got);
            if (status == platform::StreamStatus::Done) {
                m_buffer.append(chunk, got);
                for (std::string& m : gamespy::statsTakeMessages(m_buffer, kTrafficKey))
                    messages.push_back(std::move(m));
            } else if (status == platform::StreamStatus::WouldBlock) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else {
                break;
            }
        }
        return messages;
    }
    // Challenge, login check and the reply with the connection id; the
    // login message it got.
    std::string login(std::int32_t connectionId)
    {
        if (!accept())
            return "no connection";
        sendMessage("\\challenge\\" + std::string(kStandInChallenge) + "\\id\\1");
        const std::vector<std::string> got = read(1);
        if (got.empty())
            return "no login";
        sendMessage("\\lc\\2\\sesskey\\" + std::to_string(connectionId) + "\\proof\\0\\id\\1");
        return got[0];
    }

    std::uint16_t port = 0;

private:
    int m_listener = -1;
    int m_peer = -1;
    std::string m_buffer;
};

} // namespace gamespytest
