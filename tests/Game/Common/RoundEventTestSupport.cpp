#include "RoundEventTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "NetworkTestSupport.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "IO/Network/BitStream.h"

#include <cstring>

namespace eventtest {

namespace {

// Lives outside EventWorld because the log callback is a plain function; the constructor empties
// it for each world.
std::vector<std::string> g_eventTestLog;

void collectEventTestLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                         const std::string&, void*)
{
    g_eventTestLog.push_back(text);
}

} // namespace

// Valid are kits 0 to 6, t 1 or 2 and words 0 to 3. The result -1 does not prove a bad index,
// since a stored level can be -1 too.
int Player::getUnlockLevel(int kit, int t, int word)
{
    if (kit < 0 || kit > 6 || t < 1 || t > 2 || word < 0 || word > 3)
        return -1;
    return unlockLevels[kit][t][word];
}

void Player::setUnlockLevel(int kit, int t, int word, int level)
{
    if (kit < 0 || kit > 6 || t < 1 || t > 2 || word < 0 || word > 3)
        return;
    unlockLevels[kit][t][word] = level;
}

// The players are allocated one by one, so the returned reference and the raw pointers stay valid
// while the vectors grow.
Player& PlayerManager::add(int index, int team)
{
    owned.push_back(std::make_unique<Player>(index, team));
    players.push_back(owned.back().get());
    return *owned.back();
}

// The body runs before the members are destroyed, so the connections go while the network players
// they point to still exist.
Connections::~Connections()
{
    for (auto& entry : m_connections)
        delete entry.second;
}

// Creates a connection on first request and keeps it. The player is looked up only then, so a
// player added later does not reach a connection that already exists. Ids outside 0 to 254 give
// null.
game::Connection* Connections::getConnection(int playerId)
{
    if (playerId < 0 || playerId > 254)
        return nullptr;
    auto it = m_connections.find(playerId);
    if (it != m_connections.end())
        return it->second;
    auto* connection = new game::Connection();
    connection->setConnectionId(playerId);
    if (m_players.getPlayer(playerId)) {
        auto player = std::make_unique<nettest::TestPlayer>();
        player->index = playerId;
        connection->setPlayer(player.get());
        m_networkPlayers.push_back(std::move(player));
    }
    m_connections[playerId] = connection;
    return connection;
}

GameServer::~GameServer()
{
    clear();
}

world::IObject* GameServer::findObject(int networkId)
{
    const auto it = objects.find(networkId);
    return it == objects.end() ? nullptr : it->second;
}

// Takes a reference of its own, so a test can look into the event after the sender released it;
// clear() gives it back.
void GameServer::record(const char* how, int player, game::NetworkEvent* event)
{
    event->addRef();
    sent.push_back({how, player, event->getTypeId(), event});
}

void GameServer::clear()
{
    for (SentEvent& s : sent)
        s.event->release();
    sent.clear();
    calls.clear();
}

// Copies the words during the call, as many as wordsToCopy names for the category. The test must
// not ask for more than the data holds.
void NoticeCatcher::handleEvent(int category, int eventId, core::Event*, void* data)
{
    Notice n{category, eventId, data, {}};
    if (data && category >= 0 && category < core::kEventCategoryCount)
        for (int i = 0; i < wordsToCopy[category]; ++i) {
            std::int32_t w = 0;
            std::memcpy(&w, static_cast<const std::uint8_t*>(data) + 4 * i, 4);
            n.words.push_back(w);
        }
    notices.push_back(std::move(n));
}

EventWorld::EventWorld()
{
    game::registerNetworkEvents();
    g_eventTestLog.clear();
    // Flushed before the collector is installed, so repeats held back from earlier do not land in
    // this world's log.
    core::flushRepeatedDebugMessages();
    core::setDebugCallback(core::DLLog, &collectEventTestLog, nullptr);
    m_savedEvents = core::g_eventManager;
    events = new core::EventManager();
    core::g_eventManager = events;
    for (int c : {0, 2, 3, 6, 9})
        events->registerEventHandler(c, &notices, 0);
    m_savedClasses = core::g_classManager;
    m_classes = new core::ClassManager();
    core::g_classManager = m_classes;
    world::g_playerManager = &players;
    game::g_gameLogic = &logic;
    game::setNetworkGameServer(&connections);
}

