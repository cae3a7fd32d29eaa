// The voice server object: a locked owner of the relay instances.

#include "External/QV7VoipServer/QV7VoipServer.h"

#include "Core/CriticalSection.h"
#include "External/QV7VoipServer/VoipLog.h"
#include "IO/Network/SocketFactory.h"

namespace QV7VoipServer {

namespace {
// Every instance sends to this port; it is only checked for zero.
constexpr unsigned kSendToPort = 55123;
} // namespace

CQV7VoipServer::CQV7VoipServer() : m_lock(new core::CriticalSection()) {}

CQV7VoipServer::~CQV7VoipServer()
{
    VoipLog::destroy();
    delete m_lock;
}

VOIP::VRESULT CQV7VoipServer::Initialize(bool ownNetworkSystem)
{
    core::CriticalSectionLock lock(*m_lock);
    if (m_running) {
        VoipLog::instance().write(3, "Attempted to start running server");
        return VOIP::V_FAILED;
    }
    m_running = true;
    if (ownNetworkSystem) {
        // Made only when the server is to own it; otherwise m_networkSystem stays null and
        // Shutdown leaves networking alone.
        m_networkSystem = new net::SocketFactory();
        m_networkSystem->startup();
    }
    return VOIP::V_OK;
}

VOIP::VRESULT CQV7VoipServer::CreateInstance(std::string bindAddress, unsigned int port, std::string sharedPassword,
                                             int& instanceNumber)
{
    core::CriticalSectionLock lock(*m_lock);
    instanceNumber = -1;
    if (!m_running) {
        VoipLog::instance().write(3, "Attempted to create an instance while server has not been started");
        return VOIP::V_FAILED;
    }
    auto* instance = new CQV7VoipServerInstance();
    const int result = instance->startInstance(bindAddress, port, kSendToPort, sharedPassword, m_nextInstanceNumber);
    // startInstance returns the same numbers as VRESULT, so the cast passes -1 or -5 on unchanged.
    // A failed start uses up no number: if the first try fails, the next success is still instance
    // 1.
    if (result != 1) {
        delete instance;
        return static_cast<VOIP::VRESULT>(result);
    }
    m_instances.push_back(instance);
    instanceNumber = m_nextInstanceNumber++;
    return VOIP::V_OK;
}

VOIP::VRESULT CQV7VoipServer::Update()
{
    core::CriticalSectionLock lock(*m_lock);
    if (!m_running) {
        VoipLog::instance().write(3, "Attempted to update server all without starting");
        return VOIP::V_FAILED;
    }
    // Runs on the caller's thread with the lock held, so creating and releasing instances wait
    // until this loop is through.
    for (CQV7VoipServerInstance* instance : m_instances)
        instance->update();
    return VOIP::V_OK;
}

VOIP::VRESULT CQV7VoipServer::ReleaseInstance(int instanceNumber)
{
    core::CriticalSectionLock lock(*m_lock);
    for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
        if ((*it)->m_instanceNumber != instanceNumber)
            continue;
        (*it)->stop();
        delete *it;
        // Erasing invalidates the iterator, so the method returns at once; no second match can
        // exist, as a number is given out once between shutdowns.
        m_instances.erase(it);
        return VOIP::V_OK;
    }
    return VOIP::V_BAD_ARGUMENT;
}

VOIP::VRESULT CQV7VoipServer::ReleaseAllInstances()
{
    core::CriticalSectionLock lock(*m_lock);
    if (!m_running) {
        VoipLog::instance().write(3, "Attempted to release all instances while server has not been started");
        return VOIP::V_FAILED;
    }
    while (!m_instances.empty()) {
        CQV7VoipServerInstance* instance = m_instances.front();
        instance->stop();
        delete instance;
        m_instances.erase(m_instances.begin());
    }
    return VOIP::V_OK;
}

VOIP::VRESULT CQV7VoipServer::Shutdown()
{
    core::CriticalSectionLock lock(*m_lock);
    m_nextInstanceNumber = 1;
    if (!m_running) {
        VoipLog::instance().write(3, "Attempted to shudown server not running");
        return VOIP::V_FAILED;
    }
    // Must come before m_running is cleared, since ReleaseAllInstances refuses when the server is
    // not running. It takes m_lock again on the same thread, so the lock has to be reentrant. The
    // instances go first so that their sockets are closed before the socket factory is cleaned up.
    ReleaseAllInstances();
    if (m_networkSystem) {
        m_networkSystem->cleanup();
        delete m_networkSystem;
        m_networkSystem = nullptr;
    }
    m_running = false;
    return VOIP::V_OK;
}

unsigned int CQV7VoipServer::getNumInstances()
{
    return static_cast<unsigned int>(m_instances.size());
}

// index is a position, not an instance number, and positions shift on release: with instances 1, 2
// and 3, releasing 2 puts 3 at index 1. The pointer is good until that instance is released.
CQV7VoipServerInstance* CQV7VoipServer::getInstance(unsigned int index)
{
    return index < m_instances.size() ? m_instances[index] : nullptr;
}

bool CQV7VoipServer::IsRunning()
{
    return m_running;
}

} // namespace QV7VoipServer
