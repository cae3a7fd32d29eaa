#include "GameEventTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RadioRadarEvents.h"
#include "IO/Network/BitStream.h"

#include <sstream>

namespace gameevents {

std::vector<std::string>& calls()
{
    static std::vector<std::string> log;
    return log;
}

namespace {

// Joins the name and the arguments with single spaces, so tests can compare whole lines. Bools
// print as 0 or 1: setKitVariantFlag on player 9 with true gives "setKitVariantFlag 9 1". Argument
// order is part of the expected text, so reordering a call below breaks comparisons.
template <class... Args>
void gameEventCall(const char* name, Args... args)
{
    std::ostringstream out;
    out << name;
    ((out << ' ' << args), ...);
    calls().push_back(out.str());
}

// Puts no spaces inside the brackets, so a vector stays one word of a call line: (1.5, -2, 300.25)
// becomes "(1.5,-2,300.25)". Default stream precision applies, which is six significant digits.
std::string gameEventVec(const math::Vec3& v)
{
    std::ostringstream out;
    out << '(' << v.x << ',' << v.y << ',' << v.z << ')';
    return out.str();
}

void gameEventCollectLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                         const std::string&, void* data)
{
    // data is the vector given when the callback was set, the environment's log. Only the message
    // text is kept; the other arguments are dropped.
    static_cast<std::vector<std::string>*>(data)->push_back(text);
}

} // namespace

void StandInPlayer::setKitVariantFlag(bool flag)
{
    gameEventCall("setKitVariantFlag", index, flag);
}

// The returned reference stays valid while more players are added, because owned holds pointers
// and only those move when it grows. The index is not checked for duplicates: adding 9 twice
// leaves two players with index 9 in the list.
StandInPlayer& StandInPlayerManager::add(int index, int team, int squad)
{
    owned.push_back(std::make_unique<StandInPlayer>());
    StandInPlayer& p = *owned.back();
    p.index = index;
    p.team = team;
    p.squad = squad;
    // The list holds a plain pointer; ownership stays with owned.
    players.push_back(&p);
    return p;
}

StandInServer::~StandInServer()
{
    // Gives back the references taken in sendEventToReadyPlayer. As a member of Environment, the
    // server is destroyed after that destructor's body has run.
    for (auto& s : sent)
        s.second->release();
}

void StandInServer::sendEventToAll(game::NetworkEvent* event)
{
    gameEventCall("sendEventToAll", event->getTypeId());
}

void StandInServer::sendEventToReadyPlayer(int playerIndex, game::NetworkEvent* event)
{
    // The stored pointer needs its own reference, since the sender may release the event as soon
    // as this returns. The destructor releases it.
    event->addRef();
    sent.emplace_back(playerIndex, event);
    gameEventCall("sendEventToReadyPlayer", playerIndex, event->getTypeId());
}

void StandInServer::sendEventToAllConnections(game::NetworkEvent* event)
{
    gameEventCall("sendEventToAllConnections", event->getTypeId());
}

void StandInServer::sendEventToReadyClients(game::NetworkEvent* event)
{
    gameEventCall("sendEventToReadyClients", event->getTypeId());
}

void StandInServer::sendEventToConnectedPlayer(game::NetworkEvent* event, int playerIndex)
{
    // The log puts the player before the type id although the parameters come the other way round,
    // so the lines of all player-directed sends read alike.
    gameEventCall("sendEventToConnectedPlayer", playerIndex, event->getTypeId());
}

void StandInServer::sendEventToPlayerAnyState(game::NetworkEvent* event, int playerIndex)
{
    gameEventCall("sendEventToPlayerAnyState", playerIndex, event->getTypeId());
}

void StandInServer::setPlayerValue(int playerIndex, bool on)
{
    gameEventCall("setPlayerValue", playerIndex, on ? 1 : 0);
}

void StandInServer::toggleFreeCamera(world::IPlayer* player)
{
    // The player is dereferenced for its index, so it must not be null.
    gameEventCall("toggleFreeCamera", player->getIndex());
}

