#include "Core/Thread.h"

#include "Platform/Thread.h"

#include <atomic>

namespace core {

struct Thread::Record {
    platform::ThreadHandle handle;
    std::atomic<std::uint32_t> threadId{0};
    bool running = false;
    int priority = 2;
};

Thread::Thread() : m_record(new Record) {}

Thread::~Thread()
{
    // A thread left running must not keep its system resources forever.
    if (m_record->handle.valid)
        platform::detachThread(m_record->handle);
    delete m_record;
}

void Thread::entry(void* self)
{
    auto* thread = static_cast<Thread*>(self);
    Record* record = thread->m_record;
    record->threadId.store(platform::currentThreadId());
    switch (record->priority) {
    case 2: break; // normal: nothing to set
    case 0: platform::setCurrentThreadPriority(platform::ThreadPriority::Idle); break;
    case 1: platform::setCurrentThreadPriority(platform::ThreadPriority::BelowNormal); break;
    case 3: platform::setCurrentThreadPriority(platform::ThreadPriority::AboveNormal); break;
    case 4: platform::setCurrentThreadPriority(platform::ThreadPriority::TimeCritical); break;
    default: platform::setCurrentThreadPriority(platform::ThreadPriority::Normal); break;
    }
    thread->run();
}

bool Thread::start(const char*, int priority)
{
    m_record->priority = priority;
    m_record->running = platform::createThread(m_record->handle, &Thread::entry, this);
    return m_record->running;
}

bool Thread::join()
{
    if (!m_record->handle.valid)
        return true;
    platform::joinThread(m_record->handle);
    m_record->running = false;
    return true;
}

bool Thread::isRunning() const { return m_record->running; }

std::uint32_t Thread::getThreadId() const { return m_record->threadId.load(); }

} // namespace core
