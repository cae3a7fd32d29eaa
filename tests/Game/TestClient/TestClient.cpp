/*
 * Runs network game clients inside one process and writes what each of them sees and sends as text
 * lines that a test can count or listen to. The group takes the place of the process's network
 * game server, steps its clients in turn and hands events raised during a step to the client being
 * stepped. That client puts its own managers, where it has them, in the process-wide pointers
 * while its stream is read, then restores them. After each read it places its object copies and
 * prints what changed. With automatic join on, received blocks and posts trigger the client's next
 * messages.
 */
#include "TestClient.h"

#include "ClientCopies.h"
#include "ClientWorldGame.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnGroup.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SquadManager/ClientSquadManager.h"

#include "LoopbackSupport.h"
#include "NeutralNetworkPlayer.h"

#include "Game/Common/BlockText.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/InputStreamManager.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/StringBlockStream.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RadioRadarEvents.h"
#include "IO/Network/PRResult.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ScoreStateNetworkable.h"
#include "Game/GameLogic/TitanManager.h"
#include "IO/File/ArchiveChecksum.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Game/Objects/Game/DestroyableWindowsBundle.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Game/Objects/Networkables/EngineNetworkable.h"
#include "Game/Objects/Networkables/SimpleObjectNetworkable.h"
#include "Game/Objects/Networkables/SoldierNetworkable.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testclient {

// The client's own player as its input stream sees it: local, with no
// camera, vehicle or control state of its own.
class TestClient::InputPlayer final : public gametest::NeutralNetworkPlayer {
public:
    // The index is held by reference to the client's own field, so the stream sees a player
    // assigned or removed later without this object being made again.
    explicit InputPlayer(int& index) : m_index(index) {}
    int getIndex() override { return m_index; }

private:
    int& m_index;
};

// The client's own player as its ghost stream sees it: the player's part
// of each control-object update is read up to the zoom level of the first
// weapon position (what comes before it has fixed widths; what follows
// needs the weapons' own magazine figures, which this client does not
// keep), and the rest is passed over.
class TestClient::ControlPlayer final : public gametest::NeutralNetworkPlayer {
public:
    // As with the input player, the index is a reference: it follows the client's local player
    // through creation and removal.
    ControlPlayer(int& index, TestClient& client) : m_index(index), m_client(client) {}
    int getIndex() override { return m_index; }
    bool readControlState(net::BitStream& s, world::IObject*) override
    {
        // Read and thrown away: the 13 bits matter only because the stream position has to move
        // past them before the markers.
        s.readUInt(5 + 8); // the pulse and event flags, the status bits
        if (s.readBool())  // a direction marker
            s.readUInt(8);
        // Each optional marker is one presence bit, followed by 8 bits only when that bit is set.
        // Reading the value unconditionally would shift all that follows.
        if (s.readBool()) // a range marker
            s.readUInt(8);
        const bool present = s.readBool();
        // Two bits give a level from 0 to 3. With the presence bit clear nothing is read and -1 is
        // reported, which no real level can equal.
        const int zoom = present ? static_cast<int>(s.readUInt(2)) : -1;
        // Checked once after all the reads, before the zoom value is used. An update too short for
        // these fields reports no zoom, and the error is cleared so that it does not stay on the
        // stream; the state still counts as read.
        if (s.hasError()) {
            s.clearError();
            return true;
        }
        m_client.reportControlZoom(zoom);
        return true;
    }

private:
    int& m_index;
    TestClient& m_client;
};

// Control updates repeat the same level many times, so a line is printed only when the level
// differs from the last one printed. A change from 2 to absent prints "zoom -1".
void TestClient::reportControlZoom(int level)
{
    if (level == m_reportedZoom)
        return;
    m_reportedZoom = level;
    line("zoom " + std::to_string(level));
}

// One set of event makers serves the whole process. It is returned by reference so that a caller
// can fill in a maker; where a maker is left empty, the senders build the event themselves.
ClientEventMakers& clientEventMakers()
{
    static ClientEventMakers makers;
    return makers;
}

// Reads three length-limited texts, a 32-bit number, one bit and another 32-bit number, in that
// order. The fields go into a local record that is moved into this one at the very end, so a null,
// empty or truncated block leaves the old contents as they were.
bool LevelRecord::read(const std::uint8_t* data, int length)
{
    if (!data || length <= 0)
        return false;
    net::BitStream s(nullptr, 0);
    s.setReadBuffer(data, static_cast<std::uint32_t>(length));
    s.setMode(net::BitStream::kModeRead);
    LevelRecord r;
    if (!game::readBlockText(s, r.gameMode, 32) || !game::readBlockText(s, r.levelDirectory, 256) ||
        !game::readBlockText(s, r.mapName, 64))
        return false;
    r.mapSize = s.readSignedInt(32);
    r.flag = s.readBool();
    r.contentKey = s.readSignedInt(32);
    // The number and bit reads return values, not success, so a block that ran out inside them is
    // noticed here, before anything is taken over.
    if (s.hasError())
        return false;
    *this = std::move(r);
    return true;
}

// --- TestClient ----------------------------------------------------------------

TestClient::TestClient(ClientGroup& group, ClientOptions options)
    : m_group(group), m_options(std::move(options)), m_end(std::make_unique<nettest::ClientEnd>(*this))
{
    // These settings have to be on the connection end before connect is called on it.
    m_end->networkVersion = m_options.networkVersion;
    m_end->password = m_options.password;
    m_end->localAddress = m_options.localAddress;
    m_end->antiCheat = m_options.antiCheat;
    getGhostStream()->setEntryObserver(this);
    // The control player gets the local player field itself, not its present value, and has to
    // live as long as the ghost stream holds the plain pointer set below. The destructor clears
    // that pointer first.
    m_controlPlayer = std::make_unique<ControlPlayer>(m_localPlayer, *this);
    getGhostStream()->setPlayer(m_controlPlayer.get());
    // Loading a level only makes sense with copies to put its objects in, so this option switches
    // the other on. It must happen before the copies are made just below.
    if (m_options.loadLevel)
        m_options.keepCopies = true;
    if (m_options.keepCopies) {
        m_copies = std::make_unique<ClientCopies>();
        // From here the ghost stream looks up network ids among this client's copies, which keeps
        // them apart from the objects an in-process server holds under the same ids.
        getGhostStream()->setNetworkManager(&m_copies->network());
    }
    // Reference counted and held as a plain pointer: the destructor gives it up with release, not
    // delete.
    m_logic = new game::ClientGameLogic();
    // Several clients share the process's event manager: the group routes
    // each client's posts to that client, and so to its game logic.
    if (core::g_eventManager) {
        for (int category : {core::kEventCategoryCore, core::kEventCategoryGame, core::kEventCategoryGameLogic})
            core::g_eventManager->unregisterEventHandler(category, m_logic);
    }
    m_logic->setServerConnection(this);
    if (m_options.loadLevel) {
        // As a game client starts its game logic: the templates its levels
        // make are marked, so each level's go with it and the next level's
        // are numbered as the server numbers them.
        m_logic->init();
        m_worldGame = std::make_unique<ClientWorldGame>(*m_logic);
        // Made only for clients that load levels. Elsewhere the code tests this pointer to tell
        // whether the client keeps spawn groups of its own.
        m_spawns = new game::SpawnManager();
    }
}

// The client's spawn manager and the copies' network manager are the
// process's for the scope: the server's group events make the client's
// groups, whose states the ghost stream then reads. A client whose events
// act on its copies has the copies' network manager alone.
class TestClient::SpawnScope {
public:
    // Both global pointers are remembered before either is replaced, whether or not the scope
    // turns out to be active. Inactive scopes change nothing, so the destructor restores only for
    // active ones.
    explicit SpawnScope(TestClient& client)
        : m_active(client.m_copies && (client.m_spawns || client.m_options.eventsOnCopies)),
          m_spawns(game::g_spawnManager), m_network(game::g_networkManager)
    {
        if (!m_active)
            return;
        // A client that acts on its copies without a loaded level has no spawn manager, so the
        // process's one stays in place and just the network manager is swapped.
        if (client.m_spawns)
            game::g_spawnManager = client.m_spawns;
        game::g_networkManager = &client.m_copies->network();
    }
    ~SpawnScope()
    {
        if (!m_active)
            return;
        game::g_spawnManager = m_spawns;
        game::g_networkManager = m_network;
    }

private:
    bool m_active;
    game::ISpawnManager* m_spawns;
    game::NetworkManager* m_network;
};

// Prints a group when it is first seen and again when its team changes. A group that is taken from
// team 1 to team 2 gives two lines, and steps in between give none.
void TestClient::reportSpawnGroups()
{
    if (!m_spawns)
        return;
    for (const auto& [id, group] : m_spawns->getGroups()) {
        const int team = group->getTeam();
        const auto known = m_reportedGroupTeams.find(id);
        if (known != m_reportedGroupTeams.end() && known->second == team)
            continue;
        m_reportedGroupTeams[id] = team;
        line("group " + std::to_string(id) + " network " + std::to_string(group->getNetworkId()) + " team " +
             std::to_string(team));
    }
}