// The three byte pointers are neither read nor logged, so a test sees only which player was
// checked.
void StandInServer::checkClientContent(int playerIndex, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*)
{
    gameEventCall("checkClientContent", playerIndex);
}

void StandInServer::queueUnlockQuery(int playerIndex, std::uint32_t profileId)
{
    gameEventCall("queueUnlockQuery", playerIndex, profileId);
}

void StandInLogic::useFieldUnlock(world::IPlayer* player, int branch, int type)
{
    gameEventCall("useFieldUnlock", player->getIndex(), branch, type);
}

bool StandInServer::setConnectionType(int playerIndex, int type)
{
    gameEventCall("setConnectionType", playerIndex, type);
    // Reports success without changing anything, so the caller goes on as if the type had been
    // set.
    return true;
}

int StandInServer::applyBandwidthChoke()
{
    gameEventCall("applyBandwidthChoke");
    return 0;
}

bool StandInServer::changePlayerName(int playerIndex, const std::string& name)
{
    // The name is written as it is. One with a space in it spreads over several words of the line.
    gameEventCall("changePlayerName", playerIndex, name);
    return true;
}

void StandInServer::renewPlayerKit(int kitIndex, int playerIndex)
{
    gameEventCall("renewPlayerKit", kitIndex, playerIndex);
}

void StandInServer::forceObjectUpdate(int playerIndex, int networkId)
{
    gameEventCall("forceObjectUpdate", playerIndex, networkId);
}

void StandInServer::queueRadioMessage(const game::RadioMessage& m)
{
    // The fields come in the same order as in the radio line of EngineEventCatcher, so the two
    // texts can be compared field by field.
    gameEventCall("queueRadioMessage", m.sender, m.messageId, m.playerIndex, m.team, m.value, m.channel, m.kind);
}

// masks arrives as a plain pointer despite the 4 in its declaration; the caller must supply four
// readable values.
void StandInLogic::selectPlayerKit(int playerIndex, int kit, const int masks[4])
{
    gameEventCall("selectPlayerKit", playerIndex, kit, masks[0], masks[1], masks[2], masks[3]);
}

bool StandInSquads::joinSquad(int team, int squadId, int playerIndex)
{
    // The squad calls that change something are only logged. The leaders and commanders maps stay
    // as the test filled them, so a join or a new leader does not show up in the getters.
    gameEventCall("joinSquad", team, squadId, playerIndex);
    return true;
}

bool StandInSquads::leaveSquad(int team, int squadId, int playerIndex, bool kicked)
{
    gameEventCall("leaveSquad", team, squadId, playerIndex, kicked);
    return true;
}

bool StandInSquads::setSquadLeader(int team, int squadId, int playerIndex, bool fromNetwork)
{
    gameEventCall("setSquadLeader", team, squadId, playerIndex, fromNetwork);
    return true;
}

int StandInSquads::getSquadLeader(int team, int squadId)
{
    // Looks up with find, because indexing the map would insert a leader of 0 for an unknown
    // squad. A squad without an entry answers -1, and the query leaves no line in the log.
    const auto it = leaders.find({team, squadId});
    return it == leaders.end() ? -1 : it->second;
}

bool StandInSquads::acceptCommand(int team, int playerIndex)
{
    gameEventCall("acceptCommand", team, playerIndex);
    return true;
}

bool StandInSquads::offerCommand(int team, int playerIndex)
{
    gameEventCall("offerCommand", team, playerIndex);
    return true;
}

bool StandInSquads::resignCommander(int team)
{
    gameEventCall("resignCommander", team);
    return true;
}

bool StandInSquads::applyForCommander(int playerIndex, int team)
{
    gameEventCall("applyForCommander", playerIndex, team);
    return true;
}

void StandInSquads::setCommander(int team, int playerIndex)
{
    // Does not touch the commanders map; getCommander keeps answering what the test put there.
    gameEventCall("setCommander", team, playerIndex);
}

