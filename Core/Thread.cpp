/*
 * Runs a derived object's run on a platform thread and shares state with it through a heap record.
 * start fills in name and priority, creates the thread and waits until entry has stored its id.
 * entry then applies name and priority, calls run and marks the record finished.
 */
#include "Core/Thread.h"

#include "Core/DebugMessage.h"
#include "Platform/Thread.h"

#include <atomic>
#include <cstring>

namespace core {

struct Thread::Record {
    platform::ThreadHandle handle;
    // 0 until the new thread has stored its id; start waits for it.
    std::atomic<std::uint32_t> threadId{0};
    std::atomic<bool> finished{false};
    // Set by start and cleared by join, so isRunning stays true after run has returned until the
    // owner joins.
    bool running = false;
    int priority = 2;
    char name[16] = {};
};

Thread::Thread() : m_record(new Record) {}

// The derived part is already destroyed here, so this wait does not replace the owner's join; it
// keeps the record alive until entry has made its last store.
Thread::~Thread()
{
    // A thread left running would go on behind a freed object: wait for it.
    if (m_record->handle.valid) {
        if (!m_record->finished.load())
            QV_LOG << "A thread (id " << m_record->threadId.load()
                   << ") was destroyed while running; waiting for it to end";
        platform::joinThread(m_record->handle);
    }
    delete m_record;
}

void Thread::entry(void* self)
{
    auto* thread = static_cast<Thread*>(self);
    Record* record = thread->m_record;
    record->threadId.store(platform::currentThreadId());
    record->threadId.notify_all();
    if (record->name[0] != '\0')
        platform::setCurrentThreadName(record->name);
    switch (record->priority) {
    case 2: break; // normal: nothing to set
    case 0: platform::setCurrentThreadPriority(platform::ThreadPriority::Idle); break;
    case 1: platform::setCurrentThreadPriority(platform::ThreadPriority::BelowNormal); break;
    case 3: platform::setCurrentThreadPriority(platform::ThreadPriority::AboveNormal); break;
    case 4: platform::setCurrentThreadPriority(platform::ThreadPriority::TimeCritical); break;
    default: platform::setCurrentThreadPriority(platform::ThreadPriority::Normal); break;
    }
    thread->run();
    record->finished.store(true);
}

bool Thread::start(const char* name, int priority)
{
    m_record->priority = priority;
    // Zeroing all 16 bytes and copying at most 15 leaves a terminator even when strncpy cuts a
    // longer name.
    std::memset(m_record->name, 0, sizeof m_record->name);
    if (name)
        std::strncpy(m_record->name, name, sizeof m_record->name - 1);
    // Reset before the thread exists: done later, this could wipe out the id entry has stored and
    // leave start waiting.
    m_record->threadId.store(0);
    m_record->finished.store(false);
    m_record->running = platform::createThread(m_record->handle, &Thread::entry, this);
    // The id is known once start returns.
    if (m_record->running)
        m_record->threadId.wait(0);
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
