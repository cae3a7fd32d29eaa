#pragma once
// The game client as code shared with the game server sees it: the "Game"
// singleton answers this interface (120002) only on a client, so a null
// answer means the code runs on the server.

#include "Core/IRefCounted.h"

namespace game {

class Connection;

constexpr int kIdGameClient = 120002;

class IGameClient : public core::IRefCounted {
public:
    // The index of the client's own player, -1 before the server made one.
    virtual int getLocalPlayerIndex() = 0;
    // The connection to the server, or null while not connected.
    virtual Connection* getServerConnection() = 0;

protected:
    ~IGameClient() = default;
};

} // namespace game