void StandInSquads::leaveOverheadView(int playerIndex)
{
    gameEventCall("leaveOverheadView", playerIndex);
}

void StandInSquads::enterOverheadView(int playerIndex)
{
    gameEventCall("enterOverheadView", playerIndex);
}

void StandInSquads::setOverheadViewFlag(int playerIndex, bool on)
{
    gameEventCall("setOverheadViewFlag", playerIndex, on);
}

int StandInSquads::getCommander(int team)
{
    // Same rule as for squad leaders: -1 when the team has no entry, and no log line.
    const auto it = commanders.find(team);
    return it == commanders.end() ? -1 : it->second;
}

bool StandInSquads::changeSquadName(int team, int squadId, int playerIndex, const std::string& name, bool fromNetwork)
{
    gameEventCall("changeSquadName", team, squadId, playerIndex, name, fromNetwork);
    return true;
}

bool StandInSquads::setSquadPrivate(int team, int squadId, bool isPrivate, bool fromNetwork)
{
    gameEventCall("setSquadPrivate", team, squadId, isPrivate, fromNetwork);
    return true;
}

bool StandInSquads::setOrderAccepted(int team, int squadId, bool value, int kind, int slot, bool fromNetwork)
{
    gameEventCall("setOrderAccepted", team, squadId, value, kind, slot, fromNetwork);
    return true;
}

bool StandInSquads::invite(int team, int squadId, int playerIndex, bool invited, bool fromNetwork)
{
    gameEventCall("invite", team, squadId, playerIndex, invited, fromNetwork);
    return true;
}

namespace {

// Shared by the three order calls, so their lines differ only in the leading name. After team and
// squad come type code, target id, the three vectors, the accepted flag and fromNetwork.
void gameEventOrderCall(const char* name, int team, int squadId, const game::SquadOrder& o, bool fromNetwork)
{
    gameEventCall(name, team, squadId, o.typeCode, o.targetId, gameEventVec(o.targetPosition), gameEventVec(o.vectorB),
                  gameEventVec(o.vectorC), o.accepted, fromNetwork);
}

} // namespace

void StandInSquads::setCommanderOrder(int team, int squadId, const game::SquadOrder& order, bool fromNetwork)
{
    gameEventOrderCall("setCommanderOrder", team, squadId, order, fromNetwork);
}

void StandInSquads::setSquadLeaderOrder(int team, int squadId, const game::SquadOrder& order, bool fromNetwork)
{
    gameEventOrderCall("setSquadLeaderOrder", team, squadId, order, fromNetwork);
}

void StandInSquads::setCommanderMarker(int team, int squadId, const game::SquadOrder& order, bool fromNetwork)
{
    gameEventOrderCall("setCommanderMarker", team, squadId, order, fromNetwork);
}

void StandInSquads::setSquadBeacon(bool on, int playerIndex, int team, int squadId, const math::Vec3& position,
                                   bool fromNetwork)
{
    // The on flag leads the line, following the parameter order, so setting and clearing a beacon
    // differ in the first word after the name.
    gameEventCall("setSquadBeacon", on, playerIndex, team, squadId, gameEventVec(position), fromNetwork);
}

void StandInSquads::createLeaderSpawnPoint(int playerIndex)
{
    gameEventCall("createLeaderSpawnPoint", playerIndex);
}

bool StandInClient::createPlayer(const game::PlayerCreation& p)
{
    // Writes selected fields of the record, with the name first. The bool fields show as 0 or 1.
    gameEventCall("createPlayer", p.name, p.index, p.team, p.remote, p.ai, p.networkId, p.profileId, p.spectator);
    return true;
}

bool StandInClient::removePlayer(int index)
{
    gameEventCall("removePlayer", index);
    return true;
}

bool StandInClient::renamePlayer(int index, const std::string& name)
{
    gameEventCall("renamePlayer", index, name);
    return true;
}