TestClient::~TestClient()
{
    // Exists only if a squad request was made while the game logic had no squad manager of its
    // own.
    if (m_requestSquads)
        m_requestSquads->release();
    // The level's copies go before the level they belong to.
    dropCreatedCopies();
    if (m_copies)
        m_copies->dropLevelObjects();
    if (m_logic->isLevelLoaded())
        m_logic->unloadLevel();
    m_logic->release();
    m_worldGame.reset();
    if (m_spawns) {
        // The release runs with the client's own managers in the global pointers, so whatever the
        // spawn manager does through them on its way out reaches this client's objects. The scope
        // uses the copies' network manager, so the copies have to be alive until this block is
        // done.
        SpawnScope scope(*this);
        m_spawns->release();
        m_spawns = nullptr;
    }
    // The ghost stream holds plain pointers to this client, its control player and its network
    // manager. They are cleared before the objects behind them go.
    getGhostStream()->setEntryObserver(nullptr);
    getGhostStream()->setPlayer(nullptr);
    getGhostStream()->setNetworkManager(nullptr);
    m_copies.reset();
    if (m_ownNetworks) {
        core::EventManager* events = core::g_eventManager;
        core::g_eventManager = nullptr; // it registered with none
        m_ownNetworks.reset();
        core::g_eventManager = events;
    }
    // Released after the network managers, one of which has the score state registered.
    if (m_scores)
        m_scores->release();
}

void TestClient::keepPlayerCopy(const game::PlayerCreation& player)
{
    if (m_copies)
        m_copies->addPlayer(player.index, player.name);
}

void TestClient::dropPlayerCopy(int index)
{
    if (m_copies)
        m_copies->removePlayer(index);
}

// Places the copies for one moment in time: the ghost stream's time times 1000 plus the
// interpolation time. A stream time of 12.5 and an interpolation time of 100 give 12600. It
// follows the stream read in each step, so that newly arrived states are taken into account.
void TestClient::placeCopies()
{
    if (m_copies)
        m_copies->place(static_cast<float>(getGhostStream()->getTime() * 1000.0) +
                        static_cast<float>(m_copies->network().getInterpolationTime()));
}

// Called for each readable level record. A loaded level is first taken down completely, then the
// new one is loaded if the record names one; an empty record therefore just unloads. Each outcome
// of a load prints one line, and a refused mode or failed load leaves the client without a level.
void TestClient::loadLevelCopies()
{
    if (!m_options.loadLevel || !m_copies)
        return;
    if (m_logic->isLevelLoaded()) {
        // The copies leave the client's network manager before the level
        // takes their objects away.
        dropCreatedCopies();
        m_copies->dropLevelObjects();
        // The next level may use the same network ids. Without forgetting the old values, an
        // object that happens to start with the same ones would print no line.
        m_reportedCopies.clear();
        m_reportedPointTeams.clear();
        m_reportedPointProgress.clear();
        if (m_spawns) {
            // The groups are cleared while the client's own managers are in the global pointers,
            // and before the level is unloaded.
            SpawnScope scope(*this);
            m_spawns->clear();
            m_reportedGroupTeams.clear();
        }
        m_logic->unloadLevel();
        line("level unloaded");
    }
    // Set by onBlock from the record's map name: an empty name means the server has no level
    // loaded.
    if (!m_hasLevel)
        return;
    const std::string& name = m_level.mapName;
    // The mode is handed over before the level is loaded, since loading is when objects start to
    // appear in the world.
    if (m_worldGame)
        m_worldGame->setGameMode(m_level.gameMode);
    // The layout the server loaded: its game mode and map size.
    if (!m_logic->setLevelChoice(m_level.gameMode, m_level.mapSize)) {
        line("level not loaded " + name + ": game mode refused");
        return;
    }
    // The directory and name are joined without a separator between them, so the directory has to
    // bring its own: "levels/" and "harbor" give "levels/harbor/".
    if (!m_logic->loadLevel(m_level.levelDirectory + name + "/")) {
        line("level not loaded " + name);
        return;
    }
    // The level's objects are registered with the copies so that ghosts can move them. Without an
    // object manager there is nothing to register and the line shows 0 objects.
    const int copied = world::g_objectManager ? m_copies->addLevelObjects(*world::g_objectManager) : 0;
    line("level loaded " + name + " objects " + std::to_string(copied));
}

// Walks each level object and each created soldier, vehicle or other object with its whole tree,
// and prints the states that differ from those printed before. It runs after placeCopies, so the
// positions are those of the current step. Window bundles are left to reportWindowMasks.
void TestClient::reportLevelCopies()
{
    if (!m_options.loadLevel || !m_copies)
        return;
    game::NetworkManager& network = m_copies->network();
    // A list of its own, so that the created copies can be added without touching the level's
    // list. Ids whose object cannot be found are skipped.
    std::vector<world::IObject*> roots = m_copies->levelObjects();
    for (const auto* created : {&m_soldierCopies, &m_vehicleCopies, &m_objectCopies})
        for (std::uint16_t id : *created)
            if (world::IObject* copy = network.findObject(id))
                roots.push_back(copy);
    for (world::IObject* root : roots) {
        std::vector<std::pair<int, world::IObject*>> parts;
        network.collectNetworkables(root, parts);
        // May be null: a root without network state gets no engine or bundle lines for its parts,
        // because there is no id to show them under.
        game::NetworkableBase* rootState = game::networkableOf(root);
        // Taken by reference on purpose: a turning part's number is worked out from the element's
        // address within the list, and a copied element would have a different address.
        for (const auto& part : parts) {
            game::NetworkableBase* n = game::networkableOf(part.second);
            // An engine's state travels as a group of its tree's entry: it
            // is shown under the tree's id.
            if (auto* engine = dynamic_cast<game::EngineNetworkable*>(n))
                if (engine->history.count > 0 && engine->newestRecord() && rootState && rootState->id != 0) {
                    // Only the newest record counts; the history test before it keeps an engine
                    // that has received nothing from being printed.
                    const game::EngineState& state = *engine->newestRecord();
                    // Two flags become one signed number: inactive is 0, active is 1, active and
                    // negative is -1. The negative flag is ignored while the input is inactive.
                    reportEngineState(rootState->id, state.gear,
                                      state.inputActive ? (state.inputNegative ? -1 : 1) : 0, state.rotationZ);
                }
            // A turning part's state travels with its tree's entry too: its
            // copy's yaw is shown under the tree's id and the part's place
            // in the tree.
            if (n && n->id == 0 && rootState && rootState->id != 0 && part.second != root &&
                dynamic_cast<world::RotationalBundle*>(part.second))
                reportBundleYaw(rootState->id, static_cast<int>(&part - parts.data()),
                                world::rotationTriple(part.second->getAbsoluteTransformation()).x);
            // Parts without an id of their own stop here. Their engine or yaw state, if they have
            // one, was already shown under the root's id.
            if (!n || n->id == 0)
                continue;
            // A control point's copy shows its team whenever it changes.
            if (auto* point = static_cast<game::IControlPoint*>(part.second->queryInterface(game::kIdControlPoint))) {
                // The team is remembered by network id, while the line also gives the control
                // point's own id; the two are different numbers.
                const int team = point->getTeam();
                const auto known = m_reportedPointTeams.find(n->id);
                if (known == m_reportedPointTeams.end() || known->second != team) {
                    m_reportedPointTeams[n->id] = team;
                    line("point " + std::to_string(n->id) + " id " + std::to_string(point->getControlPointId()) +
                         " team " + std::to_string(team));
                }
                // Its capture progress (its condition: 1 held, falling while
                // the other team takes it) whenever it moved by a hundredth.
                const float progress = point->getProgress();
                // A value that is not finite cannot be rounded to a whole number, so it is passed
                // over and the last printed progress stands.
                if (std::isfinite(progress)) {
                    // Compared as whole hundredths so that tiny movements print nothing: 0.637
                    // becomes 64 and prints as 0.64, and a later 0.641 is also 64 and stays
                    // silent.
                    const int hundredths = static_cast<int>(std::lround(progress * 100.0f));
                    const auto shown = m_reportedPointProgress.find(n->id);
                    if (shown == m_reportedPointProgress.end() || shown->second != hundredths) {
                        m_reportedPointProgress[n->id] = hundredths;
                        char value[32];
                        std::snprintf(value, sizeof value, "%.2f", static_cast<double>(hundredths) / 100.0);
                        line("progress " + std::to_string(n->id) + " id " +
                             std::to_string(point->getControlPointId()) + " " + value);
                    }
                }
            }
            // These come from the placed copy, while the received position further down is the raw
            // one from the newest record. The two may differ, which is why both are shown.
            const math::Vec3 at = part.second->getAbsolutePosition();
            const float yaw = world::rotationTriple(part.second->getAbsoluteTransformation()).x;
            // A simple object or a soldier also shows the newest position
            // the server sent for it.
            const math::Vec3* sent = nullptr;
            // Points into the record held by the networkable, so it is valid only while no new
            // state is read. It is turned into text in this same pass.
            if (auto* simple = dynamic_cast<game::SimpleObjectNetworkable*>(n))
                if (simple->history.count > 0 && simple->newestRecord())
                    sent = &simple->newestRecord()->position;
            if (auto* soldier = dynamic_cast<game::SoldierNetworkable*>(n))
                if (soldier->history.count > 0 && soldier->newestRecord()) {
                    sent = &soldier->newestRecord()->position;
                    // Health, ladder and firearm values keep their own memory and print
                    // independently of the position line, so a soldier standing still can still
                    // produce them.
                    reportSoldierHealth(n->id, soldier->newestRecord()->hitPointsFraction);
                    reportSoldierLadder(n->id, soldier->newestRecord()->ladderId,
                                        soldier->newestRecord()->ladderPosition);
                    reportSoldierFireArm(n->id, soldier->newestRecord()->fireArmValueA,
                                         soldier->newestRecord()->fireArmValueB);
                }
            char text[200];
            std::string received;
            if (sent) {
                std::snprintf(text, sizeof text, " received %.4f %.4f %.4f", static_cast<double>(sent->x),
                              static_cast<double>(sent->y), static_cast<double>(sent->z));
                // Copied out because the same character buffer is used again for the copy's
                // position.
                received = text;
            }
            // The comparison is with the last printed values, not those of the last step, so slow
            // movement adds up. At 0.0004 a step, the first two steps stay below 0.001 and the
            // third, at 0.0012, prints. A new received position prints a line even if the copy
            // itself has not moved.
            const auto seen = m_reportedCopies.find(n->id);
            if (seen != m_reportedCopies.end() && std::fabs(seen->second.x - at.x) < 0.001f &&
                std::fabs(seen->second.y - at.y) < 0.001f && std::fabs(seen->second.z - at.z) < 0.001f &&
                std::fabs(seen->second.yaw - yaw) < 0.01f && seen->second.received == received)
                continue;
            m_reportedCopies[n->id] = ReportedCopy{at.x, at.y, at.z, yaw, received};
            std::snprintf(text, sizeof text, "copy %d at %.4f %.4f %.4f yaw %.3f", n->id, static_cast<double>(at.x),
                          static_cast<double>(at.y), static_cast<double>(at.z), static_cast<double>(yaw));
            const std::string out = text + received;
            line(out);
        }
    }
}

