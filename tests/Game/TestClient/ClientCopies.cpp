/*
 * Copies of players and objects live in one private network manager, and the code that makes,
 * registers or drops them swaps the global g_networkManager for it meanwhile. Seating works on ids
 * rather than pointers: a default-flag event only records which object is the player's soldier,
 * and a later event looks both ids up and moves the soldier in the object tree, so the soldier's
 * event has to come first. Objects made by addObject are destroyed here, while a level's objects
 * are only registered and deregistered.
 */
#include "ClientCopies.h"

#include "Game/Common/LevelObjectRegistration.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <algorithm>
#include <set>
#include <utility>

namespace testclient {

namespace {

// The process's network manager is the client's for the scope.
class ClientNetworkScope {
public:
    // Saves the manager it replaces, so scopes can nest: the destructor's removePlayer calls and
    // addPlayer's own each restore what they found.
    explicit ClientNetworkScope(game::NetworkManager& client) : m_saved(game::g_networkManager)
    {
        game::g_networkManager = &client;
    }
    ~ClientNetworkScope() { game::g_networkManager = m_saved; }

private:
    game::NetworkManager* m_saved;
};

} // namespace

ClientCopies::ClientCopies() : m_network(std::make_unique<game::NetworkManager>()) {}

ClientCopies::~ClientCopies()
{
    dropLevelObjects();
    // removePlayer erases the entry it is given, so begin() moves on until the map is empty.
    while (!m_players.empty())
        removePlayer(m_players.begin()->first);
    ClientNetworkScope scope(*m_network);
    for (world::IObject* o : m_objects) {
        // An id of 0 means the object stands under no entry, so there is nothing to unregister.
        if (game::NetworkableBase* n = game::networkableOf(o))
            if (n->id != 0)
                m_network->unregisterObject(n->id);
        if (!o->isObjectDestroyed())
            o->destroy(true);
    }
}

void ClientCopies::addPlayer(int index, const std::string& name)
{
    // The bound keeps the two id ranges apart: indices 0 to 255 give player states ids 1 to 256,
    // and the free cameras start at 257.
    if (index < 0 || index > 255)
        return;
    // Frees the ids of a copy already at this index before the new one claims them.
    removePlayer(index);
    ClientNetworkScope scope(*m_network);
    auto* copy = new game::Player(index);
    copy->setName(name);
    m_network->registerNetworkable(static_cast<game::NetworkableBase*>(copy->queryInterface(game::kIdNetworkablePart)),
                                   static_cast<std::uint16_t>(index + 1));
    m_players[index] = copy;
}

void ClientCopies::removePlayer(int index)
{
    const auto it = m_players.find(index);
    if (it == m_players.end())
        return;
    ClientNetworkScope scope(*m_network);
    // The player takes its state and its free camera out of the client's
    // network manager as it goes.
    it->second->release();
    m_players.erase(it);
}

game::Player* ClientCopies::player(int index) const
{
    const auto it = m_players.find(index);
    return it == m_players.end() ? nullptr : it->second;
}

world::IObject* ClientCopies::addObject(const std::string& templateName, std::uint16_t id)
{
    world::IObjectTemplate* t =
        world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(templateName) : nullptr;
    // Checked before anything is created, so a refused call leaves no object behind.
    if (!t || m_network->lookupIdEntry(id))
        return nullptr;
    ClientNetworkScope scope(*m_network);
    world::IObject* o = t->createObject();
    if (!o)
        return nullptr;
    o->initialize();
    m_network->registerObject(o, id);
    m_objects.push_back(o);
    return o;
}

void ClientCopies::seatPlayer(int index, std::uint16_t objectId, bool isDefault)
{
    world::IObject* object = m_network->findObject(objectId);
    if (!object)
        return;
    // For example, (3, 500, true) only notes 500 as player 3's soldier; a following (3, 620,
    // false) puts the copy of 500 into the copy of 620.
    if (isDefault) {
        m_soldiers[index] = objectId;
        return;
    }
    const auto soldierId = m_soldiers.find(index);
    world::IObject* soldier = soldierId != m_soldiers.end() ? m_network->findObject(soldierId->second) : nullptr;
    if (!soldier || soldier == object)
        return;
    // Recorded even when the soldier already sits there, because unseatDeadPlayer later asks this
    // position how its dead occupant leaves.
    m_positions[index] = objectId;
    world::IObject* seat = object;
    if (game::PlayerControlObject* position = game::asPlayerControlObject(object))
        if (world::IObject* seatObject = position->getSeatObject())
            seat = seatObject;
    if (soldier->getParent() == seat)
        return;
    // addChild refuses a soldier placed below himself too, but only after
    // he left his parent: checking first keeps him where he is.
    for (world::IObject* o = seat; o; o = o->getParent())
        if (o == soldier)
            return;
    // Taken out of the old parent first, so changing seats never leaves him a child of two
    // objects.
    if (world::IObject* parent = soldier->getParent())
        parent->removeChild(soldier);
    seat->addChild(soldier);
}

void ClientCopies::unseatPlayer(int index)
{
    const auto soldierId = m_soldiers.find(index);
    world::IObject* soldier = soldierId != m_soldiers.end() ? m_network->findObject(soldierId->second) : nullptr;
    world::IObject* parent = soldier ? soldier->getParent() : nullptr;
    if (!parent)
        return;
    // Read while he is still attached, since his absolute place depends on the parent; writing it
    // back after the removal leaves him standing where he sat.
    const math::Mat4 where = soldier->getAbsoluteTransformation();
    parent->removeChild(soldier);
    soldier->setAbsoluteTransformation(where);
}

void ClientCopies::unseatDeadPlayer(int index)
{
    const auto positionId = m_positions.find(index);
    const auto soldierId = m_soldiers.find(index);
    if (positionId == m_positions.end() || soldierId == m_soldiers.end())
        return;
    world::IObject* soldier = m_network->findObject(soldierId->second);
    auto* position = game::asPlayerControlObject(m_network->findObject(positionId->second));
    // A disabled soldier stays where he is, as does one whose position or own copy is no longer
    // registered.
    if (!soldier || !position || (soldier->getFlags() & world::OFIsDisabled))
        return;
    if (position->slumpsDeadOccupant())
        return;
    unseatPlayer(index);
}

void ClientCopies::removeObject(std::uint16_t id)
{
    world::IObject* o = m_network->findObject(id);
    // Only objects made by addObject are in m_objects, so a level object's id is refused here even
    // though the network manager knows it.
    const auto it = std::find(m_objects.begin(), m_objects.end(), o);
    if (!o || it == m_objects.end())
        return;
    // Soldiers seated in it stay copies of their own.
    for (const auto& [index, soldierId] : m_soldiers) {
        world::IObject* soldier = m_network->findObject(soldierId);
        if (!soldier || soldier == o)
            continue;
        // Walks the whole parent chain, because a soldier may sit under a seat object nested deep
        // in the vehicle rather than directly under it. unseatPlayer changes neither m_soldiers
        // nor m_objects, so the loop and the iterator found above stay valid.
        for (world::IObject* p = soldier->getParent(); p; p = p->getParent())
            if (p == o) {
                unseatPlayer(index);
                break;
            }
    }
    if (world::IObject* parent = o->getParent())
        parent->removeChild(o);
    ClientNetworkScope scope(*m_network);
    m_network->unregisterObject(id);
    if (!o->isObjectDestroyed())
        o->destroy(true);
    m_objects.erase(it);
}

int ClientCopies::addLevelObjects(world::IObjectManager& objects)
{
    ClientNetworkScope scope(*m_network);
    // Players, their cameras and the round state stand below the first
    // free id, as on the server.
    m_network->resetNextId();
    // The ids present beforehand are noted so that the difference afterwards gives the level's
    // own: with 1 and 257 before and 1, 257, 513 and 514 after, 513 and 514 are kept for
    // dropLevelObjects.
    std::set<std::uint16_t> before;
    for (const auto& e : m_network->getEntries())
        before.insert(e.first);
    const int trees = game::registerLevelObjects(*m_network, objects, &m_levelObjects);
    // Every entry the level's trees brought (a vehicle's parts have their
    // own).
    for (const auto& e : m_network->getEntries())
        if (!before.count(e.first))
            m_levelIds.push_back(e.first);
    return trees;
}

void ClientCopies::dropLevelObjects()
{
    ClientNetworkScope scope(*m_network);
    for (std::uint16_t id : m_levelIds)
        if (m_network->lookupIdEntry(id))
            m_network->removeId(id);
    m_levelIds.clear();
    m_levelObjects.clear();
}

std::uint16_t ClientCopies::forgetDestroyed(world::IObject* object)
{
    game::NetworkableBase* n = object ? game::networkableOf(object) : nullptr;
    if (!n || n->id == 0)
        return 0;
    const std::uint16_t id = n->id;
    game::RegistrationEntry* entry = m_network->lookupIdEntry(id);
    // The id alone is not enough: an object registered with another manager in this process can
    // carry a number that here belongs to a different object.
    if (!entry || entry->object() != object)
        return 0;
    {
        ClientNetworkScope scope(*m_network);
        // A part still attached to a parent gives up just its own entry; an object without a
        // parent is unregistered as a whole.
        if (object->getParent())
            m_network->removeId(id);
        else
            m_network->unregisterObject(id);
    }
    // Dropping the pointer keeps the destructor from touching an object that is already destroyed.
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
    m_levelObjects.erase(std::remove(m_levelObjects.begin(), m_levelObjects.end(), object), m_levelObjects.end());
    // Clears both seating maps of the id, so a later object under the same number isn't taken for
    // this soldier or position.
    for (auto* seats : {&m_soldiers, &m_positions})
        for (auto it = seats->begin(); it != seats->end();)
            it = it->second == id ? seats->erase(it) : std::next(it);
    return id;
}

void ClientCopies::place(float timeMs)
{
    for (const auto& e : m_network->getEntries())
        for (const game::NetworkableGroup& group : e.second->groups)
            for (game::NetworkableBase* n : group)
                if (auto* update = static_cast<game::INetworkableUpdate*>(n->queryInterface(game::kIdNetworkableUpdate)))
                    update->update(timeMs);
}

} // namespace testclient