bool StandInClient::createObject(int templateId, int networkId, const math::Vec3& position, const math::Vec3& rotation,
                                 int team)
{
    gameEventCall("createObject", templateId, networkId, gameEventVec(position), gameEventVec(rotation), team);
    return true;
}

bool StandInClient::removeObject(int networkId, bool keep)
{
    gameEventCall("removeObject", networkId, keep);
    return true;
}

bool StandInClient::createKit(const game::KitCreation& k)
{
    // All four masks are written out, so a mask that lands in the wrong slot changes the line.
    gameEventCall("createKit", k.templateId, k.networkId, gameEventVec(k.position), k.unlockIndex, k.masks[0],
                  k.masks[1], k.masks[2], k.masks[3]);
    return true;
}

bool StandInClient::enterVehicle(int playerIndex, int vehicleId, bool flag)
{
    gameEventCall("enterVehicle", playerIndex, vehicleId, flag);
    return true;
}

bool StandInClient::exitVehicle(int playerIndex, bool dead)
{
    gameEventCall("exitVehicle", playerIndex, dead);
    return true;
}

bool StandInClient::pickupKit(const game::PickupRecord& p)
{
    // Of the four kit slots and four team slots only the first and the last are logged; a wrong
    // value in slot 1 or 2 does not show here.
    gameEventCall("pickupKit", p.playerIndex, p.objectId, p.soldierId, p.kitSlotValues[0], p.kitSlotValues[3],
                  p.teamSlotValues[0], p.teamSlotValues[3], p.totalDogtagCount);
    return true;
}

bool StandInClient::dropKit(int playerIndex, int objectId, int soldierId, const math::Vec3& position)
{
    gameEventCall("dropKit", playerIndex, objectId, soldierId, gameEventVec(position));
    return true;
}

void StandInClient::startSound(const std::string& name)
{
    gameEventCall("startSound", name);
}

void StandInClient::stopSound(const std::string& name)
{
    gameEventCall("stopSound", name);
}

game::Connection* StandInDirectory::getConnection(int playerId)
{
    // -1 is answered before the map is searched, so a connection added under -1 would not be
    // found. The client pointer is null until a test sets it.
    if (playerId == -1)
        return client;
    const auto it = connections.find(playerId);
    return it == connections.end() ? nullptr : it->second.get();
}

// Adding an id again replaces its connection, which ends the life of the one returned earlier.
// With withPlayer false the new connection gets no player, even if netPlayers still holds one from
// before.
game::Connection& StandInDirectory::add(int playerId, bool withPlayer)
{
    auto& c = connections[playerId];
    c = std::make_unique<game::Connection>();
    c->setConnectionId(playerId);
    if (withPlayer) {
        auto& p = netPlayers[playerId];
        p = std::make_unique<nettest::TestPlayer>();
        p->index = playerId;
        // The connection gets a plain pointer; netPlayers owns the player.
        c->setPlayer(p.get());
    }
    return *c;
}

// Builds the line first and stores it only when one of three forms matches. A remote event with id
// 5 in category 9 from sender 3 with bytes 1 and 2 becomes "9/5 from 3 payload 1 2".
void EngineEventCatcher::handleEvent(int category, int eventId, core::Event* event, void* data)
{
    // Remote engine events, radio records and radar marks; the block
    // receivers' own events are not the game events' business.
    std::ostringstream out;
    out << category << '/' << eventId;
    // The cast also yields null for a null event, which then falls through to the checks below;
    // those test the pointer before using it.
    if (const auto* r = dynamic_cast<const game::RemoteEngineEvent*>(event)) {
        out << " from " << r->sender << " payload";
        // Each byte is widened to int, since a stream would print it as a character.
        for (int i = 0; i < r->length; ++i)
            out << ' ' << static_cast<int>(r->payload[i]);
    } else if (event && event->getEventId() == -1 && category == core::kEventCategoryNetwork && eventId == 13) {
        // data carries no type, so it is taken as a radio record only once event id, category and
        // number have all matched.
        const auto* m = static_cast<const game::RadioMessage*>(data);
        out << " radio " << m->sender << ' ' << m->messageId << ' ' << m->playerIndex << ' ' << m->team << ' '
            << m->value << ' ' << m->channel << ' ' << m->kind;
    } else if (event && event->getEventId() == -1 && category == 2) {
        // Prints the pointer value itself; the object is not touched.
        out << " object " << data;
    } else {
        // Drops the prefix built above, so unrelated events leave no entry in seen.
        return;
    }
    seen.push_back(out.str());
}

