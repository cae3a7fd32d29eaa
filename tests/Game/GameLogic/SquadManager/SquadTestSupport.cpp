/*
 * Builds the small world in which a real squad manager runs and turns what it sends into plain
 * records. Events pass through the recording server and script calls through the recording host,
 * while local events come back to handleEvent, which either feeds the commander offer to the squad
 * manager or notes the text. The tests then filter those records by id and receiver. The
 * constructor publishes everything through globals before it makes the squad manager, and the
 * destructor takes it down again.
 */
#include "SquadTestSupport.h"

#include "Core/ClassManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ISquadManager.h"
#include "Scene/Object/IPlayerManager.h"

#include <cstring>
#include <sstream>

namespace squadtest {

void RecordingServer::record(int to, game::NetworkEvent* event)
{
    Sent s;
    s.to = to;
    s.typeId = event->getTypeId();
    // Other events keep the notice id -1, which is how events() tells them from notices.
    if (auto* notice = dynamic_cast<game::PostRemoteEvent*>(event)) {
        s.notice = notice->getEngineEventId();
        const std::uint8_t* p = notice->getPayload();
        // Payload bytes are joined lowest first, whatever the machine's byte order. Leftover bytes
        // are skipped: a length of 6 gives one word.
        for (int i = 0; i + 4 <= notice->getLength(); i += 4) {
            std::int32_t w = 0;
            for (int b = 0; b < 4; ++b)
                w |= static_cast<std::int32_t>(static_cast<std::uint32_t>(p[i + b]) << (8 * b));
            s.words.push_back(w);
        }
        // Each 12-byte payload is also read as a word and a double, so barValue means something
        // only for bar notices.
        if (notice->getLength() == 12) {
            std::uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits |= static_cast<std::uint64_t>(p[4 + b]) << (8 * b);
            std::memcpy(&s.barValue, &bits, sizeof bits);
        }
    }
    sent.push_back(s);
}

std::vector<Sent> RecordingServer::notices(int id) const
{
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.notice == id)
            out.push_back(s);
    return out;
}

std::vector<Sent> RecordingServer::events(int typeId) const
{
    std::vector<Sent> out;
    for (const Sent& s : sent)
        if (s.typeId == typeId && s.notice < 0)
            out.push_back(s);
    return out;
}

void RecordingScripts::dispatchEvent(int id, const game::ScriptArguments& args)
{
    std::ostringstream out;
    out << id;
    for (int a : game::scriptArgumentInts(args))
        out << ' ' << a;
    // Event 9 with 3, 2 and 0 becomes "9 3 2 0".
    events.push_back(out.str());
}

SquadWorld::SquadWorld(bool ranked)
{
    m_classes = new core::ClassManager();
    core::g_classManager = m_classes;
    m_savedEvents = core::g_eventManager;
    m_events = new core::EventManager();
    core::g_eventManager = m_events;
    game::registerNetworkEvents();
    m_events->registerEventHandler(core::kEventCategoryGameLogic, this, 0);
    m_events->registerEventHandler(2, this, 0);
    // The registry reads this member as a void**, so it must hold the exact IRefCounted base
    // pointer and stay in place until "Game" is unregistered.
    m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
    core::SingletonInfo info;
    info.name = "Game";
    info.pptr = reinterpret_cast<void**>(&m_gamePointer);
    info.interfaceId = game::kIdGameServer;
    info.flags = core::SRFExternal;
    m_classes->registerSingleton(info);
    world::g_playerManager = &players;
    game::g_pythonHost = &scripts;
    settings.internet = ranked;
    settings.ranked = ranked;
    game::g_serverSettings = &settings;
    // Made last, when the managers, players, scripts and settings are all in place.
    m_squads = new game::SquadManager();
    game::g_squadManager = m_squads;
}

SquadWorld::~SquadWorld()
{
    game::g_squadManager = nullptr;
    // Released while the other globals are still set, in the reverse order of the constructor.
    m_squads->release();
    game::g_serverSettings = nullptr;
    game::g_pythonHost = nullptr;
    world::g_playerManager = nullptr;
    m_classes->unregisterSingleton("Game");
    m_events->unregisterEventHandler(core::kEventCategoryGameLogic, this);
    m_events->unregisterEventHandler(2, this);
    core::g_eventManager = m_savedEvents;
    m_events->release();
    m_classes->release();
    core::g_classManager = nullptr;
}

SquadPlayer& SquadWorld::add(int index, int team)
{
    owned.push_back(std::make_unique<SquadPlayer>(index, team));
    // The list holds plain pointers. They stay valid as owned grows, since each player has his own
    // allocation.
    players.players.push_back(owned.back().get());
    return *owned.back();
}

void SquadWorld::advance(float seconds)
{
    m_events->update(seconds);
}

void SquadWorld::handleEvent(int category, int eventId, core::Event*, void* data)
{
    if (category == core::kEventCategoryGameLogic && eventId == 7 && data && game::g_squadManager) {
        // The event's data is read as an int and passed on as the offer's argument.
        game::g_squadManager->offerCommandToBestApplicant(*static_cast<const int*>(data));
        return;
    }
    if (category == 2) {
        std::ostringstream out;
        out << eventId;
        if (data)
            out << ' ' << *static_cast<const std::int32_t*>(data);
        localNotices.push_back(out.str());
    }
}

std::vector<std::int32_t> SquadWorld::noticesTo(int player, int id) const
{
    std::vector<std::int32_t> out;
    // A send to -1 went to every client and so counts for each player. A notice without payload
    // shows as -1.
    for (const Sent& s : server.sent)
        if (s.notice == id && (s.to == player || s.to == -1))
            out.push_back(s.words.empty() ? -1 : s.words.front());
    return out;
}

} // namespace squadtest
