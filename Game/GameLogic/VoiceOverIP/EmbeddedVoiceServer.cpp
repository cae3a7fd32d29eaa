/*
 * Runs the voice server library inside the process and keeps it updated from a thread of its own.
 * start() builds the library object, its instance, the stop event and the thread in that order,
 * and stop() takes them down once the thread has ended. m_lock guards both m_stop and the Update()
 * call, and the thread gives it up while it waits.
 */
#include "Game/GameLogic/VoiceOverIP/EmbeddedVoiceServer.h"

#include "Core/CriticalSection.h"
#include "Core/DebugMessage.h"
#include "Core/Thread.h"
#include "External/QV7VoipServer/QV7VoipServer.h"
#include "Platform/Clock.h"
#include "Platform/Thread.h"

#include <algorithm>

namespace game {

class EmbeddedVoiceServer::UpdateThread final : public core::Thread {
public:
    explicit UpdateThread(EmbeddedVoiceServer& owner) : m_owner(owner) {}
    void run() override { m_owner.runUpdates(); }

private:
    EmbeddedVoiceServer& m_owner;
};

EmbeddedVoiceServer::EmbeddedVoiceServer() : m_lock(new core::CriticalSection()) {}

EmbeddedVoiceServer::~EmbeddedVoiceServer()
{
    stop();
    delete m_lock;
}

bool EmbeddedVoiceServer::start(const std::string& bindAddress, int port, const std::string& password)
{
    stop();
    m_server = new QV7VoipServer::CQV7VoipServer();
    // The game server's own socket layer is started already.
    m_server->Initialize(false);
    // A negative port becomes 0, since the cast alone would turn -1 into 4294967295.
    const VOIP::VRESULT result =
        m_server->CreateInstance(bindAddress, static_cast<unsigned>(std::max(port, 0)), password, m_instanceNumber);
    if (result != VOIP::V_OK) {
        QV_LOG << "Embedded voice server: no instance on port " << port << " (result " << static_cast<int>(result)
               << ")";
        m_server->Shutdown();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    // Cleared before the thread starts, because an earlier stop() leaves it true and the loop
    // would end at once.
    m_stop = false;
    m_stopEvent = new platform::ManualEvent();
    m_thread = new UpdateThread(*this);
    if (!m_thread->start("VoipServer", 3)) {
        QV_LOG << "Embedded voice server: the update thread could not be started";
        delete m_thread;
        // Null tells stop() that there is no thread to wake or join.
        m_thread = nullptr;
    }
    return true;
}

void EmbeddedVoiceServer::runUpdates()
{
    const std::int64_t period = platform::ticksPerSecond() * kUpdateMilliseconds / 1000;
    std::int64_t deadline = platform::tickCounter();
    m_lock->enter();
    while (!m_stop) {
        m_server->Update();
        m_lock->leave();
        // Sleep to the next 10 ms mark; a late update starts a new cadence.
        // The stop request wakes the wait at once.
        deadline += period;
        const std::int64_t now = platform::tickCounter();
        if (deadline <= now)
            deadline = now + period;
        const std::int64_t ticksLeft = std::min(deadline - now, period);
        // Rounds up to whole milliseconds: at 10,000,000 ticks a second, 95,001 ticks left give 10
        // ms, not 9.
        const int milliseconds =
            static_cast<int>((ticksLeft * 1000 + platform::ticksPerSecond() - 1) / platform::ticksPerSecond());
        m_stopEvent->wait(std::max(milliseconds, 1));
        m_lock->enter();
    }
    m_lock->leave();
}

void EmbeddedVoiceServer::stop()
{
    // Lets start() and the destructor call this whether or not anything runs.
    if (!m_server)
        return;
    m_lock->enter();
    m_stop = true;
    m_lock->leave();
    if (m_thread) {
        m_stopEvent->set();
        // The join comes before the deletes, as the thread still uses the event and m_server until
        // it returns.
        m_thread->join();
        delete m_thread;
        m_thread = nullptr;
    }
    delete m_stopEvent;
    m_stopEvent = nullptr;
    m_server->Shutdown();
    delete m_server;
    m_server = nullptr;
    m_instanceNumber = -1;
}

} // namespace game
