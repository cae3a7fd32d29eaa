#pragma once
// What a test client keeps of the state the server ghosts to it: a copy of
// each announced player (a real player object, whose state the ghost stream
// reads under the network id index + 1 and whose own free camera stands
// under index + 257), and copies of server objects a test names, all in a
// network manager of the client's own. Placing the copies moves each object
// as a client shows it for a moment of the server's clock.
//
// A copy is made while the process's network manager is the client's, so a
// player copy's free camera takes its id there and never among the server's
// entries of a server in the same process.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace world {
class IObject;
class IObjectManager;
} // namespace world

namespace game {
class NetworkManager;
class Player;
} // namespace game

namespace testclient {

class ClientCopies {
public:
    ClientCopies();
    ~ClientCopies();
    ClientCopies(const ClientCopies&) = delete;
    ClientCopies& operator=(const ClientCopies&) = delete;

    game::NetworkManager& network() { return *m_network; }

    // A player copy at the index with its state and free camera registered;
    // an index already held is replaced.
    void addPlayer(int index, const std::string& name);
    void removePlayer(int index);
    game::Player* player(int index) const;
    // A copy of a server object: made from the template of that name and
    // registered under the id. Null when the template is unknown or the id
    // taken.
    world::IObject* addObject(const std::string& templateName, std::uint16_t id);
    // The copy made by addObject under the id leaves the network manager
    // and the world.
    void removeObject(std::uint16_t id);

    // The events that seat players: the object a player's event names with
    // the default flag is his soldier; naming any other object seats that
    // soldier's copy in the object's copy, where the server seats him (under
    // the position's seat object, else under the position itself), so the
    // vehicle's state, which counts its children, reads as it was written.
    // Leaving alive takes the soldier's copy out again, where it is.
    void seatPlayer(int index, std::uint16_t objectId, bool isDefault);
    void unseatPlayer(int index);
    // Leaving dead takes the soldier's copy out only where the server drops
    // him from the seat: his position has a seat object and its seat
    // animation plays no "die".
    void unseatDeadPlayer(int index);

    // The networked objects of a level loaded in this process join the
    // copies under the ids the server gives them: the free ids from the
    // first, in the order of the object ids. Returns how many trees.
    int addLevelObjects(world::IObjectManager& objects);
    // The level's objects leave the network manager (before the level
    // unloads and destroys them).
    void dropLevelObjects();
    const std::vector<world::IObject*>& levelObjects() const { return m_levelObjects; }

    // An object of the client's world with an entry here was destroyed
    // (the client's own round reset or level unload takes the copies the
    // server made, as a client's game logic does): its entries leave with
    // it. Returns the id it stood under, 0 for an object without one here.
    std::uint16_t forgetDestroyed(world::IObject* object);

    // Every copy's networkable places its object for the time (ms of the
    // server's clock, as the ghost stream stamps what it reads).
    void place(float timeMs);

private:
    std::unique_ptr<game::NetworkManager> m_network;
    std::map<int, game::Player*> m_players;
    std::vector<world::IObject*> m_objects;
    std::vector<world::IObject*> m_levelObjects;
    std::vector<std::uint16_t> m_levelIds;
    // Each player's soldier (the object of his last default-flag event).
    std::map<int, std::uint16_t> m_soldiers;
    // The position each player was last seated in.
    std::map<int, std::uint16_t> m_positions;
};

} // namespace testclient
