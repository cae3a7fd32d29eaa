#pragma once
// An instance's routing log: a record of every routing difference the game
// server's full table repaired, and a dump of the routing, client and
// channel tables after each routing packet. Off until the first debug data
// packet opens it; open until the instance goes.

#include "External/QV7VoipServer/VoipLogFile.h"

#include <string>

namespace QV7VoipServer {

class CQV7VoipServerInstance;

class RoutingLog {
public:
    // Opens "VoipServerRouting_Instance_<file time stamp>.log" unless on;
    // true when it opened it. A failure's text is handed out once.
    bool open(std::string& failure);
    bool isOn() const { return m_file.isOpen(); }
    void writeMismatch(const CQV7VoipServerInstance& instance, int clientId, int oldRoutingByte,
                       int newRoutingByte);
    void writeRoutingDump(const CQV7VoipServerInstance& instance, int packetType);

private:
    VoipLogFile m_file;
    bool m_failureReported = false;
};

} // namespace QV7VoipServer