EventWorld::~EventWorld()
{
    // Must come first, because it unregisters from m_classes, which is released further down.
    withdrawServer();
    game::setNetworkGameServer(nullptr);
    game::g_gameLogic = nullptr;
    world::g_playerManager = nullptr;
    core::g_classManager = m_savedClasses;
    m_classes->release();
    for (int c : {0, 2, 3, 6, 9})
        events->unregisterEventHandler(c, &notices);
    // The global gets its former value back before the manager it pointed to is released.
    core::g_eventManager = m_savedEvents;
    events->release();
    core::flushRepeatedDebugMessages();
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
}

void EventWorld::publishServer()
{
    if (m_published)
        return;
    m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
    core::SingletonInfo info;
    info.name = "Game";
    // The registry receives the address of the member, not its value, so the entry has to be
    // withdrawn before this world goes.
    info.pptr = &m_gamePointer;
    info.interfaceId = game::kIdGameServer;
    info.flags = core::SRFExternal;
    m_classes->registerSingleton(info);
    m_published = true;
}

void EventWorld::withdrawServer()
{
    if (!m_published)
        return;
    m_classes->unregisterSingleton("Game");
    m_gamePointer = nullptr;
    m_published = false;
}

const std::vector<std::string>& EventWorld::logLines() const
{
    // Repeated messages are held back until flushed; without this a count of lines could come out
    // short.
    core::flushRepeatedDebugMessages();
    return g_eventTestLog;
}

RoundTrip::~RoundTrip()
{
    if (received)
        received->release();
}

// Uses up the caller's reference. The result is never null, but its received event is null when
// the packet could not be read, and a failed write shows as 0 field bits.
std::unique_ptr<RoundTrip> roundTrip(game::NetworkEvent* event)
{
    auto result = std::make_unique<RoundTrip>();
    const int bits = fieldBits(event);
    result->fieldBits = bits < 0 ? 0 : static_cast<std::uint32_t>(bits);
    auto* sender = new game::EventStreamManager();
    auto* receiver = new game::EventStreamManager();
    sender->setStreamId(1);
    receiver->setStreamId(1);
    sender->queueEvent(event);
    event->release();
    net::BitStream out(4096);
    game::SentPacketRecord record;
    sender->writePacket(&out, &record, 0);
    // The byte count is rounded up, for example 213 bits to 27 bytes; setting the exact length
    // next keeps the padding from being read as data.
    net::BitStream in(out.getData(), (out.getLength() + 7) / 8);
    in.setLength(out.getLength());
    in.setMode(net::BitStream::kModeRead);
    if (receiver->readPacket(&in))
        result->received = receiver->popReceivedEvent();
    // Delivery is reported while the sender still exists, so it can finish with the event noted in
    // the record.
    sender->packetDelivered(&record, true);
    sender->release();
    receiver->release();
    return result;
}

// The written event starts with its type id, which is subtracted so that tests count only the
// event's own fields.
int fieldBits(game::NetworkEvent* event)
{
    net::BitStream s(4096);
    if (!event->write(s))
        return -1;
    return static_cast<int>(s.getLength()) - game::NetworkEventRegistry::instance().getTypeIdBits();
}

// Each field needs a width at the same index. No type id is written, since the caller's typeId
// picks the factory. The caller must release the returned event; an unknown type or a failed read
// gives null.
game::NetworkEvent* readFields(int typeId, const std::vector<std::uint32_t>& fields, const std::vector<int>& widths)
{
    net::BitStream s(4096);
    for (std::size_t i = 0; i < fields.size(); ++i)
        game::writeField(s, fields[i], static_cast<std::uint32_t>(widths[i]));
    const std::uint32_t length = s.getLength();
    s.setLength(length);
    s.setMode(net::BitStream::kModeRead);
    s.seekToMark(net::BitStream::Mark{0, net::BitStream::kModeRead});
    const game::NetworkEventFactory* factory = game::NetworkEventRegistry::instance().findFactory(typeId);
    if (!factory)
        return nullptr;
    game::NetworkEvent* e = factory->create();
    if (!e->read(s)) {
        e->release();
        return nullptr;
    }
    return e;
}

} // namespace eventtest
