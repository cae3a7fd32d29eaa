#pragma once
// A small world for the commander's tools (the tests' fixture and the
// fuzz target's world): a game server that records the
// objects it makes and the notices and events it sends, flat terrain, a
// player manager, a squad manager that knows the commanders, and builders of
// remote-controlled structures (a controllable root of a team with an
// optional armor, a remote-controlled marker of a type, and a stand-in
// weapon that records what a strike asks of it).

#include "Core/ClassManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "../../Objects/Game/FireArmAnswers.h"
#include "../../../Scene/Object/NeutralControlObject.h"
#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"
#include "../../../Scene/Object/NeutralTemplateManager.h"
#include "../../../Scene/Object/WorldTestObjects.h"
#include "../../GameServer/NeutralGameServer.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <deque>
#include <vector>

namespace commandertest {

// Terrain of one height, 10 unless a test changes ground. It is reference-counted, so the world
// makes it on the heap and ends it with release().
class FlatTerrain final : public physics::HeightmapCluster {
public:
    // With hill set, points whose x and z are both above 0 are 40 higher. An order at (200, 300)
    // with radius 50 therefore lies wholly on ground 50 high, while the origin stays at 10. Each
    // call is counted so that a test can bound a ground search.
    float getHeight(float x, float z) override
    {
        ++samples;
        return hill && x > 0.0f && z > 0.0f ? ground + 40.0f : ground;
    }
    long samples = 0;
    bool hill = false;
    // The surface is 1 below the ground, ignores the hill and is not counted. A result of 9 where
    // 10 is expected shows that the wrong height was asked for.
    float getSurfaceHeight(float, float) override { return ground - 1.0f; }
    float getSurfaceHeight(const physics::Vec3&) override { return ground - 1.0f; }
    float ground = 10.0f;
};

// The "UniqueTarget" marker: a target that records its switches.
class MarkerObject final : public worldtest::CountingObject, public game::ITargetObject {
public:
    using CountingObject::CountingObject;
    // The result travels as void*, so the cast to ITargetObject must come first: with two bases,
    // that part of the object has a different address from the object itself.
    void* queryInterface(int id) override
    {
        return id == game::kIdTargetObject ? static_cast<game::ITargetObject*>(this) : CountingObject::queryInterface(id);
    }
    int getTargetId() override { return 0; }
    int getTargetKind() override { return 0; }
    bool isTargetActive() override { return active; }
    world::IObject* getTargetWorldObject() override { return this; }
    void setIsActive(bool on, bool) override { active = on; }
    bool active = true;
};

// A notice to one player: its id and 16-byte record decoded as the
// clients decode it (three floats and an int, little-endian).
struct Notice {
    int player = 0;
    int channel = 0;
    int id = 0;
    int length = 0;
    std::vector<std::uint8_t> bytes;
    // Reads the float at index i, counted in steps of 4 bytes. The copy avoids an unaligned read,
    // and the record must hold at least 4 * i + 4 bytes.
    float f(int i) const
    {
        float v;
        std::memcpy(&v, bytes.data() + 4 * i, 4);
        return v;
    }
    // Joins bytes 12 to 15, lowest first: 1, 2, 0, 0 gives 1 + 2 * 256 = 513. It needs a record of
    // 16 bytes; the UAV order's 12-byte notice has just f(0) to f(2).
    int value() const
    {
        // The top byte becomes unsigned before the shift, because a value of 128 or more moved up
        // 24 bits does not fit in an int.
        return static_cast<int>(bytes[12] | bytes[13] << 8 | bytes[14] << 16 | static_cast<unsigned>(bytes[15]) << 24);
    }
};

// Objects made while an object manager is published belong to it; the
// world's own objects are made without one.
struct WithoutObjectManager {
    // The old pointer is saved by the initialiser before the body clears it, and the destructor
    // puts it back on every way out of the scope. Nested guards work too: the inner one saves null
    // and restores null.
    WithoutObjectManager() : published(world::g_objectManager) { world::g_objectManager = nullptr; }
    ~WithoutObjectManager() { world::g_objectManager = published; }
    world::IObjectManager* published;
};

// A game server that answers creation requests with real test objects and writes down the rest.
// Events are inspected during the call and not deleted here.
class RecordingServer final : public gametest::NeutralGameServer {
public:
    // The reference from new stays with the created list until the world's destructor releases it.
    // Of the record, only the template and the position are used.
    world::IObject* createObject(const game::ObjectCreationRecord& record) override
    {
        // The world owns what it makes, not a published object manager.
        WithoutObjectManager unpublished;
        // A null template skips the name test and gives a plain CountingObject. Both branches are
        // cast to IObject because the conditional needs one common type.
        auto* object = record.objectTemplate && record.objectTemplate->getName() == "UniqueTarget"
                           ? static_cast<world::IObject*>(new MarkerObject(record.objectTemplate))
                           : static_cast<world::IObject*>(new worldtest::CountingObject(record.objectTemplate));
        object->setAbsolutePosition(record.position);
        created.push_back(object);
        return object;
    }
    // Only records the request. The object stays alive in created, so a test can still look at it,
    // and the world's destructor destroys it later.
    bool destroyObject(world::IObject* object) override
    {
        destroyed.push_back(object);
        return true;
    }
    // Events other than PostRemoteEvent are dropped. The payload is copied byte by byte into the
    // Notice, which stays readable after the event is gone.
    void sendEventToConnectedPlayer(game::NetworkEvent* event, int player) override
    {
        auto* notice = dynamic_cast<game::PostRemoteEvent*>(event);
        if (!notice)
            return;
        const auto* p = static_cast<const std::uint8_t*>(notice->getPayload());
        notices.push_back({player, notice->getChannel(), notice->getEngineEventId(), notice->getLength(),
                           std::vector<std::uint8_t>(p, p + notice->getLength())});
    }
    // Takes its arguments in the opposite order and forwards them, so notices does not tell ready
    // players from connected ones.
    void sendEventToReadyPlayer(int player, game::NetworkEvent* event) override
    {
        sendEventToConnectedPlayer(event, player);
    }
    // Strikes are merely counted, and other events sent this way leave no trace.
    void sendEventToAll(game::NetworkEvent* event) override
    {
        if (dynamic_cast<game::ArtilleryEvent*>(event))
            ++strikeEvents;
    }
    // Keeps the event id alone; the payload of a broadcast is not recorded.
    void sendEventToAllConnections(game::NetworkEvent* event) override
    {
        auto* notice = dynamic_cast<game::PostRemoteEvent*>(event);
        if (notice)
            broadcasts.push_back(notice->getEngineEventId());
    }
    // Returns copies in the order of sending, so an index such as [0] means the first player told.
    std::vector<Notice> noticesWithId(int id) const
    {
        std::vector<Notice> out;
        for (const Notice& n : notices)
            if (n.id == id)
                out.push_back(n);
        return out;
    }
    std::vector<world::IObject*> created;
    std::vector<world::IObject*> destroyed;
    std::vector<Notice> notices;
    std::vector<int> broadcasts;
    int strikeEvents = 0;
};

// Owns one reference to each template in the map and releases it at the end. Since it is a member
// of the world, that happens after the world's destructor body has released the objects made from
// the templates.
class CommanderTemplates final : public worldtest::NeutralTemplateManager {
public:
    ~CommanderTemplates() override
    {
        for (auto& [name, t] : byName)
            t->release();
    }
    // An unknown name gives null and leaves the map unchanged.
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        const auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }
    // Takes over the caller's reference without adding one. Names must differ, since the map keeps
    // one pointer per name and releases only that one.
    void add(world::IObjectTemplate* t) { byName[t->getName()] = t; }
    std::map<std::string, world::IObjectTemplate*> byName;
};

