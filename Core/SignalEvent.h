#pragma once
// A manual-reset event, not signalled at creation. Once set it stays set:
// there is no reset.

namespace platform {
class ManualEvent;
}

namespace core {

class SignalEvent {
public:
    SignalEvent();
    ~SignalEvent();
    SignalEvent(const SignalEvent&) = delete;
    SignalEvent& operator=(const SignalEvent&) = delete;

    void set();
    // True when the event is signalled within the time; 0 waits without
    // limit.
    bool wait(int milliseconds);

private:
    platform::ManualEvent* m_event;
};

} // namespace core
