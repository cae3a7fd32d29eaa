// Opening, writing and closing the traffic log.

#include "External/QV7VoipServer/VoipTrafficLog.h"

#include "External/QV7VoipServer/VoipLog.h"

namespace QV7VoipServer {

// Each byte is judged on its own, so a letter encoded in several bytes becomes several underscores
// and the length never changes: "Al B." gives "Al_B_".
std::string safeLogName(const std::string& name)
{
    std::string safe = name;
    for (char& c : safe) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        if (!kept)
            c = '_';
    }
    return safe;
}

bool TrafficLog::open(const char* playerName, int clientId, std::uint32_t ip, std::string& failure)
{
    if (isOpen())
        return false;
    const std::string name = playerName && *playerName ? playerName : "NO NAME";
    std::string reason;
    if (!m_file.open("VoiceTraffic_Player_" + safeLogName(name) + "_" + std::to_string(clientId) + "_" +
                         VoipLog::getFileTimeStamp(),
                     reason)) {
        // The reason goes out for the first failure only. The flag is not cleared by a later
        // success, so after that a false return leaves failure as the caller set it.
        if (!m_failureReported)
            failure = reason;
        m_failureReported = true;
        return false;
    }
    m_ip = ip;
    m_lines = 0;
    return true;
}

bool TrafficLog::closeFor(std::uint32_t ip)
{
    if (!isOpen() || ip != m_ip)
        return false;
    close();
    return true;
}

void TrafficLog::close()
{
    m_file.close();
    m_ip = 0;
    m_lines = 0;
}

void TrafficLog::writeFrame(std::uint32_t senderIp, std::uint32_t receiverIp, const char* senderName,
                            const char* receiverName, const std::uint8_t* frame, std::uint32_t length)
{
    // One matching end is enough, so frames both from and to the chosen address are logged.
    if (!isOpen() || (senderIp != m_ip && receiverIp != m_ip))
        return;
    std::string line = VoipLog::getFileTimeStamp() + " Voice Frame From: ";
    line += senderName && *senderName ? senderName : "NONAME";
    line += " To: ";
    line += receiverName && *receiverName ? receiverName : "NONAME";
    line += " Packet Size: " + std::to_string(length);
    if (length < 5) {
        line += " *** Packet Size less than 5 bytes ***";
    } else {
        // The number sits in the first two of the last four bytes, low byte first. With length 10
        // it comes from bytes 6 and 7, and 0x34 0x12 gives 4660; values above 32767 print as
        // negative.
        const auto number = static_cast<std::int16_t>(frame[length - 4] | (frame[length - 3] << 8));
        line += " Frame: " + std::to_string(number);
    }
    m_file.write(line + "\n");
    // The 30000th line is still written, then the log closes itself and later frames are dropped
    // until open is called again.
    if (++m_lines > kMaxLines - 1)
        close();
}

} // namespace QV7VoipServer
