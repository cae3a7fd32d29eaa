// The application's side of the watchdog: the alive counter the frame, the
// load reporter and the watchdog advance, and the watchdog thread's start
// and stop.
#include "Game/Main/Application.h"

#include "Core/LoadStat.h"
#include "Game/Main/Watchdog.h"

namespace game {

void Application::countAliveFrame()
{
    core::CriticalSectionLock lock(m_aliveLock);
    ++m_aliveCounter;
}

int Application::getAliveCounter() const
{
    core::CriticalSectionLock lock(m_aliveLock);
    return m_aliveCounter;
}

bool Application::isWatchdogStopRequested()
{
    core::CriticalSectionLock lock(m_stopLock);
    return m_watchdogStop;
}

int Application::readAliveCounterForWatchdog()
{
    core::CriticalSectionLock lock(m_aliveLock);
    const int status = m_gameStatus.load();
    // Statuses 0 and 1 leave the counter as it stands; in any other status this reading itself
    // adds one, so two successive readings differ even without a frame.
    if (status != 0 && status != 1)
        ++m_aliveCounter;
    return m_aliveCounter;
}

void Application::startWatchdog(int periodMs, WatchdogStallHandler onStall, void* stallData)
{
    if (m_watchdog)
        return;
    m_watchdog = new CheckServerAliveThread(this, periodMs);
    m_watchdog->setStallHandler(onStall, stallData);
    // A failed start clears the pointer again, so a later startWatchdog can try afresh.
    if (!m_watchdog->start("CheckServerAliveThread", 2)) {
        delete m_watchdog;
        m_watchdog = nullptr;
        return;
    }
    if (core::g_loadStat)
        core::g_loadStat->setKeepAliveCallback(&game::countAliveFrame);
}

void Application::stopWatchdog()
{
    if (!m_watchdog)
        return;
    {
        // The flag is set before wake so that the woken thread finds it. The lock is released
        // before join, because isWatchdogStopRequested takes it too and the joined thread could
        // otherwise block on it.
        core::CriticalSectionLock lock(m_stopLock);
        m_watchdogStop = true;
    }
    m_watchdog->wake();
    m_watchdog->join();
    delete m_watchdog;
    m_watchdog = nullptr;
    // Reset after the join, so that the next watchdog does not begin with a stop pending.
    core::CriticalSectionLock lock(m_stopLock);
    m_watchdogStop = false;
}

} // namespace game
