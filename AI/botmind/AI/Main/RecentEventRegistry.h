#pragma once
// Which objects took part in which game events lately: for each key (the
// event kind plus 100 times the side) the real time at which each object
// was last reported. Auto controllers that only engage recently reported
// targets ask it; entries older than three seconds no longer count. One
// registry is the library's; AI::init makes it when absent.

#include <map>

namespace ai {

class RecentEventRegistry {
public:
    static constexpr double kRecentWindow = 3.0;

    // The first registry made is the library's (getInstance) until destroyed.
    RecentEventRegistry();
    ~RecentEventRegistry();
    RecentEventRegistry(const RecentEventRegistry&) = delete;
    RecentEventRegistry& operator=(const RecentEventRegistry&) = delete;

    static RecentEventRegistry* getInstance();

    static int makeKey(int kind, int side) { return kind + 100 * side; }
    void add(int key, int objectId, double realTime);
    // True when the object was reported under the kind and side less than
    // three seconds of real time before now.
    bool wasRecent(int side, int kind, int objectId, double now) const;
    void clear() { m_entries.clear(); }
    // Forgets entries older than the window, so the map stays small.
    void prune(double now);
    std::size_t size() const;

private:
    std::map<int, std::map<int, double>> m_entries;
};

} // namespace ai
