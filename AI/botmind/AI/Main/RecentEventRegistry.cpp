/*
 * Stores the last report time of each object per event key and answers whether it is still fresh.
 * Reports overwrite earlier ones, and prune drops what wasRecent would no longer accept.
 */
#include "AI/Main/RecentEventRegistry.h"

namespace ai {

namespace {

RecentEventRegistry* g_registry = nullptr;

} // namespace

RecentEventRegistry::RecentEventRegistry()
{
    // A later registry works on its own but does not become the shared one, even after the first
    // is destroyed.
    if (!g_registry)
        g_registry = this;
}

RecentEventRegistry::~RecentEventRegistry()
{
    if (g_registry == this)
        g_registry = nullptr;
}

RecentEventRegistry* RecentEventRegistry::getInstance()
{
    return g_registry;
}

void RecentEventRegistry::add(int key, int objectId, double realTime)
{
    m_entries[key][objectId] = realTime;
}

bool RecentEventRegistry::wasRecent(int side, int kind, int objectId, double now) const
{
    // Callers of add must build their key the same way: kind 0 and side 2 give 200.
    auto byKey = m_entries.find(makeKey(kind, side));
    if (byKey == m_entries.end())
        return false;
    auto entry = byKey->second.find(objectId);
    return entry != byKey->second.end() && now - entry->second < kRecentWindow;
}

void RecentEventRegistry::prune(double now)
{
    for (auto key = m_entries.begin(); key != m_entries.end();) {
        for (auto entry = key->second.begin(); entry != key->second.end();) {
            if (now - entry->second >= kRecentWindow)
                entry = key->second.erase(entry);
            else
                ++entry;
        }
        // Keys left without objects go too, so the outer map does not fill with empty ones.
        if (key->second.empty())
            key = m_entries.erase(key);
        else
            ++key;
    }
}

std::size_t RecentEventRegistry::size() const
{
    std::size_t count = 0;
    for (const auto& key : m_entries)
        count += key.second.size();
    return count;
}

} // namespace ai
