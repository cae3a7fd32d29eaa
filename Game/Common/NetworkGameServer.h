#pragma once
// What the network layer asks of the game server: the connection of a
// player (on a client, its connection to the server) and the notifications
// about network entries coming and going. The game server registers itself
// here; while nothing is registered the questions find no connection and the
// notifications go nowhere.

namespace game {

class Connection;
struct RegistrationEntry;

class INetworkGameServer {
public:
    // The game server: the connection of player p (none for -1); a client:
    // its connection to the server whatever p is. Null when there is none.
    virtual Connection* getConnection(int playerId) = 0;
    // An entry without scoping was added.
    virtual void onNetworkEntryAdded(RegistrationEntry* entry) = 0;
    // An entry with a priority above 0 was added: it takes part in scoping.
    virtual void onNetworkEntryScoped(RegistrationEntry* entry) = 0;
    virtual void onNetworkEntryRemoved(RegistrationEntry* entry) = 0;

protected:
    ~INetworkGameServer() = default;
};

void setNetworkGameServer(INetworkGameServer* server);
INetworkGameServer* getNetworkGameServer();

} // namespace game
