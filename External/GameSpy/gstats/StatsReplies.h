#pragma once
// The persistent-data requests waiting for the statistics server's replies,
// and the routing of each reply to its request: the reply's first key names
// the kind, its local id (and for data replies its profile id) the request.
// A reply that matches nothing is ignored; a matched request leaves the
// list once its callback ran.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <map>

namespace gamespy {

// What a persistent-data request's callback receives.
struct StatsReply {
    bool success = false;
    std::int32_t profileId = 0;
    std::int32_t result = 0;
    std::int32_t modified = 0;
    std::string error;
    std::string data;
    std::int32_t length = 0;
};
using StatsReplyCallback = std::function<void(const StatsReply& reply)>;

class StatsReplies {
public:
    // replyKey: "pauthr", "getpidr", "getpdr" or "setpdr"; a local id in
    // use replaces its request.
    void add(const std::string& replyKey, std::int32_t profileId, int localId, StatsReplyCallback callback);
    // Routes one unscrambled reply; true when it completed a request.
    bool handle(const std::string& message);
    // Every waiting request fails with the text, the last first.
    void failAll(const std::string& error);
    std::size_t size() const { return m_pending.size(); }

private:
    struct Pending {
        std::string replyKey;
        std::int32_t profileId = 0;
        StatsReplyCallback callback;
    };
    // By local id: ids grow with the requests, so the order is theirs.
    std::map<int, Pending> m_pending;
};

} // namespace gamespy