// Remembers commanders by team and refuses the other squad requests. It is a member of the world,
// so the reference count is a fixed 1 and release() never deletes it.
class StandInCommanders final : public game::ISquadManager {
public:
    int addRef() override { return 1; }
    int getRefCount() override { return 1; }
    int release() override { return 1; }
    void* queryInterface(int) override { return nullptr; }
    bool joinSquad(int, int, int) override { return false; }
    bool leaveSquad(int, int, int, bool) override { return false; }
    bool setSquadLeader(int, int, int, bool) override { return false; }
    int getSquadLeader(int, int) override { return -1; }
    bool acceptCommand(int, int) override { return false; }
    bool offerCommand(int, int) override { return false; }
    bool resignCommander(int) override { return false; }
    bool applyForCommander(int, int) override { return false; }
    void setCommander(int team, int player) override { commanders[team] = player; }
    // Asks count first because operator[] would add a missing team with player 0. A team without
    // an entry gives -1.
    int getCommander(int team) override { return commanders.count(team) ? commanders[team] : -1; }
    world::IObject* getOverheadCamera(int) override { return nullptr; }
    void leaveOverheadView(int) override {}
    void enterOverheadView(int) override {}
    void setOverheadViewFlag(int, bool) override {}
    std::map<int, int> commanders;
};

