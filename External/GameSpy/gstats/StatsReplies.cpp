/*
 * Holds the callbacks of requests awaiting an answer and calls them from handle() when a fitting
 * reply arrives, or from failAll() when the connection closes. The local id finds the request; the
 * reply key, and for data requests the profile id, must agree as well.
 */
#include "External/GameSpy/gstats/StatsReplies.h"

#include "External/GameSpy/gstats/StatsWire.h"


namespace gamespy {

void StatsReplies::add(const std::string& replyKey, std::int32_t profileId, int localId, StatsReplyCallback callback)
{
    m_pending[localId] = Pending{replyKey, profileId, std::move(callback)};
}

void StatsReplies::failAll(const std::string& error)
{
    std::map<int, Pending> pending;
    // Swapped out first, so a request added by a callback is not failed here and cannot disturb
    // the loop, which runs from the highest id down.
    pending.swap(m_pending);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        StatsReply reply;
        reply.error = error;
        if (it->second.callback)
            it->second.callback(reply);
    }
}

bool StatsReplies::handle(const std::string& message)
{
    const std::string key = statsFirstKey(message);
    if (key != "pauthr" && key != "getpidr" && key != "getpdr" && key != "setpdr")
        return false;
    std::int32_t localId = 0;
    if (!statsIntValue(message, "lid", localId))
        return false;
    std::int32_t profileId = 0;
    const bool byProfile = key == "getpdr" || key == "setpdr";
    if (byProfile && !statsIntValue(message, "pid", profileId))
        return false;
    auto it = m_pending.find(localId);
    if (it == m_pending.end() || it->second.replyKey != key || (byProfile && it->second.profileId != profileId))
        return false;
    Pending pending = std::move(it->second);
    // Removed before the callback runs, so a callback that closes the connection does not fail its
    // own request a second time.
    m_pending.erase(it);

    StatsReply reply;
    std::int32_t first = 0;
    statsIntValue(message, key, first);
    if (!byProfile) {
        reply.profileId = first;
        reply.success = first > 0;
        statsValue(message, "errmsg", reply.error);
    } else {
        reply.profileId = profileId;
        reply.result = first;
        reply.success = first != 0;
        statsIntValue(message, "mod", reply.modified);
        static const std::string kData = "\\data\\";
        const std::size_t data = message.find(kData);
        if (key == "getpdr" && data != std::string::npos) {
            reply.data = message.substr(data + kData.size());
            std::int32_t length = 0;
            // The length can only shorten the data: of 8 bytes, length 5 keeps 5 and length 20
            // keeps all 8.
            if (statsIntValue(message, "length", length) && length >= 0 &&
                static_cast<std::size_t>(length) < reply.data.size())
                reply.data.resize(static_cast<std::size_t>(length));
            reply.length = static_cast<std::int32_t>(reply.data.size());
        }
    }
    if (pending.callback)
        pending.callback(reply);
    return true;
}

} // namespace gamespy
