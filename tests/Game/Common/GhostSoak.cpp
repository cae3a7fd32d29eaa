// Soak of ghosting over loopback: a server end behind the network server
// and 64 client ends, each over its own socket; every socket drops 10 % of
// its datagrams by its seeded loss simulation and repeats and holds back
// others. Objects move, change, appear and vanish; each client's player
// looks from its own moving soldier and sends input, so control-object
// updates flow too. The server plays the game server's receive, delivery
// and send steps. Afterwards the traffic turns clean and the world stands
// still: every client's view must converge to what the server scoped for
// it, state by state. Memory must stay bounded throughout. Prints bytes per
// client per second and the server's time per step.
//
// ghost_soak [--seconds S] [--seed N] [--objects N]

#include "GhostTestSupport.h"
#include "LoopbackSupport.h"
#include "NetworkTestSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GhostManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/InputStreamManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ServerConnection.h"
#include "IO/Network/NetServer.h"
#include "Platform/Clock.h"
#include "Platform/CpuTime.h"
#include "Platform/ProcessInfo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace game;
using ghosttest::GhostWorld;

// Also the size shared by everything indexed per client: m_servers, m_clients, m_vehicleIds and
// m_headings all use the same index i for one client.
constexpr int kClients = 64;
// Simulated time of one step. The clock and the send and scoping timers advance by this fixed
// amount however long the step really takes, so 1000 steps count as 33 s.
constexpr int kStepMs = 33;
constexpr float kRadius = 500.0f;
constexpr float kMapSize = 2000.0f;

class Soak;
// Events carry no pointer to the soak, so execute() and onDelivered() reach it through this
// global. run() sets it first and clears it last, and events may run only in between.
Soak* g_soak = nullptr;

// Tells a client that an object exists (or no longer does); the client
// makes or frees its twin. The server releases an object to a client once
// the client holds the twin.
class ObjectEvent final : public NetworkEvent {
public:
    // Above every game event's id (a taken id keeps its first factory).
    static constexpr int kCreate = 100;
    static constexpr int kDestroy = 101;
    // The defaults serve the receiving end, where a factory makes the event with id 0 and read()
    // fills in the real one.
    ObjectEvent(int type = kCreate, std::uint16_t id = 0) : m_type(type), m_id(id) {}
    int getTypeId() override { return m_type; }
    bool execute() override;
    void onDelivered(int& connectionId) override;
    bool write(net::BitStream& s) override
    {
        // The type id goes ahead of the payload. read() starts at the object id, so the type id
        // must already have been taken off the stream when it is called.
        writeTypeId(s);
        const std::uint32_t id = m_id;
        s.writeBits(&id, 16);
        return finish(s);
    }
    bool read(net::BitStream& s) override
    {
        m_id = static_cast<std::uint16_t>(s.readUInt(16));
        return finish(s);
    }

private:
    int m_type;
    std::uint16_t m_id;
};

// create() takes no argument that could tell creation from destruction, so each of the two type
// ids is registered with a factory of its own.
struct CreateFactory final : NetworkEventFactory {
    NetworkEvent* create() const override { return new ObjectEvent(ObjectEvent::kCreate); }
};
struct DestroyFactory final : NetworkEventFactory {
    NetworkEvent* create() const override { return new ObjectEvent(ObjectEvent::kDestroy); }
};

// Member order matters because destruction runs in reverse: end is built on *connection and must
// go before it, and world is built on *nm and must go before that.
struct Client {
    std::unique_ptr<NetworkManager> nm;
    std::unique_ptr<GhostWorld> world;
    std::unique_ptr<Connection> connection;
    std::unique_ptr<nettest::ClientEnd> end;
    nettest::TestPlayer player;
    // Keyed by the server's object id, which the twin is also made with. It lets a repeated create
    // event and a destroy event for an unknown id be recognised and ignored.
    std::map<std::uint16_t, world::IObject*> twins;
    int nextInput = 0;
};

struct ServerSide {
    std::unique_ptr<ServerConnection> connection;
    nettest::TestPlayer player;
    std::vector<std::uint8_t> held; // a packet the window had no room for
    // Counts payload bytes only once the network server has accepted them, so a held packet is
    // added when it finally goes out, not when it is built.
    std::uint64_t bytesSent = 0;
};

