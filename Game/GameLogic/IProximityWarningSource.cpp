// The count of live proximity warning sources.
#include "Game/GameLogic/IProximityWarningSource.h"

#include <atomic>

namespace game {

namespace {

// Objects may be made and freed off the main thread (loading, caches).
std::atomic<int> g_liveWarningSources{0};

} // namespace

IProximityWarningSource::IProximityWarningSource()
{
    g_liveWarningSources.fetch_add(1, std::memory_order_relaxed);
}

IProximityWarningSource::IProximityWarningSource(const IProximityWarningSource&)
{
    g_liveWarningSources.fetch_add(1, std::memory_order_relaxed);
}

IProximityWarningSource::~IProximityWarningSource()
{
    g_liveWarningSources.fetch_sub(1, std::memory_order_relaxed);
}

int IProximityWarningSource::liveCount()
{
    return g_liveWarningSources.load(std::memory_order_relaxed);
}

} // namespace game
