#pragma once
// The voice server run inside the game server's process: the voice server
// library with one relay instance on this machine, updated every 10 ms by a
// thread of its own. The game server talks to it over UDP like to a remote
// one.

#include <string>

namespace QV7VoipServer {
class CQV7VoipServer;
}

namespace core {
class CriticalSection;
}

namespace platform {
class ManualEvent;
}

namespace game {

class EmbeddedVoiceServer {
public:
    static constexpr int kUpdateMilliseconds = 10;

    EmbeddedVoiceServer();
    // Stops it when running.
    ~EmbeddedVoiceServer();
    EmbeddedVoiceServer(const EmbeddedVoiceServer&) = delete;
    EmbeddedVoiceServer& operator=(const EmbeddedVoiceServer&) = delete;

    // Starts the library, one instance on bindAddress ("" all local
    // addresses) and port, and the update thread. False, with one log line
    // naming the port, when the instance is refused; nothing runs then.
    bool start(const std::string& bindAddress, int port, const std::string& password);
    // Stops the thread, shuts the library down and frees it.
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    int getInstanceNumber() const { return m_instanceNumber; }

private:
    class UpdateThread;
    void runUpdates();

    QV7VoipServer::CQV7VoipServer* m_server = nullptr;
    core::CriticalSection* m_lock;
    platform::ManualEvent* m_stopEvent = nullptr;
    UpdateThread* m_thread = nullptr;
    bool m_stop = false;
    int m_instanceNumber = -1;
};

} // namespace game
