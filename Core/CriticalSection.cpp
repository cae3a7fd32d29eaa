/*
 * Implements the lock on the platform's recursive mutex, held by pointer so the header needs only
 * a forward declaration.
 */
#include "Core/CriticalSection.h"

#include "Platform/Thread.h"

namespace core {

CriticalSection::CriticalSection() : m_section(new platform::RecursiveMutex) {}
CriticalSection::~CriticalSection() { delete m_section; }

void CriticalSection::enter() { m_section->lock(); }
void CriticalSection::leave() { m_section->unlock(); }

} // namespace core