// The remote-controlled template values of a marker.
class RemoteTemplate final : public worldtest::TestTemplate, public game::IRemoteControlledTemplate {
public:
    // The drone values start empty or 0, so a station built by addStructure carries none;
    // CommanderAssetsTest fills them in on its own control template.
    RemoteTemplate(const std::string& name, int type, float reloadSeconds)
        : TestTemplate(name, game::kClassIdRemoteControlledTemplate), type(type), reload(reloadSeconds)
    {
    }
    void* queryInterface(int id) override
    {
        // Hands out the IRemoteControlledTemplate part of the object, through which the type,
        // reload and drone values are read.
        if (id == game::kClassIdRemoteControlledTemplate)
            return static_cast<game::IRemoteControlledTemplate*>(this);
        return TestTemplate::queryInterface(id);
    }
    int getRemoteControlType() override { return type; }
    float getMinTimeBetweenActivation() override { return reload; }
    std::string getUavVehicleTemplate() override { return uavTemplate; }
    float getUavVehicleSpeed() override { return uavSpeed; }
    float getUavVehicleRadius() override { return uavRadius; }
    float getUavVehicleFlightHeight() override { return uavHeight; }
    float getUavVehicleSampleResolution() override { return uavSamples; }
    int type;
    float reload;
    std::string uavTemplate;
    float uavSpeed = 0.0f, uavRadius = 0.0f, uavHeight = 0.0f, uavSamples = 0.0f;
};

// Armor whose hit points tests set directly, also to negative values. With the maximum at 100, hit
// points of 50 mean a health of one half.
class StandInArmor final : public core::RefCounted<world::IArmorComponent> {
public:
    void* queryInterface(int id) override
    {
        return id == world::kExtArmor ? static_cast<world::IArmorComponent*>(this) : nullptr;
    }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return maxHitPoints; }
    // Exactly 0 hit points already give state 2; there is no state in between.
    int getDamageState() override { return hitPoints > 0.0f ? 0 : 2; }
    float hitPoints = 100.0f;
    float maxHitPoints = 100.0f;
};

// A launcher's weapon: fixed barrels, a speed and a strike delay; records
// the directions, the stamp, the owner and the actions it is handed.
class LauncherWeapon final : public world::Object, public kittest::FireArmAnswers {
public:
    explicit LauncherWeapon(world::IObjectTemplate* t) : world::Object(t) {}
    // These three forward to Object, so the weapon has one reference count whichever way it is
    // reached.
    int addRef() override { return Object::addRef(); }
    int getRefCount() override { return Object::getRefCount(); }
    int release() override { return Object::release(); }
    void* queryInterface(int id) override
    {
        return id == game::kIdFireArm ? static_cast<game::IFireArm*>(this) : Object::queryInterface(id);
    }
    float getStrikeDelay() override { return delaySeconds; }
    int getLaunchPointCount() override { return static_cast<int>(barrels.size()); }
    // The first argument is ignored, and i must be below getLaunchPointCount(), as it is not
    // checked here. The count is 0 until a test fills barrels.
    math::Vec3 getLaunchPoint(const math::Vec3&, int i) override { return barrels[static_cast<std::size_t>(i)]; }
    // Stored by barrel number, so a second direction for the same barrel replaces the first.
    void setLaunchDirection(const math::Vec3& d, int i) override { directions[i] = d; }
    void setStrikeStamp(unsigned tick) override { stamp = tick; }
    void setForcePrimaryInput(bool on) override { forced = on; }
    void handleAction(int action, world::IPlayer* player) override
    {
        // The two lists grow together: actionPlayers[n] is the player who came with actions[n].
        actions.push_back(action);
        actionPlayers.push_back(player);
    }
    void select() override { selected = true; }
    void setOwner(world::IPlayer* player) override { owner = player; }
    float getVelocity() override { return speed; }

    float delaySeconds = 2.0f;
    float speed = 200.0f;
    std::vector<math::Vec3> barrels;
    std::map<int, math::Vec3> directions;
    unsigned stamp = 0;
    bool forced = false;
    bool selected = false;
    world::IPlayer* owner = nullptr;
    std::vector<int> actions;
    std::vector<world::IPlayer*> actionPlayers;

protected:
    // Protected, so a weapon cannot live on the stack or be deleted from outside; it ends through
    // release().
    ~LauncherWeapon() override = default;
};

// One remote-controlled structure: root, marker and (optionally) weapon.
struct Structure {
    // The world holds a reference to each part that is not null. weapon and armor stay null when
    // addStructure is told to leave them out, so check before using them.
    worldtest::NeutralControlObject* root = nullptr;
    worldtest::CountingObject* marker = nullptr;
    LauncherWeapon* weapon = nullptr;
    StandInArmor* armor = nullptr;
};