// Makes the titan manager on the first call and returns the same one afterwards, so the world
// given on later calls is not looked at. The client keeps ownership. From then on onEngineEvent
// passes it the titan sync posts.
game::TitanManager& TestClient::decodeTitans(game::ITitanWorld* world)
{
    if (!m_titans) {
        m_titans = std::make_unique<game::TitanManager>();
        m_titans->setRole(0);
        m_titans->setWorld(world);
        m_titans->setGameMode("gpm_ti");
        // The group hands it this client's channel-9 events; it registers
        // with no event manager itself.
        core::EventManager* events = core::g_eventManager;
        // With the global pointer empty during init, the manager finds no event manager to
        // register with. The pointer is put back straight after.
        core::g_eventManager = nullptr;
        m_titans->init();
        core::g_eventManager = events;
    }
    return *m_titans;
}

// Makes this client receive the score state; step then prints it. Calling it again does nothing.
// The order matters: a network manager must exist before the score state can be registered in it.
void TestClient::decodeScoreState()
{
    if (m_scores)
        return;
    // The ghost stream reads into one network manager: the copies' when
    // they are kept, else one of the client's own, which hears no setting
    // changes.
    game::NetworkManager* network = m_copies ? &m_copies->network() : nullptr;
    if (!network) {
        core::EventManager* events = core::g_eventManager;
        core::g_eventManager = nullptr;
        // Built while the global event manager pointer is empty, so that it does not register
        // there. The destructor takes it down under the same condition.
        m_ownNetworks = std::make_unique<game::NetworkManager>();
        core::g_eventManager = events;
        network = m_ownNetworks.get();
    }
    m_scores = new game::ScoreManager();
    // The score manager is asked for its network side, since that is the part the ghost stream
    // fills.
    auto* state = static_cast<game::NetworkableBase*>(m_scores->queryInterface(game::kIdNetworkable));
    state->attach(nullptr);
    state->priority = -1.0f;
    // The state has a fixed network id, so it can be registered in advance; the incoming entry
    // with that id then finds it.
    network->registerNetworkable(state, game::kScoreStateNetworkId);
    // Sets the same manager again when the copies are kept, and the client's own one otherwise.
    getGhostStream()->setNetworkManager(network);
}

// Answers for the game client interface alone and gives null for any other id. No reference is
// added for the caller.
void* TestClient::queryInterface(int id)
{
    return id == game::kIdGameClient ? static_cast<game::IGameClient*>(this) : nullptr;
}

// The one player that is not remote becomes the local player. The input and control players refer
// to this field, so they take the new index at once, and nearly all senders put it in their
// events.
bool TestClient::createPlayer(const game::PlayerCreation& player)
{
    if (!player.remote)
        m_localPlayer = player.index;
    line("player " + std::to_string(player.index) + " created \"" + player.name + "\" team " +
         std::to_string(player.team) + (player.remote ? " remote" : " local"));
    keepPlayerCopy(player);
    return true;
}

bool TestClient::removePlayer(int index)
{
    // Back to -1, the mark for having no player, so that a later player under this index is not
    // mistaken for the client's own.
    if (index == m_localPlayer)
        m_localPlayer = -1;
    line("player " + std::to_string(index) + " removed");
    dropPlayerCopy(index);
    return true;
}

bool TestClient::renamePlayer(int index, const std::string& name)
{
    line("player " + std::to_string(index) + " renamed \"" + name + "\"");
    return true;
}

