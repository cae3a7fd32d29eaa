#pragma once
// An instance's traffic log: the voice frames to and from one chosen
// player's address, one line each, at most 30000 lines per file.

#include "External/QV7VoipServer/VoipLogFile.h"

#include <cstdint>
#include <string>

namespace QV7VoipServer {

class TrafficLog {
public:
    static constexpr int kMaxLines = 30000;

    // False when one is open already, or when the file cannot be made
    // (failure then holds the reason, handed out once).
    bool open(const char* playerName, int clientId, std::uint32_t ip, std::string& failure);
    // Closes the log when it was opened for exactly this address.
    bool closeFor(std::uint32_t ip);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    void writeFrame(std::uint32_t senderIp, std::uint32_t receiverIp, const char* senderName,
                    const char* receiverName, const std::uint8_t* frame, std::uint32_t length);
    int getLineCount() const { return m_lines; }

private:
    VoipLogFile m_file;
    std::uint32_t m_ip = 0;
    int m_lines = 0;
    bool m_failureReported = false;
};

// A player name as it may stand in a file name: letters, digits, '_' and
// '-' kept, everything else '_'.
std::string safeLogName(const std::string& name);

} // namespace QV7VoipServer
