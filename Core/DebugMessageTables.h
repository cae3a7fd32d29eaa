#pragma once
// Internals shared by the debug-message code and the crash-dump writer.

namespace platform {
class RecursiveMutex;
}

namespace core {

// The one lock that serialises emission of debug messages, changes of the
// level tables and the dumper's kept log lines.
platform::RecursiveMutex& debugMessageLock();

// Holds the debug-message lock for its lifetime.
class DebugMessageLock {
public:
    DebugMessageLock();
    ~DebugMessageLock();
    DebugMessageLock(const DebugMessageLock&) = delete;
    DebugMessageLock& operator=(const DebugMessageLock&) = delete;
};

} // namespace core