// Prints the creation and, when the level is loaded and the template is of a kind the client
// keeps, makes a copy under the same network id. It reports success in either case, because a
// missing copy is not an error for the connection.
bool TestClient::createObject(int templateId, int networkId, const math::Vec3& position, const math::Vec3&, int team)
{
    char at[96];
    std::snprintf(at, sizeof at, " at %.4f %.4f %.4f", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    line("object " + std::to_string(networkId) + " created template " + std::to_string(templateId) + " team " +
         std::to_string(team) + at);
    // With the level loaded, a soldier gets a copy of its own, which its
    // ghost then moves.
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    // Stays null without a template manager, copies or a loaded level, and then no copy is
    // attempted. The ids match the server's only once the level's own templates have been made.
    world::IObjectTemplate* t = templates && m_copies && m_logic->isLevelLoaded() ? templates->findTemplateById(templateId)
                                                                                   : nullptr;
    // So does a window bundle (a destroyable one spawned again), whose
    // network state then carries its window mask, a vehicle (a spawner's),
    // whose parts' states travel in its ghost, and a supply crate (a
    // commander's drop) or a destroyable object (a spawner's), whose states
    // carry its fall and its hit points.
    const int kind = t ? t->getClassId() : 0;
    const bool soldier = kind == game::kClassIdSoldierTemplate;
    const bool vehicle = kind == game::kClassIdPlayerControlObjectTemplate;
    const bool other = kind == game::kClassIdSupplyObjectTemplate || kind == game::kClassIdDestroyableObjectTemplate;
    if ((soldier || vehicle || other || kind == game::kClassIdDestroyableWindowsBundleTemplate) && networkId > 0 &&
        networkId <= 0xffff) {
        // The copies are keyed by 16-bit ids. The range test above keeps 0 and larger numbers out,
        // so this narrowing loses nothing.
        const auto id = static_cast<std::uint16_t>(networkId);
        if (world::IObject* copy = m_copies->addObject(t->getName(), id)) {
            math::Mat4 m;
            m.setTranslation(position);
            // Only the position is set; the rotation comes later with the ghost's states.
            copy->setAbsoluteTransformation(m);
            (soldier ? m_soldierCopies : vehicle ? m_vehicleCopies : other ? m_objectCopies : m_windowCopies)
                .push_back(id);
            // Remembered for nearestEnemySoldier, which tells friend from enemy by these teams.
            if (soldier)
                m_soldierCopyTeams[id] = team;
            line((soldier ? "soldier copy " : vehicle ? "vehicle copy " : other ? "object copy " : "windows copy ") +
                 std::to_string(networkId));
            return true;
        }
    }
    // Reached when no copy was made although a level is loaded. The line tells whether the
    // template was unknown or of another class, or could not be turned into an object.
    if (m_copies && m_logic->isLevelLoaded())
        line("object " + std::to_string(networkId) + " has no copy (" +
             (t ? "class " + std::to_string(kind) : std::string("no template")) + ")");
    return true;
}

// Finds the living enemy soldier closest to the client's own soldier on the ground plane, using
// the placed copies. It returns false without copies, without an entered object, or when that
// object is not one of the soldier copies, as while sitting in a vehicle. The fields about the own
// soldier may be filled in even if no enemy is found, so callers should go by the result.
bool TestClient::nearestEnemySoldier(EnemySight& out) const
{
    if (!m_copies || m_enteredObject <= 0 || m_enteredObject > 0xffff)
        return false;
    const auto ownId = static_cast<std::uint16_t>(m_enteredObject);
    const auto ownTeam = m_soldierCopyTeams.find(ownId);
    world::IObject* own = m_copies->network().findObject(ownId);
    if (!own || ownTeam == m_soldierCopyTeams.end())
        return false;
    const math::Mat4 view = own->getAbsoluteTransformation();
    const math::Vec3 facing = view.getRow(2);
    out.ownAt = view.getTranslation();
    // Heading in degrees, measured from the z axis towards x: facing (0, 0, 1) gives 0, (1, 0, 0)
    // gives 90 and (0, 0, -1) gives 180.
    out.ownHeading = static_cast<float>(std::atan2(facing.x, facing.z) * 180.0 / 3.14159265358979);
    // The placed copy does not give the pitch here; it comes from the newest received state. Until
    // there is one with a finite value, the flag tells the caller not to use ownPitch.
    out.ownPitchKnown = false;
    if (auto* ghost = dynamic_cast<game::SoldierNetworkable*>(game::networkableOf(own)))
        if (ghost->history.count > 0 && ghost->newestRecord() && std::isfinite(ghost->newestRecord()->pitch)) {
            out.ownPitch = ghost->newestRecord()->pitch;
            out.ownPitchKnown = true;
        }
    // Negative means that nothing has been found yet. Real distances are squares and so at least
    // 0.
    float best = -1.0f;
    for (std::uint16_t id : m_soldierCopies) {
        const auto team = m_soldierCopyTeams.find(id);
        if (id == ownId || team == m_soldierCopyTeams.end() || team->second == ownTeam->second)
            continue;
        // A soldier whose health was last reported as 0 or less is passed over. One with no health
        // reported yet is taken to be alive.
        const auto health = m_reportedHealth.find(id);
        if (health != m_reportedHealth.end() && health->second <= 0)
            continue;
        world::IObject* copy = m_copies->network().findObject(id);
        if (!copy)
            continue;
        const math::Vec3 at = copy->getAbsolutePosition();
        const float dx = at.x - out.ownAt.x;
        const float dz = at.z - out.ownAt.z;
        // Squared and without height: the order of distances is the same without the root. An
        // enemy 3 along x and 4 along z away counts as 25, whatever storey it is on.
        const float distance = dx * dx + dz * dz;
        // A copy with an unusable position would otherwise win, since comparisons with such a
        // value are false. Of two enemies equally far away the first one found is kept.
        if (!std::isfinite(distance) || (best >= 0.0f && distance >= best))
            continue;
        best = distance;
        out.target = id;
        out.targetAt = at;
    }
    return best >= 0.0f;
}

// Besides printing changes, this fills the table nearestEnemySoldier reads to skip the dead, so it
// has to store the value even if nobody wants the line.
void TestClient::reportSoldierHealth(std::uint16_t id, int fraction)
{
    const auto seen = m_reportedHealth.find(id);
    if (seen != m_reportedHealth.end() && seen->second == fraction)
        return;
    m_reportedHealth[id] = fraction;
    line("health " + std::to_string(id) + " " + std::to_string(fraction));
}

void TestClient::reportSoldierLadder(std::uint16_t id, int ladderId, float fraction)
{
    const auto seen = m_reportedLadders.find(id);
    // A soldier that has not been on a ladder prints nothing. Once a ladder line has been printed,
    // leaving it counts as a change and prints id 0.
    if (seen == m_reportedLadders.end() && ladderId == 0)
        return;
    // Half a thousandth matches the three decimals printed, so a movement too small to be seen in
    // the text makes no line.
    if (seen != m_reportedLadders.end() && seen->second.first == ladderId &&
        std::fabs(seen->second.second - fraction) < 0.0005f)
        return;
    m_reportedLadders[id] = {ladderId, fraction};
    char text[96];
    std::snprintf(text, sizeof text, "ladder %u id %d at %.3f", static_cast<unsigned>(id), ladderId,
                  static_cast<double>(fraction));
    line(text);
}

void TestClient::reportSoldierFireArm(std::uint16_t id, int a, int b)
{
    const auto seen = m_reportedFireArms.find(id);
    // The condition reads as two cases: without an earlier entry, values of 0 and 0 are not worth
    // a line; with one, the same pair as before is not. So 0 0, then 3 0, then 0 0 again prints
    // the second and third.
    if (seen == m_reportedFireArms.end() ? a == 0 && b == 0 : seen->second == std::make_pair(a, b))
        return;
    m_reportedFireArms[id] = {a, b};
    line("firearm " + std::to_string(id) + " values " + std::to_string(a) + " " + std::to_string(b));
}

// One entry is kept per tree id, with gear, input and turn compared together: a change in any of
// them prints all three.
void TestClient::reportEngineState(std::uint16_t id, int gear, int input, float turn)
{
    const auto seen = m_reportedEngines.find(id);
    if (seen != m_reportedEngines.end() && seen->second.gear == gear && seen->second.input == input &&
        std::fabs(seen->second.turn - turn) < 0.001f)
        return;
    m_reportedEngines[id] = ReportedEngine{gear, input, turn};
    char text[96];
    std::snprintf(text, sizeof text, "engine %u gear %d input %d turn %.3f", static_cast<unsigned>(id), gear, input,
                  static_cast<double>(turn));
    line(text);
}

void TestClient::reportBundleYaw(std::uint16_t id, int part, float yaw)
{
    // One vehicle can have several turning parts, so the memory goes by id and place in the tree
    // together. With the id alone, two parts would keep overwriting each other and print at every
    // step.
    const auto key = std::make_pair(id, part);
    const auto seen = m_reportedBundles.find(key);
    if (seen != m_reportedBundles.end() && std::fabs(seen->second - yaw) < 0.01f)
        return;
    m_reportedBundles[key] = yaw;
    char text[96];
    std::snprintf(text, sizeof text, "bundle %u part %d yaw %.3f", static_cast<unsigned>(id), part,
                  static_cast<double>(yaw));
    line(text);
}

// Goes through the created window bundles and prints a mask when it is new or has changed, as
// eight hex digits: 0x1f appears as 0000001f. An id whose object is gone, or is no window bundle,
// is skipped.
void TestClient::reportWindowMasks()
{
    if (!m_copies)
        return;
    for (std::uint16_t id : m_windowCopies) {
        game::DestroyableWindowsBundle* bundle = game::asWindowsBundle(m_copies->network().findObject(id));
        if (!bundle)
            continue;
        const std::uint32_t mask = bundle->getWindowMask();
        const auto known = m_reportedMasks.find(id);
        if (known != m_reportedMasks.end() && known->second == mask)
            continue;
        m_reportedMasks[id] = mask;
        char text[64];
        std::snprintf(text, sizeof text, "windows %d mask %08x", static_cast<int>(id), static_cast<unsigned>(mask));
        line(text);
    }
}

// Gathers the candidates first and then treats them alike. Created soldiers are not among them, as
// their health arrives in their own network state.
void TestClient::reportObjectHitPoints()
{
    if (!m_copies)
        return;
    // The created objects' and vehicles' copies and, with the level loaded,
    // its own objects' (a vehicle placed by the level is hit as any other).
    std::vector<std::pair<std::uint16_t, world::IObject*>> copies;
    for (const auto* created : {&m_objectCopies, &m_vehicleCopies})
        for (std::uint16_t id : *created)
            copies.emplace_back(id, m_copies->network().findObject(id));
    if (m_options.loadLevel)
        for (world::IObject* root : m_copies->levelObjects())
            if (game::NetworkableBase* state = game::networkableOf(root))
                copies.emplace_back(static_cast<std::uint16_t>(state->id), root);
    // The object can be null if its id is no longer registered, and objects without armor have no
    // hit points to show. Both are passed over.
    for (const auto& [id, copy] : copies) {
        auto* armor =
            copy ? static_cast<world::IArmorComponent*>(copy->getExtension(world::kExtArmor, world::kExtArmor))
                 : nullptr;
        if (!armor)
            continue;
        // Rounded to whole points before the comparison, so 99.6 and 100.2 are both 100 and print
        // one line between them.
        const int hitPoints = static_cast<int>(std::lround(armor->getHitPoints()));
        const auto known = m_reportedHitPoints.find(id);
        if (known != m_reportedHitPoints.end() && known->second == hitPoints)
            continue;
        m_reportedHitPoints[id] = hitPoints;
        line("hitpoints " + std::to_string(id) + " " + std::to_string(hitPoints));
    }
}

// Needs the copies to exist, which holds for any id in the created lists since ids enter them only
// with a copy. It does not take the id off its list; the callers do that.
void TestClient::forgetCreatedCopy(std::uint16_t id)
{
    m_copies->removeObject(id);
    forgetReports(id);
}

// Called for each client when any object in the process is destroyed. An id of 0 says that the
// object was not one of this client's copies. The object is already on its way out, so it is only
// forgotten here and not removed a second time.
void TestClient::onObjectDestroyed(world::IObject* object)
{
    const std::uint16_t id = m_copies ? m_copies->forgetDestroyed(object) : 0;
    if (id == 0)
        return;
    for (auto* created : {&m_soldierCopies, &m_windowCopies, &m_vehicleCopies, &m_objectCopies})
        created->erase(std::remove(created->begin(), created->end(), id), created->end());
    forgetReports(id);
}

// An id can be given to a new object later. With these entries gone, that object's first health or
// hit points are printed even if they equal the old one's.
void TestClient::forgetReports(std::uint16_t id)
{
    m_reportedCopies.erase(id);
    m_reportedHealth.erase(id);
    m_reportedLadders.erase(id);
    m_reportedMasks.erase(id);
    m_reportedEngines.erase(id);
    m_reportedHitPoints.erase(id);
}

// Must run before the level is unloaded or the copies are destroyed, since removing a copy goes
// through both. Lists are emptied right after their ids have been dropped, so a second call finds
// nothing to do.
void TestClient::dropCreatedCopies()
{
    for (std::uint16_t id : m_soldierCopies)
        forgetCreatedCopy(id);
    m_soldierCopies.clear();
    for (std::uint16_t id : m_windowCopies)
        forgetCreatedCopy(id);
    m_windowCopies.clear();
    for (std::uint16_t id : m_vehicleCopies)
        forgetCreatedCopy(id);
    m_vehicleCopies.clear();
    for (std::uint16_t id : m_objectCopies)
        forgetCreatedCopy(id);
    m_objectCopies.clear();
}

// The copy is dropped whether or not the object is to be kept; the flag changes just the printed
// line. An id without a copy prints its line and is otherwise ignored.
bool TestClient::removeObject(int networkId, bool keep)
{
    line("object " + std::to_string(networkId) + (keep ? " removed, kept" : " removed"));
    for (auto* created : {&m_soldierCopies, &m_windowCopies, &m_vehicleCopies, &m_objectCopies}) {
        const auto copy = std::find(created->begin(), created->end(), networkId);
        if (copy != created->end()) {
            forgetCreatedCopy(*copy);
            created->erase(copy);
        }
    }
    return true;
}

bool TestClient::createKit(const game::KitCreation& kit)
{
    line("kit " + std::to_string(kit.networkId) + " created template " + std::to_string(kit.templateId));
    return true;
}

// For the local player the entered object is remembered: nearestEnemySoldier takes it as the place
// to look from. Other players only have their copies seated.
bool TestClient::enterVehicle(int playerIndex, int vehicleId, bool isDefault)
{
    // The second test matters while there is no player: both indices could then be -1 and match.
    if (playerIndex == m_localPlayer && m_localPlayer >= 0)
        m_enteredObject = vehicleId;
    // Ids outside 1 to 65535 cannot name a copy, so no one is seated for them, though the line is
    // printed all the same.
    if (m_copies && vehicleId > 0 && vehicleId <= 0xffff)
        m_copies->seatPlayer(playerIndex, static_cast<std::uint16_t>(vehicleId), isDefault);
    line("player " + std::to_string(playerIndex) + " entered " + std::to_string(vehicleId));
    return true;
}

bool TestClient::exitVehicle(int playerIndex, bool dead)
{
    if (playerIndex == m_localPlayer && m_localPlayer >= 0)
        m_enteredObject = -1;
    // Leaving alive and leaving dead are different operations on the copies, so the flag has to be
    // passed on by picking the right call.
    if (m_copies && !dead)
        m_copies->unseatPlayer(playerIndex);
    else if (m_copies)
        m_copies->unseatDeadPlayer(playerIndex);
    line("player " + std::to_string(playerIndex) + (dead ? " left the vehicle dead" : " left the vehicle"));
    return true;
}

bool TestClient::pickupKit(const game::PickupRecord& pickup)
{
    line("player " + std::to_string(pickup.playerIndex) + " picked up " + std::to_string(pickup.objectId));
    return true;
}

bool TestClient::dropKit(int playerIndex, int objectId, int, const math::Vec3&)
{
    line("player " + std::to_string(playerIndex) + " dropped " + std::to_string(objectId));
    return true;
}

void TestClient::startSound(const std::string& name)
{
    line("sound " + name + " started");
}

void TestClient::stopSound(const std::string& name)
{
    line("sound " + name + " stopped");
}

// Both failures return false but print differently: an end reason of 0 or more means the server
// answered with a refusal, a negative one that nothing came back. On success the connection takes
// over the id the server assigned.
bool TestClient::connect(const std::string& host, int port)
{
    if (!m_end->connect(port, host)) {
        line(m_end->endReason() >= 0 ? "refused " + std::to_string(m_end->endReason()) : "no answer");
        return false;
    }
    setConnectionId(m_end->connectionId());
    line("connected " + std::to_string(m_end->connectionId()));
    return true;
}

// One round of this client: choices due for a retry are queued, the process-wide pointers are
// switched to this client, the stream is stepped, copies are placed and reported, and the pointers
// are restored. It returns false once the connection has ended or its stream has failed.
bool TestClient::step(std::uint32_t nowMs)
{
    // Kept for onEngineEvent, which has no time of its own and needs one to set the next group
    // retry.
    m_nowMs = nowMs;
    // Zero means that no retry is waiting. It is set back before the choices are sent, so that one
    // refusal leads to one new attempt.
    if (m_groupRetryAt != 0 && nowMs >= m_groupRetryAt) {
        // The team again (a team change the server had not made yet), then
        // the next group.
        m_groupRetryAt = 0;
        if (m_options.team >= 1)
            sendPostRemote(core::kEventCategoryNetwork, kPostSelectTeam, m_options.team);
        sendKitChoice();
        sendSpawnGroupChoice();
    }
    // The events this client executes reach it as the process's game
    // client, whichever client of the group was stepped before.
    TestClient* saved = m_group.m_current;
    game::IGameClient* savedClient = game::g_gameClient;
    core::EventManager* savedEvents = core::g_eventManager;
    // The squad events it executes reach its own squad manager, as in a
    // client program, not the in-process server's.
    game::ISquadManager* savedSquads = game::g_squadManager;
    // While this is set, the group answers connection requests for id -1 with this client and
    // sends it the events that are raised.
    m_group.m_current = this;
    game::g_gameClient = this;
    // With no event manager of their own, the clients go on sharing the process's.
    if (m_group.m_clientEvents)
        core::g_eventManager = m_group.m_clientEvents;
    if (game::ClientSquadManager* own = m_logic->getSquadManager())
        game::g_squadManager = own;
    bool ok = false;
    {
        // The inner block ends the scope right after the stream is stepped, so the spawn and
        // network managers are back before the copies are placed and reported.
        SpawnScope scope(*this);
        ok = m_end->step(nowMs);
    }
    // Placing comes first because the reports read positions from the copies.
    placeCopies();
    reportLevelCopies();
    reportWindowMasks();
    reportObjectHitPoints();
    reportSpawnGroups();
    game::g_squadManager = savedSquads;
    core::g_eventManager = savedEvents;
    // Nothing is printed until a first score state has arrived; before that the numbers would only
    // be starting values.
    if (m_scores && m_scores->networkable().history.count > 0) {
        const std::string text = "score tickets " + std::to_string(m_scores->getTickets(1)) + " " +
                                 std::to_string(m_scores->getTickets(2)) + " rounds " +
                                 std::to_string(m_scores->getRoundsWon(1)) + " " +
                                 std::to_string(m_scores->getRoundsWon(2));
        // The finished text serves as the memory of what was shown, so a change in any of the four
        // numbers prints a new line.
        if (text != m_lastScoreLine) {
            m_lastScoreLine = text;
            line(text);
        }
    }
    // The earlier client is put back, not null, so that a step made from inside another client's
    // step would leave that one in charge.
    m_group.m_current = saved;
    game::g_gameClient = savedClient;
    if (!ok) {
        // An end reason of 0 or more is a proper disconnect. Otherwise the stream itself broke,
        // and the connection's failure text says why.
        if (m_end->endReason() >= 0)
            line("disconnected " + std::to_string(m_end->endReason()));
        else
            line("stream failed: " + getFailure());
    }
    return ok;
}

// Negative until the connection has ended. The group uses this to leave finished clients out of
// its steps.
int TestClient::endReason() const
{
    return m_end->endReason();
}

std::uint64_t TestClient::bytesReceived() const
{
    return m_end->bytesReceived();
}

std::uint32_t TestClient::largestMessage() const
{
    return m_end->largestMessage();
}

void TestClient::resetLargestMessage()
{
    m_end->resetLargestMessage();
}

// All printed text passes through here. It is stored before the listener is called, so a listener
// that counts lines already finds the new one.
void TestClient::line(const std::string& text)
{
    m_lines.push_back(text);
    if (onLine)
        onLine(text);
}

int TestClient::countLines(const std::string& prefix) const
{
    // Looks for the prefix at position 0 only, so "sent block 1" matches "sent block 1 57" but not
    // a line that has it further on.
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

void TestClient::sendPlayerInfo()
{
    const std::string bytes = m_options.player.write();
    getDataBlockStream()->queueBlock(game::PlayerInfo::kBlockId, bytes.data(), static_cast<int>(bytes.size()));
    // onBlock counts lines that start with these words to see whether the player information has
    // already gone out, so the wording is more than output.
    line("sent block 1 " + std::to_string(bytes.size()));
}

void TestClient::sendPostRemote(int channel, int eventId)
{
    queuePost(channel, eventId, nullptr, 0, std::to_string(channel) + "/" + std::to_string(eventId));
}

// The payload is the value's four bytes as they lie in memory, which the receiving side of this
// program reads back the same way in onEngineEvent.
void TestClient::sendPostRemote(int channel, int eventId, std::int32_t value)
{
    queuePost(channel, eventId, &value, static_cast<int>(sizeof value),
              std::to_string(channel) + "/" + std::to_string(eventId) + " " + std::to_string(value));
}

// Both forms of sendPostRemote end here. A maker set by the test takes precedence and may return
// null, in which case nothing is queued and the line says so.
void TestClient::queuePost(int channel, int eventId, const void* data, int length, const std::string& what)
{
    game::NetworkEvent* event = clientEventMakers().postRemote
                                    ? clientEventMakers().postRemote(channel, eventId, data, length)
                                    : new game::PostRemoteEvent(channel, eventId, false, data, length, 0.0f);
    if (!event) {
        line("not sent " + what);
        return;
    }
    getEventStream()->queueEvent(event);
    // Gives up this function's own reference once the event is queued. The senders below that
    // build an event follow the same pattern.
    event->release();
    line("sent " + what);
}

// Team, kit and group go out in this order because each depends on the one before. The remembered
// group and the refusals are reset, so the search starts again from the team's lowest group.
void TestClient::sendSpawnChoices()
{
    if (m_options.team >= 1)
        sendPostRemote(core::kEventCategoryNetwork, kPostSelectTeam, m_options.team);
    sendKitChoice();
    m_chosenGroup = 0;
    m_groupRefusals = 0;
    sendSpawnGroupChoice();
}

void TestClient::sendKitChoice()
{
    // The server takes a kit of the player's team only: it follows the
    // team choice on the same ordered stream.
    if (m_options.team >= 1 && m_options.kit >= 0)
        sendKit(m_options.kit);
}

// A group fixed in the options is sent each time. Otherwise the next id above the last chosen one
// is taken: with groups 3, 5 and 9 the choices run 3, 5, 9 and then 3 again. If the team has no
// group, a line is printed and nothing is sent.
void TestClient::sendSpawnGroupChoice()
{
    int group = m_options.spawnGroup;
    if (group < 1 && m_options.spawnAtTeamGroup) {
        // The team's lowest group, or after a refusal the next one (round
        // to the lowest again).
        int first = 0;
        // Both rest on the groups being visited in ascending id order: the first that fits is the
        // lowest, and the first above the last choice is the next. Zero stands for not found,
        // which is why ids of 0 and below are skipped.
        int next = 0;
        for (const auto& [id, group] : m_spawnGroups) {
            if (!mayChooseGroup(group) || id <= 0)
                continue;
            if (first == 0)
                first = id;
            if (next == 0 && id > m_chosenGroup)
                next = id;
        }
        group = next != 0 ? next : first;
        if (group < 1)
            line("no spawn group of team " + std::to_string(m_options.team));
    }
    if (group >= 1) {
        // onEngineEvent acts on a refusal only if a group is remembered here, and the next search
        // continues from it.
        m_chosenGroup = group;
        sendPostRemote(core::kEventCategoryNetwork, kPostSelectSpawnGroup, group);
    }
}

// Lets the caller make any squad request through a squad manager, giving it the client's team and
// player index. It refuses while there is no player, since a request has to name one.
bool TestClient::squadRequest(const std::function<void(game::ClientSquadManager&, int, int)>& request)
{
    if (m_localPlayer < 0) {
        line("no squad request without a player");
        return false;
    }
    game::ClientSquadManager* squads = m_logic->getSquadManager();
    if (!squads) {
        if (!m_requestSquads) {
            // Made on first use for clients whose game logic has no squad manager, and kept for
            // later requests until the destructor releases it.
            m_requestSquads = new game::ClientSquadManager();
            // The sender takes over the event: it queues it on this client's stream and releases
            // it, whether or not the queue accepted it.
            m_requestSquads->setSender([this](game::NetworkEvent* event) {
                const bool queued = getEventStream()->queueEvent(event);
                event->release();
                return queued;
            });
        }
        squads = m_requestSquads;
    }
    // The request goes out on this client's event stream.
    game::IGameClient* saved = game::g_gameClient;
    // Squad requests find their way out through the process's game client, so this client has to
    // be that for the length of the call, even outside a step.
    game::g_gameClient = this;
    request(*squads, m_options.team, m_localPlayer);
    game::g_gameClient = saved;
    line("sent squad request");
    return true;
}

void TestClient::sendSuicide()
{
    sendPostRemote(core::kEventCategoryNetwork, kPostSuicide);
}

void TestClient::sendKit(int kit)
{
    // The four unlock slots are all sent as zero.
    const int noUnlocks[4] = {0, 0, 0, 0};
    auto* event = new game::SelectKitEvent(kit, noUnlocks, false);
    getEventStream()->queueEvent(event);
    event->release();
    line("sent kit " + std::to_string(kit));
}

void TestClient::disconnect()
{
    m_end->disconnect(net::PRDisconnect);
    line("sent disconnect");
}

void TestClient::sendText(int channel, int receiver, const std::string& text)
{
    // The queue can turn a text down, and the line tells which it was. A test should therefore
    // look for "sent text" at the start of the line.
    const bool queued = getStringBlockStream()->queueString(channel, receiver, -1, text, 1, 0);
    line((queued ? "sent text " : "not sent text ") + std::to_string(channel) + " \"" + text + "\"");
}

void TestClient::sendRemoteCommand(const std::string& text)
{
    // Sent as bare characters; the block's length marks the end, so no terminator is added.
    getDataBlockStream()->queueBlock(kDataBlockRemoteCommand, text.data(), static_cast<int>(text.size()));
    line("sent block 6 " + std::to_string(text.size()));
}

void TestClient::sendName(const std::string& name)
{
    auto* event = new game::ChangePlayerNameEvent(m_localPlayer, name);
    getEventStream()->queueEvent(event);
    event->release();
    line("sent name " + std::to_string(name.size()));
}

// Sends any vote message, with the count and time fields left at zero. Before the client has a
// player the voter is given as 254, as in the squad name, beacon and radio senders.
void TestClient::sendVote(int type, int kind, int subject, int choice)
{
    game::NetworkEvent* event =
        game::VoteEvent::make(type, kind, subject, m_localPlayer < 0 ? 254 : m_localPlayer, choice, 0, 0, 0, 0.0f);
    getEventStream()->queueEvent(event);
    event->release();
    line("sent vote type " + std::to_string(type) + " kind " + std::to_string(kind) + " subject " +
         std::to_string(subject) + " choice " + std::to_string(choice));
}

void TestClient::sendSquadName(int squad, const std::string& name)
{
    const int player = m_localPlayer < 0 ? 254 : m_localPlayer;
    game::NetworkEvent* event = new game::ChangeSquadNameEvent(m_options.team, squad, player, name);
    getEventStream()->queueEvent(event);
    event->release();
    line("sent squad " + std::to_string(squad) + " name \"" + name + "\"");
}

void TestClient::sendBeacon(int squad, const math::Vec3& position)
{
    const int player = m_localPlayer < 0 ? 254 : m_localPlayer;
    game::NetworkEvent* event = new game::SetBeaconEvent(true, player, m_options.team, squad, position);
    getEventStream()->queueEvent(event);
    event->release();
    char at[96];
    std::snprintf(at, sizeof at, " at %.4f %.4f %.4f", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    line("sent beacon of squad " + std::to_string(squad) + at);
}

// The kind is set here and cannot be chosen by the caller, while message and channel can.
void TestClient::sendRadio(int messageId, int channel)
{
    game::RadioMessage message;
    message.messageId = messageId;
    message.sender = m_localPlayer < 0 ? 254 : m_localPlayer;
    message.team = m_options.team;
    message.channel = channel;
    // A player's radio message.
    message.kind = 3;
    game::NetworkEvent* event = new game::RadioMessageEvent(message);
    getEventStream()->queueEvent(event);
    event->release();
    line("sent radio " + std::to_string(messageId) + " on channel " + std::to_string(channel));
}

void TestClient::sendSupplyDrop(float x, float z)
{
    game::NetworkEvent* event = new game::SupplyDropEvent(m_options.team, x, z);
    getEventStream()->queueEvent(event);
    event->release();
    char at[64];
    std::snprintf(at, sizeof at, " at %.4f %.4f", static_cast<double>(x), static_cast<double>(z));
    line(std::string("sent supply drop") + at);
}

// Four 0xFF bytes and then the text go straight to the socket, past the connection's streams, so
// there is no ordering or resending. The printed size includes the mark: "status" gives 10 bytes.
void TestClient::sendMarkedDatagram(const std::string& text)
{
    std::string bytes(4, '\xFF');
    bytes += text;
    m_end->socket().send(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    line("sent marked datagram of " + std::to_string(bytes.size()) + " bytes");
}

void TestClient::sendFreeCameraToggle()
{
    game::NetworkEvent* event = new game::ToggleFreeCameraEvent();
    getEventStream()->queueEvent(event);
    event->release();
    line("sent free camera toggle");
}

void TestClient::sendConnectionType(int type)
{
    game::NetworkEvent* event = new game::ConnectionTypeEvent(type);
    getEventStream()->queueEvent(event);
    event->release();
    line("sent connection type " + std::to_string(type));
}

// The input player is made on the first input and then kept. It refers to the local player field,
// so it does not matter whether the index was known at that moment.
void TestClient::sendInput(const game::PackedPlayerInput& input)
{
    // The input stream sends for a local player only.
    if (!m_inputPlayer) {
        m_inputPlayer = std::make_unique<InputPlayer>(m_localPlayer);
        getInputStream()->setPlayer(m_inputPlayer.get());
    }
    getInputStream()->addInput(input);
}

// Answers a level record. onBlock sends it after the level has been loaded, so the message holds
// true when it goes out.
void TestClient::sendLoadComplete()
{
    sendPostRemote(6, 2);
}

void TestClient::sendReady()
{
    sendPostRemote(6, 4);
}

// Computes the digests and sends them. The sample slot comes from the level record's key, so the
// record has to arrive first for the digests to match the server's; without a level the slot is 0.
// As with posts, a maker set by the test may replace the event or hold it back by returning null.
void TestClient::sendContentCheck()
{
    io::ArchiveChecksum checksum;
    // Has to be set before compute, whose result depends on it.
    checksum.setSampleSlot(m_hasLevel ? m_level.contentKey : 0);
    checksum.compute(false);
    game::NetworkEvent* event =
        clientEventMakers().contentCheck
            ? clientEventMakers().contentCheck(checksum.getScriptDigest().data(), checksum.getArchiveDigest().data(),
                                              checksum.getLevelArchiveDigest().data())
            : new game::ContentCheckEvent(checksum);
    if (!event) {
        line("not sent content check");
        return;
    }
    getEventStream()->queueEvent(event);
    event->release();
    line("sent content check " + io::ArchiveChecksum::formatDigestHex(checksum.getScriptDigest()));
}

// Prints one line for each event, with extra fields for the kinds a test looks at. The type id
// decides the cast, so each branch must name the class that owns the id it tests. Apart from
// printing, only the spawn group events change anything here: they maintain the list that
// sendSpawnGroupChoice searches.
void TestClient::onEventReceived(game::NetworkEvent& event)
{
    const int id = event.getTypeId();
    std::string text = "event " + std::to_string(id) + " " + game::NetworkEventRegistry::instance().findName(id);
    if (id == game::BeginRoundEvent::kTypeId)
        text += " phase " + std::to_string(static_cast<game::BeginRoundEvent&>(event).getRoundPhase());
    if (id == game::VoteEvent::kTypeId) {
        const auto& vote = static_cast<game::VoteEvent&>(event);
        char fields[160];
        std::snprintf(fields, sizeof fields, " type %d kind %d subject %d voter %d choice %d yes %d no %d needed %d time %g",
                      vote.getVoteType(), vote.getVoteKind(), vote.getSubject(), vote.getVoter(), vote.getChoice(),
                      vote.getValue(3), vote.getValue(4), vote.getValue(5), static_cast<double>(vote.getSeconds()));
        text += fields;
    }
    if (id == game::ChangePcoTeamEvent::kTypeId) {
        const auto& change = static_cast<game::ChangePcoTeamEvent&>(event);
        text += " object " + std::to_string(change.objectId) + " team " + std::to_string(change.team);
    }
    if (id == game::RadioMessageEvent::kTypeId) {
        const auto& radio = static_cast<game::RadioMessageEvent&>(event);
        text += " message " + std::to_string(radio.messageId) + " sender " + std::to_string(radio.sender) +
                " team " + std::to_string(radio.team) + " channel " + std::to_string(radio.channel) + " kind " +
                std::to_string(radio.kind);
    }
    if (id == game::SetAcceptOrderEvent::kTypeId) {
        // A squad's answer to an order or a request (kind 2: the
        // commander's marker, whose slot is the asset asked for).
        const auto& answer = static_cast<game::SetAcceptOrderEvent&>(event);
        text += " team " + std::to_string(answer.team) + " squad " + std::to_string(answer.squadId) + " accepted " +
                std::to_string(answer.accepted ? 1 : 0) + " kind " + std::to_string(answer.kind) + " slot " +
                std::to_string(answer.slot);
    }
    if (id == game::AutoControllerFireEvent::kTypeId) {
        const auto& fire = static_cast<game::AutoControllerFireEvent&>(event);
        text += " object " + std::to_string(fire.objectId) + " stop " + std::to_string(fire.stop) + " fire " +
                std::to_string(fire.fire[0]) + " " + std::to_string(fire.fire[1]) + " " + std::to_string(fire.fire[2]) +
                " notify " + std::to_string(fire.notify);
    }
    if (id == game::AmbientEffectAreaEvent::kTypeId) {
        const auto& effect = static_cast<game::AmbientEffectAreaEvent&>(event);
        text += " area " + std::to_string(effect.areaId) + " kind " + std::to_string(effect.kind) + " object " +
                std::to_string(effect.objectId);
    }
    if (id == game::CreateSpawnGroupEvent::kTypeId) {
        const auto& group = static_cast<game::CreateSpawnGroupEvent&>(event);
        text += " group " + std::to_string(group.groupId) + " network " + std::to_string(group.networkId) +
                " team " + std::to_string(group.team);
        // A second announcement of the same id replaces the first, so a group that changed hands
        // is offered to the right team.
        m_spawnGroups[group.groupId] = AnnouncedGroup{group.team, group.flags[2]};
    }
    if (id == game::RemoveSpawnGroupEvent::kTypeId) {
        const auto& group = static_cast<game::RemoveSpawnGroupEvent&>(event);
        text += " group " + std::to_string(group.groupId);
        // Without this a removed group would go on being chosen and refused.
        m_spawnGroups.erase(group.groupId);
    }
    if (id == game::PostRemoteEvent::kTypeId) {
        // The engine event it posts, with its payload in hex.
        const auto& post = static_cast<game::PostRemoteEvent&>(event);
        text += " channel " + std::to_string(post.getChannel()) + " id " + std::to_string(post.getEngineEventId()) +
                " payload";
        // Just large enough for a space, two hex digits and the terminator.
        char hex[4];
        for (int i = 0; i < post.getLength(); ++i) {
            std::snprintf(hex, sizeof hex, " %02x", post.getPayload()[i]);
            text += hex;
        }
    }
    if (id == game::SquadRadarEvent::kTypeId) {
        // The reporting player, how long the marks last and the players marked.
        const game::SquadRadarRecord& radar = static_cast<game::SquadRadarEvent&>(event).record();
        text += " kind " + std::to_string(radar.kind) + " player " + std::to_string(radar.playerIndex) + " level " +
                std::to_string(radar.radarLevel) + " marked";
        for (int index : radar.marked)
            text += " " + std::to_string(index);
    }
    if (id == game::StickyProjectileEvent::kTypeId) {
        const auto& stuck = static_cast<game::StickyProjectileEvent&>(event);
        text += " projectile " + std::to_string(stuck.projectileId) + " carrier " + std::to_string(stuck.carrierId) +
                " part " + std::to_string(stuck.indexInTree);
    }
    line(text);
}

// Called by the ghost stream for each entry it reads. A removal carries no state, so its line has
// neither the full or update mark nor a size.
void TestClient::onGhostEntry(int kind, std::uint16_t networkId, bool full, std::uint32_t bits)
{
    if (kind == game::GhostManager::KindRemoval)
        line("ghost " + std::to_string(networkId) + " removed");
    else
        line("ghost " + std::to_string(networkId) + (full ? " full " : " update ") + std::to_string(bits));
}

// Keeps the block's bytes, decodes the kinds it knows and prints them, and then takes the next
// step of joining. The line is printed before any action, so the output shows the cause ahead of
// its consequences.
void TestClient::onBlock(int blockId, const std::uint8_t* data, int length)
{
    // The newest block of each id replaces the one before it.
    m_blocks[blockId].assign(data, data + length);
    std::string text = "block " + std::to_string(blockId) + " " + std::to_string(length);
    bool readable = false;
    if (blockId == kDataBlockServerInfo) {
        // The server information opens with the server's name.
        net::BitStream s(nullptr, 0);
        s.setReadBuffer(data, static_cast<std::uint32_t>(length));
        s.setMode(net::BitStream::kModeRead);
        std::string name;
        // The block's own length is the limit, since a name cannot be longer than the block
        // holding it. If it cannot be read, the line just lacks the name.
        if (game::readBlockText(s, name, length))
            text += " \"" + name + "\"";
    }
    if (blockId == kDataBlockLevel) {
        LevelRecord record;
        readable = record.read(data, length);
        if (readable) {
            // Taken over only when fully read. An unreadable record leaves the previous level in
            // force, and is neither loaded nor acknowledged below.
            m_level = record;
            m_hasLevel = !record.mapName.empty();
            text += " " + record.gameMode + " " + record.mapName + " key " + std::to_string(record.contentKey);
        } else {
            text += " unreadable";
        }
    }
    if (blockId == kDataBlockRemoteConsoleFeedback) {
        // The answer's text, its line ends and other control bytes
        // written as \xNN so that it stays one line.
        text += " \"";
        for (int i = 0; i < length; ++i) {
            const auto c = static_cast<unsigned char>(data[i]);
            char escaped[8];
            // The backslash is escaped as well, so that escapes cannot be confused with real text:
            // a line feed becomes \x0A and a backslash \x5C. Bytes above 0x7F are passed through
            // unchanged.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += c < 0x20 || c == 0x7F || c == '\\' ? std::string(escaped) : std::string(1, static_cast<char>(c));
        }
        text += "\"";
    }
    // The player lines wait here so that they follow the block's own line, which is complete only
    // after the decoding.
    std::vector<std::string> after;
    if (blockId == kDataBlockEndOfRound) {
        // The text's length and the delay, then a line per player's scores.
        auto record = std::make_unique<game::EndOfRoundData>();
        std::string error;
        if (game::readEndOfRoundBlock(data, static_cast<std::size_t>(length), *record, error)) {
            text += " text " + std::to_string(record->text.size()) + " value " + std::to_string(record->value);
            for (const game::EndOfRoundInfo::PlayerEntry& entry : record->players) {
                std::string scores = "end of round player " + std::to_string(entry.index);
                for (int value : entry.values)
                    scores += " " + std::to_string(value);
                after.push_back(std::move(scores));
            }
            // Replaces the stored round result only on success; after a failed read the earlier
            // one stays available.
            m_endOfRound = std::move(record);
        } else {
            text += " unreadable: " + error;
        }
    }
    line(text);
    for (const std::string& extra : after)
        line(extra);
    // Loading comes before the acknowledgement further down, because the server may send object
    // data as soon as it is told that the level is there. It happens without automatic join too.
    if (blockId == kDataBlockLevel && readable)
        loadLevelCopies();
    if (!m_options.autoJoin)
        return;
    // The player information is sent once. The server information may come again, so an existing
    // player or an earlier "sent block 1" line holds a second sending back.
    if (blockId == kDataBlockServerInfo && m_blocks.count(kDataBlockServerInfo) == 1 && m_localPlayer < 0 &&
        countLines("sent block 1") == 0)
        sendPlayerInfo();
    // Every level record is acknowledged, the empty one of an unloaded
    // level too: the server counts the records it sent.
    if (blockId == kDataBlockLevel && readable)
        sendLoadComplete();
}

// Prints a remote post, passes it to the parts of the client that act on it and, with automatic
// join on, answers it. The answers to channel 6 posts are: 3 brings the spawn choices, 4 the
// content check and ready, 5 an echo and the choices again, and a refused group a later retry.
void TestClient::onEngineEvent(int channel, int eventId, const std::uint8_t* payload, int length)
{
    std::string text = "post " + std::to_string(channel) + "/" + std::to_string(eventId);
    // A payload of one or two 32-bit values (a control point's id and the
    // player's, for one) is printed as numbers.
    if (payload && (length == 4 || length == 8))
        for (int at = 0; at < length; at += 4) {
            std::int32_t value = 0;
            // Copied byte by byte because the payload need not be aligned for a 32-bit read.
            std::memcpy(&value, payload + at, 4);
            text += " " + std::to_string(value);
        }
    line(text);
    // The titan manager exists only after decodeTitans was called; until then such posts are just
    // printed.
    if (channel == game::kTitanSyncChannel && m_titans)
        m_titans->handleSync(eventId, payload, length);
    if (channel == core::kEventCategoryGameLogic) {
        // The constructor took the game logic off the process's event manager, so its events are
        // handed to it here. The record lives on the stack and borrows the payload, so both are
        // good for the length of this call alone.
        game::RemoteEngineEvent record;
        record.engineEventId = eventId;
        record.payload = payload;
        record.length = length;
        m_logic->handleEvent(channel, eventId, &record, nullptr);
    }
    if (m_options.autoJoin && channel == 6 && eventId == 3)
        sendSpawnChoices();
    if (m_options.autoJoin && channel == 6 && eventId == 4) {
        // The content check goes ahead of the ready message on the same ordered stream, so the
        // server has the digests when it learns that the client is ready.
        sendContentCheck();
        sendReady();
    }
    // The server reset the round: the client has reset too and says so,
    // and the server sends it the objects again.
    if (m_options.autoJoin && channel == 6 && eventId == 5) {
        // The echo goes first, then the choices, as the reset also discards the earlier team, kit
        // and group selection.
        sendPostRemote(6, 5);
        sendSpawnChoices();
    }
    // The chosen group cannot take the player (6/6): another is asked for.
    if (m_options.autoJoin && channel == 6 && eventId == kPostSelectSpawnGroup && m_chosenGroup > 0) {
        // Counted anew at each refusal, since groups come and go and change teams.
        const auto groups = std::count_if(m_spawnGroups.begin(), m_spawnGroups.end(), [&](const auto& g) {
            return g.first > 0 && mayChooseGroup(g.second);
        });
        // A second a try twice round the team's groups; then, as a player
        // who waits for a spawn point to come free, a try every few seconds.
        ++m_groupRefusals;
        // With two groups, refusals 1 to 4 use the short wait; the fifth prints this line and
        // starts the long waits. The test is for equality so that the line appears once and not at
        // each further refusal.
        if (m_groupRefusals == 2 * groups + 1)
            line("no spawn group of team " + std::to_string(m_options.team) + " takes the player");
        const std::uint32_t wait = m_groupRefusals <= 2 * groups ? kGroupRetryMs : kGroupPatienceMs;
        // Zero means no retry is waiting, so a sum that wraps round to 0 is raised to 1. step
        // carries out the retry.
        m_groupRetryAt = std::max<std::uint32_t>(1, m_nowMs + wait);
    }
}

// --- ClientGroup ---------------------------------------------------------------

ClientGroup::ClientGroup(core::EventManager* clientEvents) : m_clientEvents(clientEvents)
{
    // The event types have to be known before any client can read or name one.
    game::registerNetworkEvents();
    // The former server is kept, because the group passes on to it whatever does not concern its
    // clients.
    m_previous = game::getNetworkGameServer();
    game::setNetworkGameServer(this);
    // Remembered, so that the destructor unregisters from the manager used here even if the global
    // pointer has changed by then.
    m_events = clientEvents ? clientEvents : core::g_eventManager;
    if (m_events) {
        m_events->registerEventHandler(core::kEventCategoryNetwork, this, 0);
        m_events->registerEventHandler(core::kEventCategoryGameLogic, this, 0);
        m_events->registerEventHandler(game::kTitanSyncChannel, this, 0);
        m_events->registerEventHandler(kHudNoticeCategory, this, 0);
    }
}

ClientGroup::~ClientGroup()
{
    if (m_events) {
        // The handlers go first: destroying the clients takes objects down, and the events this
        // raises must not reach a list that is being emptied. The four categories have to match
        // those of the constructor.
        m_events->unregisterEventHandler(core::kEventCategoryNetwork, this);
        m_events->unregisterEventHandler(core::kEventCategoryGameLogic, this);
        m_events->unregisterEventHandler(game::kTitanSyncChannel, this);
        m_events->unregisterEventHandler(kHudNoticeCategory, this);
    }
    m_clients.clear();
    // The former server is put back only if the group is still the one in place, so that a server
    // set in the meantime is not displaced.
    if (game::getNetworkGameServer() == this)
        game::setNetworkGameServer(m_previous);
}

// The returned reference stays good when more clients are added: the list holds pointers, and
// growing it moves those and not the clients.
TestClient& ClientGroup::add(ClientOptions options)
{
    m_clients.push_back(std::make_unique<TestClient>(*this, std::move(options)));
    return *m_clients.back();
}

// Steps the clients in the order they were added and returns how many are still running. Clients
// whose connection has ended stay in the list, so their lines can still be read, but are no longer
// stepped.
int ClientGroup::step(std::uint32_t nowMs)
{
    int connected = 0;
    for (auto& client : m_clients) {
        if (client->endReason() >= 0)
            continue;
        if (client->step(nowMs))
            ++connected;
    }
    return connected;
}

// Tells a client's entries from the server's. The entry itself is compared and not just its id,
// because a copy has the same id as the server object it mirrors.
bool ClientGroup::isClientEntry(game::RegistrationEntry* entry) const
{
    // Nothing to pass on, so a null entry is treated like a client's own and held back from the
    // server.
    if (!entry)
        return true;
    for (const auto& client : m_clients)
        if (client->m_copies && client->m_copies->network().lookupIdEntry(entry->id) == entry)
            return true;
    return false;
}

// A client registering a copy must not look to the in-process server like a new object of its own,
// or it would start sending ghosts of it. The next method holds scoped entries back for the same
// reason.
void ClientGroup::onNetworkEntryAdded(game::RegistrationEntry* entry)
{
    if (m_previous && !isClientEntry(entry))
        m_previous->onNetworkEntryAdded(entry);
}

void ClientGroup::onNetworkEntryScoped(game::RegistrationEntry* entry)
{
    if (m_previous && !isClientEntry(entry))
        m_previous->onNetworkEntryScoped(entry);
}

void ClientGroup::onNetworkEntryRemoved(game::RegistrationEntry* entry)
{
    // Gone from its manager already: the server only drops ghosts that
    // stand for this very entry.
    if (m_previous && entry)
        m_previous->onNetworkEntryRemoved(entry);
}

// An id of -1 asks for the connection to the server, which is the client being stepped. Outside a
// step, and for other ids, the former server answers, or null if there was none.
game::Connection* ClientGroup::getConnection(int playerId)
{
    if (playerId == -1 && m_current)
        return m_current;
    return m_previous ? m_previous->getConnection(playerId) : nullptr;
}

// Receives what is raised on the registered categories. Destroyed objects are reported to all
// clients at any time; the rest counts only during a step, when it belongs to the client being
// stepped. Data blocks and texts have their own handling and end there, and what remains is
// treated as an engine event.
void ClientGroup::handleEvent(int category, int eventId, core::Event* event, void* data)
{
    // A destroyed object's entries leave the copies of the client that
    // holds them, whoever destroyed it (a client's own round reset takes
    // the copies the server made; the server makes them anew).
    if (category == core::kEventCategoryNetwork && eventId == kNetworkableDestroyedEvent && data)
        for (auto& client : m_clients)
            client->onObjectDestroyed(static_cast<world::IObject*>(data));
    if (!m_current || (category != core::kEventCategoryNetwork && category != core::kEventCategoryGameLogic &&
                       category != game::kTitanSyncChannel && category != kHudNoticeCategory))
        return;
    if (category == core::kEventCategoryNetwork && eventId == game::DataBlockReadyEvent::kEventId && data) {
        // The block the client being stepped put together.
        auto* ready = static_cast<game::DataBlockReadyEvent*>(data);
        // The block's bytes are lent for the call; onBlock makes its own copy.
        m_current->onBlock(ready->blockId, ready->bytes.get(), ready->length);
        return;
    }
    if (auto* text = dynamic_cast<game::StringReceivedEvent*>(event)) {
        m_current->line("text " + std::to_string(text->firstValue) + " from " + std::to_string(text->sender) + " \"" +
                        text->text + "\"");
        return;
    }
    // A remote post carries its payload (the game status, for one).
    auto* remote = dynamic_cast<game::RemoteEngineEvent*>(event);
    // An event posted locally has no remote record, so it is passed on with a null payload and
    // length 0 and printed without values.
    m_current->onEngineEvent(category, eventId, remote ? remote->payload : nullptr, remote ? remote->length : 0);
}

} // namespace testclient
