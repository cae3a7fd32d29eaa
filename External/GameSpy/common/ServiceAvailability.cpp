/*
 * Holds one process-wide answer on whether the service can be used; it is atomic, so one thread
 * may record or reset it while another reads, without a lock.
 */
#include "External/GameSpy/common/ServiceAvailability.h"

#include <atomic>

namespace gamespy {

namespace {

std::atomic<ServiceAvailability> g_availability{ServiceAvailability::Unchecked};

} // namespace

void setServiceAvailability(bool available)
{
    g_availability = available ? ServiceAvailability::Available : ServiceAvailability::Unavailable;
}

ServiceAvailability getServiceAvailability()
{
    return g_availability;
}

bool isServiceAvailable()
{
    return g_availability != ServiceAvailability::Unavailable;
}

void resetServiceAvailability()
{
    g_availability = ServiceAvailability::Unchecked;
}

} // namespace gamespy