// Plays the game server and the ghosting services at once for all ends in one process. Each step
// runs the clients one by one and then the server; object creation travels as an ObjectEvent, and
// only its delivery report releases the object for ghosting to that client.
class Soak final : public INetworkGameServer, public ghosttest::StandInGhostingServices {
public:
    Soak(unsigned seed, int objects) : m_random(seed), m_factory(seed), m_objectTarget(objects) {}

    int run(double seconds);

    // INetworkGameServer
    Connection* getConnection(int playerId) override
    {
        // The argument is looked up as a connection id, not as a player index. An unknown id gives
        // null, which serverStep() treats as a failed read.
        auto it = m_byConnectionId.find(playerId);
        return it == m_byConnectionId.end() ? nullptr : m_servers[it->second].connection.get();
    }
    void onNetworkEntryAdded(RegistrationEntry*) override {}
    void onNetworkEntryScoped(RegistrationEntry*) override {}
    void onNetworkEntryRemoved(RegistrationEntry* entry) override
    {
        // Dereferences every slot's connection, so all of them must exist whenever a server object
        // is destroyed with this class set as the game server. run() takes the game server away
        // before it resets the connections.
        for (ServerSide& s : m_servers) {
            s.connection->getGhostStream()->markForRemoval(entry);
            s.connection->getGhostStream()->removeFromReleaseSet(entry->id);
        }
    }

    // The ghosting services: the players.
    void getPlayers(std::vector<IPlayer*>& out) override { out = m_players; }

    void clientCreate(std::uint16_t id)
    {
        // Runs inside clientStep(), which sets m_current. Outside it the index is -1 and there is
        // no client to act for.
        Client& c = *m_clients[m_current];
        if (c.twins.count(id))
            return;
        // The twin belongs to the client's own world, so its registration must not be reported to
        // this class as if it were a server object. createObject() and destroyObject() set the
        // game server again before they touch the server's world.
        setNetworkGameServer(nullptr);
        world::IObject* twin = c.world->make(math::Vec3(), 1.0f, id);
        c.twins[id] = twin;
        // The player gets its vehicle only when the soldier's twin arrives. m_vehicleIds is filled
        // before the first client step, so the index is valid by then.
        if (id == m_vehicleIds[m_current])
            c.player.vehicle = twin;
    }
    void clientDestroy(std::uint16_t id)
    {
        // Soldiers are not in m_objects, the list simulate() picks its victims from, so the twin
        // freed here is not one that player.vehicle points to.
        Client& c = *m_clients[m_current];
        auto it = c.twins.find(id);
        if (it == c.twins.end())
            return;
        setNetworkGameServer(nullptr);
        c.world->destroy(it->second);
        c.twins.erase(it);
    }
    void released(int connectionId, std::uint16_t id)
    {
        // The object may have ended between queueing the create event and its delivery report. The
        // lookup then finds nothing and there is nothing left to release.
        auto it = m_byConnectionId.find(connectionId);
        world::IObject* o = m_serverNm.findObject(id);
        if (it != m_byConnectionId.end() && o)
            m_servers[it->second].connection->setReleasedForTree(o, true);
    }

private:
    bool connectClients();
    world::IObject* createObject(const math::Vec3& at, bool announce);
    void destroyObject(world::IObject* o);
    bool serverStep(bool quiet);
    bool clientStep(int i, bool quiet);
    void simulate();
    bool checkBounds(std::string& why);
    bool converged(std::string& why, bool final);

    std::mt19937 m_random;
    nettest::ScheduledFactory m_factory;
    int m_objectTarget;
    std::unique_ptr<platform::ManualClock> m_clock;
    NetworkManager m_serverNm;
    std::unique_ptr<GhostWorld> m_serverWorld;
    net::NetServer* m_server = nullptr;
    std::vector<ServerSide> m_servers{static_cast<std::size_t>(kClients)};
    std::vector<std::unique_ptr<Client>> m_clients;
    // Connection id to client index. Every per-client container is reached from a received
    // datagram through this map.
    std::map<int, int> m_byConnectionId;
    std::vector<IPlayer*> m_players;
    std::vector<world::IObject*> m_objects; // the server's moving objects
    std::vector<std::uint16_t> m_vehicleIds;
    std::vector<math::Vec3> m_headings;
    // Index of the client whose end is being stepped, or -1 between client steps.
    int m_current = -1;
    int m_tick = 0;
    std::uint32_t m_now = 0;
    double m_serverSeconds = 0.0;
    int m_serverSteps = 0;
    // Highest working set among the samples checkBounds() takes, not a continuous measurement.
    std::uint64_t m_peakRss = 0;
    // The peak as it stood at busy step 60, used as the baseline for growth. It stays 0 in a
    // shorter run, and the growth check is then skipped.
    std::uint64_t m_warmRss = 0;
};

