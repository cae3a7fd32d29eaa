/*
 * Gives set and wait by forwarding to a heap-allocated platform event that the object owns.
 */
#include "Core/SignalEvent.h"

#include "Platform/Thread.h"

namespace core {

SignalEvent::SignalEvent() : m_event(new platform::ManualEvent) {}
SignalEvent::~SignalEvent() { delete m_event; }

void SignalEvent::set() { m_event->set(); }
bool SignalEvent::wait(int milliseconds) { return m_event->wait(milliseconds); }

} // namespace core
