/*
 * Maps event type ids to factories and names, and fills the table with the program's own events.
 * Receiving code finds a factory by id, while writing code takes the width of the id from the
 * highest one registered. All kinds should therefore be registered before events are exchanged, on
 * both ends alike. The names of engine events go to the event manager instead, once there is one.
 */
#include "Game/Common/NetworkEventRegistry.h"

#include "Core/EventManager.h"
#include "Game/Common/DataBlockEvent.h"
#include "Game/Common/StringBlockEvent.h"
#include "IO/Network/BitStream.h"

namespace game {

NetworkEventRegistry& NetworkEventRegistry::instance()
{
    static NetworkEventRegistry registry;
    return registry;
}

// Only the pointer to the factory is stored, so the factory must outlive the registry's use.
bool NetworkEventRegistry::registerEvent(unsigned id, const std::string& name, const NetworkEventFactory* factory)
{
    const int key = static_cast<int>(id);
    // emplace leaves an existing entry alone, so a second registration of an id changes nothing
    // and still returns true.
    m_factories.emplace(key, factory);
    m_names.emplace(key, name);
    // Raising this can widen the type id of every event written afterwards, not just the new one.
    if (id > m_highestId)
        m_highestId = id;
    return true;
}

const NetworkEventFactory* NetworkEventRegistry::findFactory(int id) const
{
    const auto it = m_factories.find(id);
    // Null stands for an unknown id, so callers must check before creating an event.
    return it == m_factories.end() ? nullptr : it->second;
}

std::string NetworkEventRegistry::findName(int id) const
{
    const auto it = m_names.find(id);
    return it == m_names.end() ? std::string("Unknown event") : it->second;
}

int NetworkEventRegistry::getTypeIdBits() const
{
    return net::bitsForValue(m_highestId);
}

namespace {

struct EngineEventName {
    int channel;
    int id;
    const char* name;
};

// Ids count per channel, so only channel and id together name an event: id 1 appears under both 6
// and 1.
const EngineEventName kEngineEventNames[] = {
    {6, 1, "ECNetworkNEDataBlockReady"},
    {6, 2, "ECNetworkNELoadComplete"},
    {6, 3, "ECNetworkNEStartSimulation"},
    {6, 4, "ECNetworkNEDatabaseComplete"},
    {6, 5, "ECNetworkNEReset"},
    {6, 6, "ECNetworkNESelectSpawnGroup"},
    {6, 7, "ECNetworkNESelectTeam"},
    {6, 8, "ECNetworkNESelectKit"},
    {6, 9, "ECNetworkNEPlayerSpawned"},
    {6, 10, "ECNetworkNEPlayerDead"},
    {6, 11, "ECNetworkNEStringReceived"},
    {6, 12, "ECNetworkNESuicide"},
    {6, 13, "ECNetworkNERadioMessageReceived"},
    {6, 14, "ECNetworkNETraceComplete"},
    {6, 15, "ECNetworkNETraceFailed"},
    {6, 16, "ECNetworkNETraceResourceConnect"},
    {6, 17, "ECNetworkNENetworkableDestroyed"},
    {6, 18, "ECNetworkNERemoteConsoleCommand"},
    {6, 19, "ECNetworkNERemoteConsoleFeedback"},
    {6, 20, "ECNetworkNEEndOfRoundGuard"},
    {1, 1, "ECGameGNDestroyObject"},
    {1, 2, "ECGameGNDestroyPlayer"},
    {1, 3, "ECGameGNCreateObject"},
    {1, 4, "ECGameGNCreatePlayer"},
    {1, 5, "ECGameGNImmediateCreatePlayer"},
    {1, 6, "ECGameGNPlayerSpawned"},
    {1, 7, "ECGameGNSelectSpawnGroup"},
    {1, 8, "ECGameGNPlayerDead"},
    {1, 9, "ECGameGNEnterVehicle"},
    {1, 10, "ECGameGNFreeCameraFire"},
    {1, 11, "ECGameGNExitVehicle"},
};

// Two flags, because the event manager may not exist yet when the network events are registered.
bool g_networkEventsRegistered = false;
bool g_engineNamesRegistered = false;

} // namespace

void registerNetworkEvents()
{
    if (!g_networkEventsRegistered) {
        g_networkEventsRegistered = true;
        // Static, since the registry keeps their addresses beyond this call.
        static const NetworkEventFactoryOf<DataBlockEvent> dataBlockFactory;
        static const NetworkEventFactoryOf<StringBlockEvent> stringBlockFactory;
        NetworkEventRegistry& registry = NetworkEventRegistry::instance();
        registry.registerEvent(DataBlockEvent::kTypeId, "DataBlockEvent", &dataBlockFactory);
        registry.registerEvent(StringBlockEvent::kTypeId, "StringBlockEvent", &stringBlockFactory);
        registerRoundAndRequestEvents();
    }
    // Without an event manager the flag stays false, so a later call can still register the names.
    if (!g_engineNamesRegistered && core::g_eventManager) {
        g_engineNamesRegistered = true;
        for (const EngineEventName& e : kEngineEventNames)
            core::g_eventManager->registerEvent(e.channel, e.id, e.name);
    }
}

} // namespace game