// Reports success even when the soak ignores the event, so a duplicate create or an unknown
// destroy does not count as a failure of the connection.
bool ObjectEvent::execute()
{
    if (m_type == kCreate)
        g_soak->clientCreate(m_id);
    else
        g_soak->clientDestroy(m_id);
    return true;
}

void ObjectEvent::onDelivered(int& connectionId)
{
    // Only creation needs a follow-up. For a destroyed object, onNetworkEntryRemoved() has already
    // taken the id out of the release sets.
    if (m_type == kCreate)
        g_soak->released(connectionId, m_id);
}

world::IObject* Soak::createObject(const math::Vec3& at, bool announce)
{
    // Client steps leave the game server null when they make or free twins, so it is set anew
    // before each change to the server's world.
    setNetworkGameServer(this);
    world::IObject* o = m_serverWorld->make(at, 1.0f);
    GhostWorld::net(o)->value = m_random();
    const std::uint16_t id = networkableOf(o)->id;
    if (announce)
        for (ServerSide& s : m_servers) {
            // Each connection gets an event of its own. release() gives up this function's
            // reference after queueing, leaving the event to the queue.
            auto* e = new ObjectEvent(ObjectEvent::kCreate, id);
            s.connection->getEventStream()->queueEvent(e);
            e->release();
        }
    return o;
}

void Soak::destroyObject(world::IObject* o)
{
    // The id is read first because the object is gone after destroy(), while the destroy events
    // still need it.
    const std::uint16_t id = networkableOf(o)->id;
    setNetworkGameServer(this);
    m_serverWorld->destroy(o);
    for (ServerSide& s : m_servers) {
        auto* e = new ObjectEvent(ObjectEvent::kDestroy, id);
        s.connection->getEventStream()->queueEvent(e);
        e->release();
    }
}