// Free of the test framework, so it can be used without one; CommanderWorld adds the gtest base.
class CommanderWorldBase {
public:
    CommanderWorldBase()
    {
        classes = new core::ClassManager();
        core::g_classManager = classes;
        // The singleton is registered by the address of this pointer, seen as void**, which loses
        // its type. It must therefore hold exactly an IRefCounted pointer, and it must be a member
        // so that the address outlives the constructor.
        gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = reinterpret_cast<void**>(&gamePointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        world::g_objectTemplateManager = &templates;
        terrain = new FlatTerrain();
        physics::g_heightmapCluster = terrain;
        // RecordingServer::createObject looks for this very name to make a MarkerObject.
        templates.add(new worldtest::TestTemplate("UniqueTarget"));
        weaponTemplate = new worldtest::TestTemplate("launcher_gun");
        templates.add(weaponTemplate);
        structureTemplate = new worldtest::TestTemplate("structure");
        templates.add(structureTemplate);
        players.players = {&p1, &p2, &p3};
        world::g_playerManager = &players;
        game::g_squadManager = &squads;
        core::setTick(1000);
        // Starting at 100 leaves room for a test to set the clock back.
        core::setGameTime(100.0);
    }
    virtual ~CommanderWorldBase()
    {
        // The squad and player managers are unpublished first, so that nothing destroyed below can
        // find them.
        game::g_squadManager = nullptr;
        world::g_playerManager = nullptr;
        for (Structure& s : structures) {
            // The armor comes off while the root is still alive, and the world's own reference to
            // it is released after the root's.
            if (s.armor)
                s.root->setExtension(world::kExtArmor, nullptr);
            s.root->destroy(true);
            s.marker->release();
            if (s.weapon)
                s.weapon->release();
            s.root->release();
            if (s.armor)
                s.armor->release();
        }
        // Includes objects already handed to destroyObject, since that call does no more than
        // record them.
        for (world::IObject* o : server.created) {
            o->destroy(true);
            o->release();
        }
        physics::g_heightmapCluster = nullptr;
        terrain->release();
        world::g_objectTemplateManager = nullptr;
        // The registration holds the address of gamePointer, so it must go while the class manager
        // still exists.
        classes->unregisterSingleton("Game");
        classes->release();
        core::g_classManager = nullptr;
        core::setTick(0);
        core::setGameTime(0.0);
    }

    // A structure of the team whose marker has the remote-control type; it
    // joins the registry under the marker's id.
    Structure& addStructure(int team, int type, float reload, bool withWeapon = true, bool withArmor = true,
                            math::Vec3 at = math::Vec3())
    {
        WithoutObjectManager unpublished;
        Structure s;
        s.root = new worldtest::NeutralControlObject(structureTemplate);
        // The team is set on the root alone; marker and weapon hang below it as children.
        s.root->team = team;
        s.root->setPosition(at);
        // The number of structures so far makes the name unique, which the template map needs.
        auto* t = new RemoteTemplate("remote" + std::to_string(structures.size()), type, reload);
        templates.add(t);
        s.marker = new worldtest::CountingObject(t);
        s.root->addChild(s.marker);
        if (withWeapon) {
            s.weapon = new LauncherWeapon(weaponTemplate);
            s.root->addChild(s.weapon);
        }
        if (withArmor) {
            s.armor = new StandInArmor();
            s.root->setExtension(world::kExtArmor, s.armor);
        }
        structures.push_back(s);
        // Ids count up from 100 in the order of the calls, so the first structure has id 100 and
        // the next 101.
        registry.registerRemoteControlledObject(s.marker, nextId++, false);
        return structures.back();
    }

    RecordingServer server;
    CommanderTemplates templates;
    FlatTerrain* terrain = nullptr;
    world::IObjectTemplate* weaponTemplate = nullptr;
    world::IObjectTemplate* structureTemplate = nullptr;
    game::RemoteControlRegistry registry;
    // A deque: a structure stays where it is while later ones are added.
    std::deque<Structure> structures;
    int nextId = 100;
    // Name, id and team: p1 and p3 share team 1, and p2 is alone on team 2.
    worldtest::NeutralPlayer p1{"a", 1, 1}, p2{"b", 2, 2}, p3{"c", 3, 1};
    worldtest::NeutralPlayerManager players;
    StandInCommanders squads;
    core::ClassManager* classes = nullptr;
    core::IRefCounted* gamePointer = nullptr;
};

} // namespace commandertest
