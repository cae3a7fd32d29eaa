#pragma once
// An abstract thread: derive, implement run, start it, tell it to stop
// through your own flag and join it before destroying it.

#include <cstdint>

namespace core {

class Thread {
public:
    Thread();
    // Owners tell the thread to stop and join it before destroying it; a
    // thread still running here is reported and waited for.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread's body.
    virtual void run() = 0;

    // Starts run on a new thread at a priority: 0 idle, 1 below normal,
    // 2 normal (left as inherited), 3 above normal, 4 time critical, any other
    // value normal. Priorities are best effort; false only when the thread
    // cannot be created. The system gets the name (its first 15 bytes) for
    // its tools.
    bool start(const char* name, int priority);

    // Blocks until run has returned. True at once when the thread was never
    // started or has been joined already.
    bool join();

    bool isRunning() const;
    // The system's id of the thread (0 until started; known when start
    // returns true).
    std::uint32_t getThreadId() const;

private:
    struct Record;
    static void entry(void* self);

    Record* m_record;
};

} // namespace core