Environment::Environment(bool withServer)
{
    calls().clear();
    m_classes = new core::ClassManager();
    core::g_classManager = m_classes;
    // Kept so the destructor can put the previous event manager back.
    m_savedEvents = core::g_eventManager;
    events = new core::EventManager();
    core::g_eventManager = events;
    game::registerNetworkEvents();
    // The destructor walks the same list of categories; a category added here must be added there
    // too.
    for (int category : {0, 1, 2, core::kEventCategoryNetwork, 9})
        events->registerEventHandler(category, &catcher, 0);
    if (withServer) {
        // Casts step by step to the exact base before the type is lost in the void** below. A
        // direct reinterpretation of the server's address could point at the wrong base.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        // Hands over the address of the member, not its value, so the pointer must stay in place
        // until the singleton is unregistered.
        info.pptr = reinterpret_cast<void**>(&m_gamePointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        m_classes->registerSingleton(info);
    }
    world::g_playerManager = &players;
    game::g_gameLogic = &logic;
    game::g_squadManager = &squads;
    game::g_gameClient = &client;
    game::setNetworkGameServer(&directory);
    // The warning state is reached through a static call and belongs to no Environment, so it is
    // reset to keep one test from affecting the next.
    game::UAVWarningEvent::resetWarning();
    core::setDebugCallback(core::DLLog, &gameEventCollectLog, &log);
}

Environment::~Environment()
{
    // Detached first, since the callback holds the address of log, which is destroyed right after
    // this body.
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    game::setNetworkGameServer(nullptr);
    game::g_gameClient = nullptr;
    game::g_squadManager = nullptr;
    game::g_gameLogic = nullptr;
    world::g_playerManager = nullptr;
    // Null when the server was not published, in which case there is nothing to unregister.
    if (m_gamePointer)
        m_classes->unregisterSingleton("Game");
    for (int category : {0, 1, 2, core::kEventCategoryNetwork, 9})
        events->unregisterEventHandler(category, &catcher);
    // The previous manager goes back before this one is released, so the global does not point at
    // a released object.
    core::g_eventManager = m_savedEvents;
    events->release();
    m_classes->release();
    core::g_classManager = nullptr;
}

// Expects an empty stream, because the whole length is counted. A connection type event fills 7 id
// bits and 3 of its own: length 10, result 3. A refused write gives 0.
std::uint32_t writtenBits(game::NetworkEvent& event, net::BitStream& stream)
{
    if (!event.write(stream))
        return 0;
    return stream.getLength() - static_cast<std::uint32_t>(game::NetworkEventRegistry::instance().getTypeIdBits());
}

game::NetworkEvent* readBack(net::BitStream& stream)
{
    stream.setMode(net::BitStream::kModeRead);
    const int bits = game::NetworkEventRegistry::instance().getTypeIdBits();
    // The type id comes first on the wire and picks the factory; the rest cannot be read before
    // the class is known.
    const int id = static_cast<int>(stream.readUInt(static_cast<std::uint32_t>(bits)));
    const game::NetworkEventFactory* factory = game::NetworkEventRegistry::instance().findFactory(id);
    if (!factory)
        return nullptr;
    game::NetworkEvent* event = factory->create();
    if (!event->read(stream)) {
        // A half-read event is released here, so a null result leaves the caller nothing to free.
        // A successful result must be released by the caller.
        event->release();
        return nullptr;
    }
    return event;
}

} // namespace gameevents
