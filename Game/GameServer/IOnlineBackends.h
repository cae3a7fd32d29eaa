#pragma once
// The game server's online back ends as the server drives them: made at
// init (when the program provides a maker), updated once a frame, and
// freed at shutdown. A server without them runs unlisted and unranked.

#include <functional>
#include <memory>

namespace game {

class GameServer;

class IOnlineBackends {
public:
    virtual ~IOnlineBackends() = default;
    // Whether a back end runs (the server-reporting one).
    virtual bool isRunning() const = 0;
    // The per-frame work.
    virtual void update() = 0;
};

// Makes the back ends for the server: isPublic is sv.internet (report to
// the listing master), startReporting whether the game mode of the map
// list's current entry is other than single-player.
using OnlineBackendsFactory =
    std::function<std::unique_ptr<IOnlineBackends>(GameServer& server, bool isPublic, bool startReporting)>;

} // namespace game