bool Soak::connectClients()
{
    // Port 0 lets the system pick a free port, which the clients then learn through getPort().
    // Parallel runs therefore do not collide.
    if (m_server->open("127.0.0.1", 0, false) != net::PROk)
        return false;
    for (int i = 0; i < kClients; ++i) {
        auto c = std::make_unique<Client>();
        c->nm = std::make_unique<NetworkManager>();
        c->world = std::make_unique<GhostWorld>(*c->nm);
        c->connection = std::make_unique<Connection>();
        // All ends live in one process and g_networkManager is the server's, so each client's
        // ghost stream is pointed at the client's own manager explicitly.
        c->connection->getGhostStream()->setNetworkManager(c->nm.get());
        c->player.remote = false;
        c->player.index = i;
        c->connection->setPlayer(&c->player);
        c->end = std::make_unique<nettest::ClientEnd>(*c->connection, 1000u + static_cast<unsigned>(i));
        if (!c->end->connect(m_server->getPort())) {
            std::fprintf(stderr, "client %d could not connect\n", i);
            return false;
        }
        m_clients.push_back(std::move(c));
    }
    std::uint8_t message[net::kDatagramBufferBytes];
    std::uint32_t length = 0;
    // Ends early once every client is known. A try that finds no packet sleeps at least 1 ms, so a
    // missing client is given up after about 5 s or more of idle waiting; a try that receives
    // something does not sleep.
    for (int tries = 0; tries < 5000 && static_cast<int>(m_byConnectionId.size()) < kClients; ++tries) {
        int from = 0;
        const net::PRResult r = m_server->receive(from, message, sizeof message, length);
        if (r == net::PRNewConnection) {
            // Matches the server's new id to the client end that holds the same one. An id without
            // a match is not recorded, so the count stays short and the function returns false.
            for (int i = 0; i < kClients; ++i)
                if (m_clients[i]->end->connectionId() == from)
                    m_byConnectionId[from] = i;
        } else if (r == net::PRNoPacket) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return static_cast<int>(m_byConnectionId.size()) == kClients;
}

void Soak::simulate()
{
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    for (world::IObject* o : m_objects) {
        math::Vec3 p = o->getAbsolutePosition();
        // Clamps to the map: from x = 1999 a step of +2.5 ends at 2000, not 2001.5.
        p.x = std::min(kMapSize, std::max(0.0f, p.x + step(m_random)));
        p.z = std::min(kMapSize, std::max(0.0f, p.z + step(m_random)));
        o->setAbsolutePosition(p);
        // One chance in 50 per step, so at 33 ms a step an object's value changes about every 1.65
        // s on average, while its position changes nearly every step.
        if (m_random() % 50 == 0)
            GhostWorld::net(o)->value = m_random();
    }
    // Soldiers walk their heading.
    for (int i = 0; i < kClients; ++i) {
        world::IObject* v = m_servers[i].player.vehicle;
        math::Vec3 p = v->getAbsolutePosition() + m_headings[i];
        // A step that would leave the map is not taken; the heading flips and the soldier stands
        // still for this step. At x = 1999 with heading +2 the target 2001 is outside, so x stays
        // 1999 and the next step leads to 1997.
        if (p.x < 0 || p.x > kMapSize || p.z < 0 || p.z > kMapSize) {
            m_headings[i] = m_headings[i] * -1.0f;
            p = v->getAbsolutePosition();
        }
        v->setAbsolutePosition(p);
    }
    // A few objects vanish and others appear every second.
    if (m_random() % 6 == 0 && !m_objects.empty()) {
        // About five removals a second, one chance in six per step. The object is destroyed before
        // its pointer is erased from the list, since the pointer is needed for both.
        const std::size_t k = m_random() % m_objects.size();
        destroyObject(m_objects[k]);
        m_objects.erase(m_objects.begin() + static_cast<long>(k));
    }
    std::uniform_real_distribution<float> place(0.0f, kMapSize);
    // Draws again after each new object and stops at the first draw that fails, which gives 0.25
    // objects per step on average, or about 7.6 a second. That outpaces the removals, so the count
    // climbs back to the target and stops there.
    while (static_cast<int>(m_objects.size()) < m_objectTarget && m_random() % 5 == 0)
        m_objects.push_back(createObject(math::Vec3(place(m_random), 0, place(m_random)), true));
}

bool Soak::serverStep(bool quiet)
{
    // One server step in fixed order: receive, input, delivery reports, collection and merge,
    // send. quiet leaves out only simulate(); the rest must go on so that outstanding state can
    // still drain. False means the run cannot continue.
    ++m_tick;
    const auto start = std::chrono::steady_clock::now();
    // Receive step.
    std::uint8_t message[net::kDatagramBufferBytes];
    std::uint32_t length = 0;
    // Drains the socket until nothing is left. All clients joined in connectClients(), so every
    // result other than a plain packet, even a new connection, ends the run.
    for (;;) {
        int from = 0;
        const net::PRResult r = m_server->receive(from, message, sizeof message, length);
        if (r == net::PRNoPacket)
            break;
        if (r != net::PROk) {
            std::fprintf(stderr, "server receive: result %d from %d\n", static_cast<int>(r), from);
            return false;
        }
        Connection* c = getConnection(from);
        net::BitStream stream(message, length);
        // Stream lengths are in bits: a datagram of 120 bytes gives 960, which keeps the reader
        // within what was received and out of the rest of the buffer.
        stream.setLength(length * 8);
        stream.setMode(net::BitStream::kModeRead);
        if (!c || !c->readPacket(&stream)) {
            std::fprintf(stderr, "server read failed: %s\n", c ? c->getFailure().c_str() : "no connection");
            return false;
        }
    }
    // The players act on their input.
    for (ServerSide& s : m_servers) {
        PlayerInputHistory& h = s.player.history;
        // Each step plays one input, matching the one a client adds per step. After a burst the
        // backlog is first cut to four: of seven waiting inputs three are discarded and one is
        // played, leaving three.
        while (h.size() > 4)
            h.takeOldest();
        h.takeOldest();
    }
    // Delivery step.
    for (const auto& [id, index] : m_byConnectionId) {
        ServerConnection& c = *m_servers[index].connection;
        c.sendTimer -= kStepMs / 1000.0f;
        c.scopingTimer -= kStepMs / 1000.0f;
        std::uint32_t roundTrip = 0;
        if (m_server->getLastRoundTrip(id, roundTrip))
            c.setLastRoundTrip(static_cast<int>(roundTrip));
        bool delivered = false;
        // All reports are drained before any packet is built, so this step's packets are written
        // with every known delivery and loss taken into account.
        while (m_server->popDelivery(id, delivered))
            if (!c.packetNotify(delivered)) {
                std::fprintf(stderr, "delivery report without a packet\n");
                return false;
            }
    }
    // State collection and merge.
    if (!quiet)
        simulate();
    // Collection runs once for the whole server, then every connection merges the same list of
    // changes. Connections that are not due to send merge too, or they would miss this step's
    // changes.
    m_serverNm.updateStates();
    for (ServerSide& s : m_servers)
        s.connection->getGhostStream()->mergeChangedStates(m_serverNm.getChangedEntries());
    // Send step.
    // The send loop starts one connection further every step, so the cap
    // on scoping passes never starves the same connections.
    int passes = 0;
    std::vector<std::pair<int, int>> order(m_byConnectionId.begin(), m_byConnectionId.end());
    // At tick 65 with 64 connections the offset is 1, so the second connection goes first. The
    // modulo needs a non-empty map, which a successful connectClients() guarantees.
    std::rotate(order.begin(), order.begin() + m_tick % static_cast<int>(order.size()), order.end());
    for (const auto& [id, index] : order) {
        ServerSide& s = m_servers[index];
        ServerConnection& c = *s.connection;
        // A held packet must leave before a newer one is built for the same connection. If it is
        // refused again, the connection is skipped for this step and keeps the packet.
        if (!s.held.empty()) {
            if (m_server->sendMessage(id, s.held.data(), static_cast<std::uint32_t>(s.held.size()), false) != net::PROk)
                continue;
            s.bytesSent += s.held.size();
            s.held.clear();
            c.setSendBlocked(false);
        }
        if (c.sendTimer > 0.0f)
            continue;
        // Adds the period instead of setting it, so lateness carries over and the average rate
        // holds. At 10 packets per second a timer at -0.02 becomes 0.08, not 0.1.
        c.sendTimer += 1.0f / static_cast<float>(c.getPacketsPerSecond());
        if (!c.buildPacket(m_tick, kRadius, passes)) {
            std::fprintf(stderr, "server write failed\n");
            return false;
        }
        net::BitStream& out = c.getPacketStream();
        if (out.getLength() == 0)
            continue;
        // Rounds bits up to whole bytes: 13 bits take 2 bytes.
        const std::uint32_t bytes = (out.getLength() + 7) / 8;
        const net::PRResult r = m_server->sendStream(id, out, false);
        if (r == net::PRSendBufferOverflow) {
            // Copies the bytes out of the connection's stream, so the packet can be sent again as
            // built. The blocked flag stays set until the copy has been accepted.
            s.held.assign(out.getData(), out.getData() + bytes);
            c.setSendBlocked(true);
        } else if (r != net::PROk) {
            std::fprintf(stderr, "server send: result %d\n", static_cast<int>(r));
            return false;
        } else {
            s.bytesSent += bytes;
        }
    }
    // Inside the measured span, so the cost of flushing counts as server time.
    m_server->flushAll();
    m_serverSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++m_serverSteps;
    return true;
}

bool Soak::clientStep(int i, bool quiet)
{
    Client& c = *m_clients[i];
    if (!quiet) {
        // Sequences run from 0 without gaps, in line with the server's history, which run() resets
        // to 0. Quiet steps add no input but still send and receive.
        PackedPlayerInput in;
        in.sequence = c.nextInput++;
        c.connection->getInputStream()->addInput(in);
    }
    // Events received during step() execute at once and use m_current to find their client, so it
    // has to be set around exactly this call.
    m_current = i;
    const bool ok = c.end->step(m_now);
    m_current = -1;
    if (!ok)
        std::fprintf(stderr, "client %d failed: %s\n", i, c.connection->getFailure().c_str());
    return ok;
}

bool Soak::checkBounds(std::string& why)
{
    for (int i = 0; i < kClients; ++i) {
        GhostManager& g = *m_servers[i].connection->getGhostStream();
        // Vanished objects are taken out of every release set, so a release set larger than the
        // server's entry table means ids were left behind.
        if (g.getInFlightCount() > 256 || g.getPacketListCount() > 256 || g.getRemovalsToResend() > 1023 ||
            g.getGhostCount() > GhostManager::kMaxGhosts ||
            g.getReleaseSetSize() > static_cast<int>(m_serverNm.getEntries().size())) {
            why = "ghost bookkeeping of client " + std::to_string(i) + " grew without bound";
            return false;
        }
        if (m_servers[i].connection->getSentPacketCount() > 256) {
            why = "sent-packet records of client " + std::to_string(i) + " grew without bound";
            return false;
        }
    }
    platform::ProcessFigures figures;
    // A failed reading leaves the peak as it was and does not fail the soak.
    if (platform::readProcessFigures(platform::kProcRoot, figures))
        m_peakRss = std::max(m_peakRss, figures.workingSet);
    return true;
}

bool Soak::converged(std::string& why, bool final)
{
    // With final false this is a poll that ends the quiet phase; with final true it is the
    // verdict. Either way why describes the first mismatch found.
    for (int i = 0; i < kClients; ++i) {
        GhostManager& g = *m_servers[i].connection->getGhostStream();
        Client& c = *m_clients[i];
        ServerConnection& sc = *m_servers[i].connection;
        // Views are compared only after packets, events and removals have drained. While something
        // is under way a difference is expected and says nothing.
        if (!m_servers[i].held.empty() || g.getRemovalsToResend() > 0 || g.getInFlightCount() > 0 ||
            sc.getSentPacketCount() > 0 || sc.getEventStream()->getSendQueueSize() > 0 ||
            sc.getEventStream()->getGroupsInFlight() > 0) {
            why = "client " + std::to_string(i) + " still has traffic queued";
            return false;
        }
        int scoped = 0;
        for (const auto& [id, entry] : m_serverNm.getEntries()) {
            GhostManager::Ghost* ghost = g.findGhost(id);
            const bool inScope = ghost && ghost->state == GhostManager::StateInScope && ghost->released;
            scoped += inScope ? 1 : 0;
            // Checks both directions at once: an object in scope and released must be in the
            // client's ghost set, and one that is not must be absent from it.
            if (inScope != c.nm->isInGhostSet(id)) {
                why = "client " + std::to_string(i) + (inScope ? " lacks" : " still shows") + " object " +
                      std::to_string(id);
                return false;
            }
            if (!inScope)
                continue;
            world::IObject* twin = c.nm->findObject(id);
            world::IObject* o = entry->object();
            const math::Vec3 a = o->getAbsolutePosition(), b = twin ? twin->getAbsolutePosition() : math::Vec3();
            // The missing twin is tested first, so the value comparison never runs on a null
            // pointer. Coordinates are compared exactly, without tolerance, because the world is
            // at rest.
            if (!twin || a.x != b.x || a.y != b.y || a.z != b.z || GhostWorld::net(o)->value != GhostWorld::net(twin)->value) {
                why = "client " + std::to_string(i) + " holds another state of object " + std::to_string(id);
                return false;
            }
        }
        // The loop above walks only the server's living entries. This one catches ghosts whose
        // object the server no longer has.
        for (const auto& [id, object] : c.nm->getGhostSet())
            if (!m_serverNm.lookupIdEntry(id)) {
                why = "client " + std::to_string(i) + " still shows vanished object " + std::to_string(id);
                return false;
            }
        // A client with nothing in scope would pass all comparisons trivially. The final check
        // refuses that, so an empty view cannot count as convergence.
        if (final && scoped == 0) {
            const math::Vec3 at = m_servers[i].player.vehicle->getAbsolutePosition();
            why = "client " + std::to_string(i) + " sees nothing (ghosts " + std::to_string(g.getGhostCount()) +
                  ", released " + std::to_string(g.getReleaseSetSize()) + ", at " + std::to_string(at.x) + "/" +
                  std::to_string(at.z) + ")";
            return false;
        }
    }
    return true;
}

int Soak::run(double seconds)
{
    g_soak = this;
    m_clock = std::make_unique<platform::ManualClock>(1'000'000'000);
    auto* settings = new core::SettingsRepository();
    core::g_settingsRepository = settings;
    // The globals are in place before the server and the client ends are made, as those open their
    // sockets through this factory. The teardown clears them only after both are gone.
    net::g_socketFactory = &m_factory;
    g_networkManager = &m_serverNm;
    setGhostingServices(this);
    m_serverWorld = std::make_unique<GhostWorld>(m_serverNm, world::kClassIdSoldierTemplate);
    m_server = new net::NetServer();
    m_server->setNetworkVersion(0x16001900);
    m_server->setMaxConnectionsPerAddress(0); // every client end is on 127.0.0.1
    int result = 0;
    std::string why;
    // Only records the failure. The loops stop on a non-zero result, and control still reaches the
    // teardown, so a failed run cleans up as well.
    auto fail = [&](const std::string& text) {
        std::fprintf(stderr, "ghost soak FAILED: %s\n", text.c_str());
        result = 1;
    };
    if (!connectClients()) {
        fail("the clients could not connect");
    } else {
        // Every client's player and its soldier; the world's objects.
        std::uniform_real_distribution<float> place(0.0f, kMapSize);
        for (int i = 0; i < kClients; ++i) {
            ServerSide& s = m_servers[i];
            // Made only now because the connection ids are known after the clients have joined.
            // All connections must exist before the first createObject(), which queues an event on
            // every one.
            s.connection = std::make_unique<ServerConnection>();
            s.connection->setConnectionId(m_clients[i]->end->connectionId());
            s.player.index = i;
            s.player.team = 1 + i % 2;
            s.player.fieldOfView = 1.2f;
            s.player.history.reset(0);
            s.connection->setPlayer(&s.player);
            s.connection->state = 4;
            m_players.push_back(&s.player);
        }
        m_byConnectionId.clear();
        for (int i = 0; i < kClients; ++i)
            m_byConnectionId[m_clients[i]->end->connectionId()] = i;
        for (int i = 0; i < kClients; ++i) {
            world::IObject* soldier = createObject(math::Vec3(place(m_random), 0, place(m_random)), true);
            m_servers[i].player.vehicle = soldier;
            m_vehicleIds.push_back(networkableOf(soldier)->id);
            // Client 0 walks (-2, 0, -1) per step. Client 7 gets 7 % 5 - 2 = 0 and 7 % 3 - 1 = 0,
            // so it stands still and covers the case of an unmoving view.
            m_headings.emplace_back(static_cast<float>(i % 5) - 2.0f, 0.0f, static_cast<float>(i % 3) - 1.0f);
        }
        // Points at the soldier's own transformation instead of a copy, so the view follows every
        // move. It stays valid because soldiers live until the server's world goes.
        for (int i = 0; i < kClients; ++i)
            m_servers[i].player.camera = &m_servers[i].player.vehicle->getAbsoluteTransformation();
        while (static_cast<int>(m_objects.size()) < m_objectTarget)
            m_objects.push_back(createObject(math::Vec3(place(m_random), 0, place(m_random)), true));

        // Lossy settings are applied after connecting and setting up, so joining does not run
        // under them. Each socket gets its own seed from m_random.
        m_factory.serverSocket->schedule(90.0f, 0.1, 0.1, static_cast<std::int32_t>(m_random()));
        for (int i = 0; i < kClients; ++i)
            m_clients[i]->end->socket().schedule(90.0f, 0.1, 0.1, static_cast<std::int32_t>(m_random()));

        const auto begin = std::chrono::steady_clock::now();
        const auto end = begin + std::chrono::duration<double>(seconds);
        int steps = 0;
        platform::CpuTimes cpuBefore, cpuAfter;
        platform::readProcessCpuTimes(cpuBefore);
        // The length is real time while each step advances 33 ms of simulated time. At 10 ms per
        // step, 3 s give 300 steps or 9.9 s simulated, so the step count depends on the machine
        // even with a fixed seed.
        while (result == 0 && std::chrono::steady_clock::now() < end) {
            m_now += kStepMs;
            // The clock ticks in nanoseconds: 33 ms become 33,000,000 ticks.
            m_clock->advanceTicks(static_cast<std::int64_t>(kStepMs) * 1'000'000);
            for (int i = 0; i < kClients && result == 0; ++i)
                if (!clientStep(i, false))
                    fail("a client end failed");
            if (result == 0 && !serverStep(false))
                fail("the server end failed");
            if (++steps % 30 == 0 && !checkBounds(why))
                fail(why);
            // Must follow the bounds check, which has just sampled memory at step 60; the baseline
            // then covers the samples of steps 30 and 60.
            if (steps == 60)
                m_warmRss = m_peakRss;
        }
        platform::readProcessCpuTimes(cpuAfter);
        // Steps and bytes are taken before the quiet phase, so the printed rate describes only the
        // busy traffic.
        const int busySteps = steps;
        std::uint64_t bytes = 0;
        for (const ServerSide& s : m_servers)
            bytes += s.bytesSent;
        const double simulated = busySteps * kStepMs / 1000.0;

        // Clean traffic, a world at rest: the views must converge.
        m_factory.serverSocket->schedule(100.0f, 0.0, 0.0, 1);
        for (int i = 0; i < kClients; ++i)
            m_clients[i]->end->socket().schedule(100.0f, 0.0, 0.0, 1);
        bool done = false;
        int quietSteps = 0;
        // At most 900 steps, 29.7 s of simulated time, after which the final check reports what
        // still differs.
        for (; result == 0 && quietSteps < 900 && !done; ++quietSteps) {
            m_now += kStepMs;
            m_clock->advanceTicks(static_cast<std::int64_t>(kStepMs) * 1'000'000);
            for (int i = 0; i < kClients && result == 0; ++i)
                if (!clientStep(i, true))
                    fail("a client end failed");
            if (result == 0 && !serverStep(true))
                fail("the server end failed");
            // The first comparison comes at step 45, the first multiple of 15 above 30. That gives
            // pending traffic time to drain and avoids walking every entry for every client on
            // each step.
            if (quietSteps > 30 && quietSteps % 15 == 0)
                done = converged(why, false);
        }
        if (result == 0 && !converged(why, true))
            fail("views did not converge: " + why);
        if (result == 0 && m_warmRss > 0 && m_peakRss > m_warmRss + 256ull * 1024 * 1024)
            fail("memory grew from " + std::to_string(m_warmRss >> 20) + " MB to " + std::to_string(m_peakRss >> 20) +
                 " MB");
        std::printf("ghost soak: %d clients, %zu objects, %d busy steps (%.1f s simulated), %d quiet steps\n",
                    kClients, m_objects.size(), busySteps, simulated, quietSteps);
        // 6,400,000 bytes in 10 simulated seconds over 64 clients print as 10000. A run without
        // busy steps prints 0 instead of dividing by zero.
        std::printf("bytes per client per second: %.0f\n", simulated > 0 ? bytes / simulated / kClients : 0.0);
        std::printf("server time per step (receive, delivery, collection, send): %.3f ms of 33.3 ms\n",
                    m_serverSteps ? 1000.0 * m_serverSeconds / m_serverSteps : 0.0);
        // Dividing by 1e7 turns CPU times counted in units of 100 ns into seconds.
        std::printf("process CPU during the busy phase: %.2f s; peak resident memory %llu MB\n",
                    static_cast<double>((cpuAfter.user + cpuAfter.kernel) - (cpuBefore.user + cpuBefore.kernel)) / 1e7,
                    static_cast<unsigned long long>(m_peakRss >> 20));
        if (result == 0)
            std::printf("ghost soak passed: every view converged\n");
    }
    // Clients go first (their worlds free their twins), then the server.
    setNetworkGameServer(nullptr);
    // The game server is already null here. Otherwise freeing the remaining objects would call
    // onNetworkEntryRemoved(), which uses the connections reset just below.
    m_clients.clear();
    for (ServerSide& s : m_servers)
        s.connection.reset();
    m_server->close();
    m_server->release();
    // The list holds plain pointers into the server's world, so it is emptied before the world
    // that owns the objects is freed.
    m_objects.clear();
    m_serverWorld.reset();
    setGhostingServices(nullptr);
    g_networkManager = nullptr;
    net::g_socketFactory = nullptr;
    core::g_settingsRepository = nullptr;
    settings->release();
    m_clock.reset();
    g_soak = nullptr;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 3.0;
    unsigned seed = 1;
    int objects = 600;
    // Arguments are read as pairs of flag and value, hence the step of two and the bound that
    // keeps argv[i + 1] inside the array.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--seconds")
            seconds = std::atof(argv[i + 1]);
        else if (flag == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (flag == "--objects")
            objects = std::atoi(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: ghost_soak [--seconds S] [--seed N] [--objects N]\n");
            // Exit code 2 marks wrong usage, apart from 1 for a failed soak and 0 for a passed
            // one.
            return 2;
        }
    }
    nettest::registerTestEvents();
    // Static because the registry is handed their addresses, which must stay valid for as long as
    // events can be created. Registration comes before run(), where the first events are
    // exchanged.
    static const CreateFactory create;
    static const DestroyFactory destroy;
    NetworkEventRegistry::instance().registerEvent(ObjectEvent::kCreate, "SoakCreateObject", &create);
    NetworkEventRegistry::instance().registerEvent(ObjectEvent::kDestroy, "SoakDestroyObject", &destroy);
    Soak soak(seed, objects);
    return soak.run(seconds);
}
