// Triggers and ambient effect areas: the templates' saves read back, the
// area registry and its indexes, what an area sends and spawns, and
// triggers driven by the trigger manager (explosions, presence, movement).

#include "../Base/TemplateTestSupport.h"
#include "../../Common/NeutralGameClient.h"
#include "../../GameServer/NeutralGameServer.h"
#include "GameTemplateWorld.h"

#include "GridControlObject.h"
#include "../../../Scene/Object/NeutralPlayer.h"

#include "Core/SimulationClock.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "Game/Objects/Game/Trigger.h"
#include "Physics/PointPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::AmbientEffectArea;
using game::AmbientEffectAreaTemplate;
using game::Trigger;
using game::TriggerTemplate;

// Keeps the effect events the area sends.
class EffectRecordingServer final : public gametest::NeutralGameServer {
public:
    void sendEventToAll(game::NetworkEvent* event) override
    {
        // The type id is checked first because the cast below is unchecked; events of other types
        // are passed over.
        if (event->getTypeId() != game::AmbientEffectAreaEvent::kTypeId)
            return;
        auto* effect = static_cast<game::AmbientEffectAreaEvent*>(event);
        // Copies the fields, so the record does not depend on how long the event lives.
        sent.push_back({effect->areaId, effect->kind, effect->objectId, effect->position});
    }
    struct Sent {
        int area;
        int effect;
        int attach;
        math::Vec3 offset;
    };
    std::vector<Sent> sent;
};

// Gives the tests a world with a grid, a recording server in the place of the game singleton, and
// a registry and trigger manager of their own. Tests place objects through the helpers, which list
// them for deletion in TearDown.
class TriggerAreaTest : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
        // The grid covers -500 to 500 on both axes, which takes in every position the tests use.
        objects->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
        // Cast in two steps, so the stored address is that of the IRefCounted base reached through
        // IGameServer. The singleton is registered through a void pointer below, where no
        // conversion could correct a wrong address.
        gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        // The registration keeps the address of this pointer and not its value, so the pointer has
        // to be a fixture member and outlive SetUp.
        info.pptr = reinterpret_cast<void**>(&gamePointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
        // The tick is global, so it is put back in TearDown for the tests that follow.
        savedTick = core::getTick();
        // Starting well above 0 keeps a last fire step of 0 distinct from a real firing, which the
        // explosion test uses to show that a trigger has not fired.
        core::setTick(1000);
        areas = new game::AmbientEffectAreaRegistry();
        // Starts the area numbers at 0, which the tests count on when they expect fixed indexes.
        areas->clear();
        triggers = new game::TriggerManager();
    }
    // The objects go first, while the registry and the trigger manager they belong to still exist.
    // The singleton is unregistered after that, and the templates and base fixture follow.
    void TearDown() override
    {
        // Through the object manager, which parks objects of the object
        // cache; each at most once.
        for (world::IObject* o : made) {
            // The cache can hand the same object back to a later place call, so one pointer may be
            // listed twice. The flags keep the second entry from deleting it again.
            if (!o->isObjectDestroyed() && !(o->getFlags() & world::OFIsLocatedInObjectCache))
                objects->deleteObject(o);
            // Run inside the loop, so an object is already parked when its second entry is
            // reached.
            objects->processDestroyedObjects();
        }
        delete triggers;
        delete areas;
        part->release();
        classes->unregisterSingleton("Game");
        core::setTick(savedTick);
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }
    // Gives null both for an unknown name and for a template of another type.
    template <class T>
    T* templateOf(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? dynamic_cast<T*>(t) : nullptr;
    }
    // Creates an object at a point and lists it for TearDown. A failed creation gives null and is
    // not listed.
    world::IObject* place(world::IObjectTemplate* t, const math::Vec3& at)
    {
        math::Mat4 m;
        m.setTranslation(at);
        world::IObject* o = objects->createObject(t, 0, &m);
        if (o)
            made.push_back(o);
        return o;
    }
    // Null if the object is not an area, so tests that need it check the result.
    AmbientEffectArea* area(const std::string& name, const math::Vec3& at)
    {
        return dynamic_cast<AmbientEffectArea*>(place(templateOf<AmbientEffectAreaTemplate>(name), at));
    }
    Trigger* trigger(const std::string& name, const math::Vec3& at)
    {
        return dynamic_cast<Trigger*>(place(templateOf<TriggerTemplate>(name), at));
    }
    // A controllable object in the grid at the point, with the player in it
    // and a physics node at the velocity.
    gametemplatetest::GridControlObject* occupied(worldtest::NeutralPlayer* player, const math::Vec3& at,
                                              const math::Vec3& velocity)
    {
        auto* o = new gametemplatetest::GridControlObject(part);
        // Position and flags are set before the culler updates are processed below, so the object
        // enters the grid at its final place.
        o->setAbsolutePosition(at);
        o->updateFlags(world::OFIsRoot | world::OFIsInGrid | world::OFHasCollision | world::OFIsDynamic, 0);
        o->occupant = player;
        auto* node = new physics::PointPhysicsNode();
        node->setVelocity(velocity);
        o->setExtension(world::kExtPhysicsNode, node);
        // Drops the creating reference. The object's extension keeps the node alive, and tests
        // change its velocity later through the object.
        node->release();
        // Brings the object into the grid now; the triggers look for objects there.
        objects->processCullerUpdates();
        made.push_back(o);
        return o;
    }
    // Moves the clock before the update, so the triggers see the new tick. Thirty calls make one
    // second.
    void step()
    {
        core::advanceTicks(1);
        triggers->update();
    }

    gametemplatetest::GameTemplates gameTemplates;
    EffectRecordingServer server;
    // The registered singleton refers to this pointer itself, so it must stay in place until the
    // name is unregistered.
    core::IRefCounted* gamePointer = nullptr;
    unsigned savedTick = 0;
    game::AmbientEffectAreaRegistry* areas = nullptr;
    game::TriggerManager* triggers = nullptr;
    // Shared by the controllable objects and the explosion source. The fixture holds the creating
    // reference and releases it after the objects are gone.
    worldtest::TestTemplate* part = new worldtest::TestTemplate("part", 38014, 9002);
    std::vector<world::IObject*> made;
};

TEST_F(TriggerAreaTest, TemplateSavesReadBack)
{
    // The second Trigger row gives its lines in another order than the expected text: a save
    // follows the template's own order. Its chance of 1.5 comes back as 1.
    const struct {
        const char* type;
        const char* lines;
        const char* expected; // the template's own lines, after the bundle's
    } cases[] = {
        {"Trigger", "", "ObjectTemplate.triggerId -1\nObjectTemplate.events 0\n"
                        "ObjectTemplate.minimumTimeBetweenTriggering 1\n"},
        {"Trigger",
         "ObjectTemplate.radius 12.5\nObjectTemplate.triggerId 3\nObjectTemplate.events 9\n"
         "ObjectTemplate.chance 1.5\nObjectTemplate.averageTimeBetweenTests 4\n"
         "ObjectTemplate.minimumTimeBetweenTriggering 2\nObjectTemplate.triggerForEachActivatingPlayer 1",
         "ObjectTemplate.triggerId 3\nObjectTemplate.radius 12.5\nObjectTemplate.events 9\n"
         "ObjectTemplate.averageTimeBetweenTests 4\nObjectTemplate.triggerForEachActivatingPlayer 1\n"
         "ObjectTemplate.chance 1\nObjectTemplate.minimumTimeBetweenTriggering 2\n"},
        {"AmbientEffectArea", "", "ObjectTemplate.triggerId -1\n"},
        {"AmbientEffectArea",
         "ObjectTemplate.radius 4\nObjectTemplate.triggerId 3\nObjectTemplate.playAtEventPosition 1\n"
         "ObjectTemplate.numNetworkedEffects 2\nObjectTemplate.projectOnHeightmap 0\n"
         "ObjectTemplate.linkedEffectContainer e_smoke",
         "ObjectTemplate.radius 4\nObjectTemplate.triggerId 3\nObjectTemplate.playAtEventPosition 1\n"
         "ObjectTemplate.numNetworkedEffects 2\nObjectTemplate.projectOnHeightmap 0\n"
         "ObjectTemplate.linkedEffectContainer e_smoke\n"},
    };
    for (const auto& c : cases) {
        // Every case reuses the name t, so the templates are deleted after each save to free it.
        run(std::string("ObjectTemplate.create ") + c.type + " t\n" + c.lines);
        const std::string saved = save("t");
        const std::string expected = c.expected;
        // Guards the subtraction below: the sizes are unsigned, and a save shorter than the
        // expected text would wrap round to a huge offset.
        ASSERT_GE(saved.size(), expected.size()) << saved;
        EXPECT_EQ(saved.substr(saved.size() - expected.size()), expected) << saved;
        templates->deleteTemplates(false);
        // Feeds the complete save to a new template, the lines ahead of the compared part
        // included. Saving that one must give the same text again.
        run(std::string("ObjectTemplate.create ") + c.type + " t\n" + saved);
        EXPECT_EQ(save("t"), saved);
        templates->deleteTemplates(false);
    }
    // The chance is stored within 0..1.
    run("ObjectTemplate.create Trigger t\nObjectTemplate.chance -1");
    EXPECT_EQ(templateOf<TriggerTemplate>("t")->getChance(), 0.0f);
    EXPECT_EQ(line("ObjectTemplate.radius 3"), "");
    run("ObjectTemplate.create AmbientEffectArea a");
    // On by default and therefore absent from the default area's save above; the line is written
    // only when the setting is turned off.
    EXPECT_TRUE(templateOf<AmbientEffectAreaTemplate>("a")->getProjectOnHeightmap());
    EXPECT_TRUE(templateOf<AmbientEffectAreaTemplate>("a")->getAttachToActivator());
}

TEST_F(TriggerAreaTest, AreasNumberInCreationOrderAndLeaveTheRegistry)
{
    run("ObjectTemplate.create AmbientEffectArea a\nObjectTemplate.triggerId 4");
    run("ObjectTemplate.create AmbientEffectArea b\nObjectTemplate.triggerId 5");
    AmbientEffectArea* first = area("a", math::Vec3());
    AmbientEffectArea* second = area("b", math::Vec3());
    AmbientEffectArea* third = area("a", math::Vec3());
    ASSERT_TRUE(first && second && third);
    // Numbers run across templates: a, b, a become 0, 1, 2 in the order they are made.
    EXPECT_EQ(first->getAreaIndex(), 0u);
    EXPECT_EQ(second->getAreaIndex(), 1u);
    EXPECT_EQ(third->getAreaIndex(), 2u);
    EXPECT_EQ(areas->find(1), second);

    std::vector<world::IObject*> found;
    EXPECT_TRUE(areas->collectByTriggerId(4, found));
    // The matches come in index order, and the area with trigger id 5 between them is left out.
    EXPECT_EQ(found, (std::vector<world::IObject*>{first, third}));
    // Emptied so that the next check sees the failed search alone.
    found.clear();
    EXPECT_FALSE(areas->collectByTriggerId(9, found));
    EXPECT_TRUE(found.empty());

    objects->deleteObject(second);
    objects->processDestroyedObjects();
    // Leaving makes a gap: index 1 is vacant while the other two areas keep 0 and 2.
    EXPECT_EQ(areas->find(1), nullptr);
    EXPECT_EQ(areas->size(), 2u);
    EXPECT_FALSE(game::playReceivedAmbientEffect(1, 0, nullptr, math::Vec3())) << "an unknown area";
    // Brought back from the object cache, it joins again under its index.
    AmbientEffectArea* again = area("b", math::Vec3());
    // The index is read from the area rather than assumed; what counts is that the registry finds
    // the area under it.
    EXPECT_EQ(areas->find(again->getAreaIndex()), again);
    EXPECT_EQ(areas->size(), 3u);

    // A cleared registry (a level unloaded) numbers from 0 again.
    areas->clear();
    EXPECT_EQ(area("a", math::Vec3())->getAreaIndex(), 0u);
    EXPECT_EQ(areas->size(), 1u);
}

TEST_F(TriggerAreaTest, TheServerSendsItsChoiceOnlyForNetworkedEffects)
{
    run("ObjectTemplate.create AmbientEffectArea quiet\nObjectTemplate.radius 5");
    run("ObjectTemplate.create AmbientEffectArea loud\nObjectTemplate.radius 5\n"
        "ObjectTemplate.numNetworkedEffects 1");
    run("ObjectTemplate.create AmbientEffectArea still\nObjectTemplate.numNetworkedEffects 1");
    run("ObjectTemplate.create AmbientEffectArea atEvent\nObjectTemplate.numNetworkedEffects 1\n"
        "ObjectTemplate.playAtEventPosition 1");
    // Creation order fixes the indexes: quiet is 0 and loud is 1, which is the area number
    // expected in the events below.
    AmbientEffectArea* quiet = area("quiet", math::Vec3(10, 2, 10));
    AmbientEffectArea* loud = area("loud", math::Vec3(10, 2, 10));
    quiet->playEffect({}, math::Vec3());
    EXPECT_TRUE(server.sent.empty()) << "no networked effects: nothing sent";

    // Random offsets stay within the radius, on the ground plane.
    for (int i = 0; i < 50; ++i)
        loud->playEffect({}, math::Vec3());
    ASSERT_EQ(server.sent.size(), 50u);
    bool spread = false;
    for (const auto& s : server.sent) {
        EXPECT_EQ(s.area, 1);
        EXPECT_EQ(s.effect, 0) << "no container: effect 0";
        EXPECT_EQ(s.attach, 0);
        // The squared distance is compared with 5 * 5 = 25, plus a little room for rounding.
        EXPECT_LE(s.offset.x * s.offset.x + s.offset.z * s.offset.z, 25.0001f);
        EXPECT_EQ(s.offset.y, 0.0f) << "no terrain";
        // Shows that the places really vary: at least one of the fifty must lie more than 0.5 away
        // along x. An area that sent zero every time would pass the radius check alone.
        spread = spread || std::fabs(s.offset.x) > 0.5f;
    }
    EXPECT_TRUE(spread);

    server.sent.clear();
    // The event lies far off at (50, 0, 50), but without playAtEventPosition its place does not
    // count.
    area("still", math::Vec3(1, 0, 1))->playEffect({}, math::Vec3(50, 0, 50));
    ASSERT_EQ(server.sent.size(), 1u);
    EXPECT_EQ(server.sent[0].offset.x, 0.0f) << "radius 0: the area's own place";
    EXPECT_EQ(server.sent[0].offset.z, 0.0f);
    area("atEvent", math::Vec3(1, 0, 1))->playEffect({}, math::Vec3(4, 9, -3));
    ASSERT_EQ(server.sent.size(), 2u);
    // Offsets are relative to the area: 4 - 1 = 3 along x and -3 - 1 = -4 along z.
    EXPECT_EQ(server.sent[1].offset.x, 3.0f) << "the event's place";
    EXPECT_EQ(server.sent[1].offset.z, -4.0f);

    // An offset that is not finite is not sent.
    templateOf<AmbientEffectAreaTemplate>("loud")->setRadius(INFINITY);
    // The existing area follows the change at once because it takes its radius from the template.
    // An infinite radius gives an offset that is not finite.
    loud->playEffect({}, math::Vec3());
    EXPECT_EQ(server.sent.size(), 2u);
    // Put back, so that the client check below cannot pass because of the bad radius.
    templateOf<AmbientEffectAreaTemplate>("loud")->setRadius(5.0f);

    // A client with networked effects leaves them to the server.
    game.server = false;
    // The recording server is still installed, so an event sent by the client side would raise the
    // count.
    loud->playEffect({}, math::Vec3());
    EXPECT_EQ(server.sent.size(), 2u);
}

TEST_F(TriggerAreaTest, SpawnedEffectsComeFromTheContainerTreeUpToTheLimit)
{
    run("ObjectTemplate.create AmbientEffectArea a\nObjectTemplate.numNetworkedEffects 2");
    AmbientEffectArea* a = area("a", math::Vec3(3, 0, 3));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->spawnEffect(math::Vec3(), 0, nullptr)) << "no container";

    // A bundle of two effects: entries 0 (the bundle), 1 and 2.
    // An id of its own: the object cache files parked objects by template id.
    auto* bundle = new worldtest::TestTemplate("effects", world::kClassIdBundleTemplate, 9001);
    // Two children give the tree three entries, which makes 3 the first number outside it.
    bundle->childCount = 2;
    world::IObject* container = place(bundle, math::Vec3());
    a->setEffectContainer(container);
    // The refused calls come before the first success, so the live count of 0 also shows that they
    // left nothing behind.
    EXPECT_FALSE(a->spawnEffect(math::Vec3(), 3, nullptr)) << "outside the tree";
    EXPECT_FALSE(a->spawnEffect(math::Vec3(NAN, 0, 0), 1, nullptr));
    EXPECT_FALSE(a->spawnEffect(math::Vec3(0, INFINITY, 0), 1, nullptr));
    EXPECT_EQ(a->countLiveEffects(), 0u);

    // Takes the path of a received event: the registry finds the area by its index, and the area
    // spawns entry 2 at the given offset.
    ASSERT_TRUE(game::playReceivedAmbientEffect(static_cast<int>(a->getAreaIndex()), 2, nullptr,
                                                math::Vec3(1, 2, 3)));
    world::IObject* effect = a->getFirstChild();
    ASSERT_NE(effect, nullptr) << "hangs under the area";
    EXPECT_EQ(effect->getTemplate(), bundle);
    // The effect's own position is the offset passed in, since it is a child of the area.
    EXPECT_EQ(effect->getPosition().z, 3.0f);
    EXPECT_EQ(static_cast<worldtest::CountingObject*>(effect)->events, std::vector<int>{0}) << "started";

    // Eleven live effects at most: the twelfth is refused and not kept.
    for (int i = 1; i < 11; ++i)
        EXPECT_TRUE(a->spawnEffect(math::Vec3(), 1, nullptr)) << i;
    // One effect came from the received event and ten from the loop, which starts at 1 for that
    // reason.
    EXPECT_EQ(a->countLiveEffects(), 11u);
    int children = 0;
    for (world::IObject* c = a->getFirstChild(); c; c = c->getNextSibling())
        ++children;
    EXPECT_EQ(children, 11);
    EXPECT_FALSE(a->spawnEffect(math::Vec3(), 1, nullptr));
    // Counts down over the same list after the refused spawn. Eleven children bring 11 to 0; a
    // twelfth left attached would bring it to -1.
    for (world::IObject* c = a->getFirstChild(); c; c = c->getNextSibling())
        --children;
    EXPECT_EQ(children, 0) << "the twelfth is not attached";
    EXPECT_EQ(a->countLiveEffects(), 11u);
    // Removing one effect takes the live count from 11 to 10, so one more fits under the limit.
    objects->deleteObject(effect);
    objects->processDestroyedObjects();
    EXPECT_TRUE(a->spawnEffect(math::Vec3(), 1, nullptr)) << "room again";

    // The event itself: executed by a client, ignored by a server.
    AmbientEffectArea* other = area("a", math::Vec3(9, 0, 9));
    other->setEffectContainer(container);
    auto* received =
        new game::AmbientEffectAreaEvent(static_cast<int>(other->getAreaIndex()), 1, 0, math::Vec3(2, 0, 2));
    // Execution reports success even where it does nothing, so the missing child and not the
    // result shows that the event was ignored.
    EXPECT_TRUE(received->execute());
    EXPECT_EQ(other->getFirstChild(), nullptr) << "no client here";
    gametest::NeutralGameClient client;
    // The global points to a local object, so it is set back to null as soon as the event has run.
    game::g_gameClient = &client;
    EXPECT_TRUE(received->execute());
    game::g_gameClient = nullptr;
    received->release();
    ASSERT_NE(other->getFirstChild(), nullptr);
    EXPECT_EQ(other->getFirstChild()->getPosition().x, 2.0f);

    // The server picks among the networked effects of a bundle.
    a->playEffect({}, math::Vec3());
    ASSERT_EQ(server.sent.size(), 1u);
    // Entry 0 is the bundle itself and is not chosen; two networked effects leave 1 and 2. The
    // choice is random, so a range is checked.
    EXPECT_GE(server.sent[0].effect, 1);
    EXPECT_LE(server.sent[0].effect, 2);
    bundle->release();
}

TEST_F(TriggerAreaTest, AnExplosionFiresOncePerMinimumTime)
{
    run("ObjectTemplate.create AmbientEffectArea a\nObjectTemplate.triggerId 7\n"
        "ObjectTemplate.numNetworkedEffects 1");
    run("ObjectTemplate.create Trigger t\nObjectTemplate.triggerId 7\nObjectTemplate.radius 10\n"
        "ObjectTemplate.events 8\nObjectTemplate.chance 1");
    run("ObjectTemplate.create Trigger never\nObjectTemplate.triggerId 7\nObjectTemplate.radius 10\n"
        "ObjectTemplate.events 8");
    run("ObjectTemplate.create Trigger orphan\nObjectTemplate.triggerId 8\nObjectTemplate.radius 10\n"
        "ObjectTemplate.events 8\nObjectTemplate.chance 1");
    // The areas' trigger id is the link: this one serves both triggers with id 7 and leaves the
    // one with id 8 without an area.
    area("a", math::Vec3(0, 0, 0));
    Trigger* t = trigger("t", math::Vec3(0, 0, 0));
    // Stands 100 away, so the first explosions near the origin are outside its radius of 10.
    Trigger* never = trigger("never", math::Vec3(100, 0, 0));
    Trigger* orphan = trigger("orphan", math::Vec3(0, 0, 0));
    ASSERT_TRUE(t && never && orphan);
    EXPECT_EQ(triggers->getTriggers().size(), 3u);
    // Purging links the triggers to their areas and drops those that have none, so it has to come
    // after the areas are placed.
    triggers->purge();
    EXPECT_EQ(triggers->getTriggers().size(), 2u) << "a trigger without areas is dropped";
    EXPECT_EQ(t->getLinkedAreaCount(), 1u);

    // Three units from t, well inside its radius of 10.
    world::IObject* blast = place(part, math::Vec3(3, 0, 0));
    triggers->notifyTriggers(game::TEKExplosion, blast);
    ASSERT_EQ(server.sent.size(), 1u);
    // The minimum time is at its default of 1 second, or 30 steps. After 15 steps the trigger is
    // held back; after 15 more it has waited exactly 30 and may fire.
    core::advanceTicks(15);
    triggers->notifyTriggers(game::TEKExplosion, blast);
    EXPECT_EQ(server.sent.size(), 1u) << "half a second later";
    core::advanceTicks(15);
    triggers->notifyTriggers(game::TEKExplosion, blast);
    EXPECT_EQ(server.sent.size(), 2u) << "a second later";

    // Chance 0 never fires, wherever the draws fall.
    blast->setAbsolutePosition(math::Vec3(100, 0, 3));
    for (int i = 0; i < 200; ++i) {
        // Each round waits 31 steps, longer than the minimum time, so the waiting time cannot be
        // what keeps the trigger quiet. The blast is now about 100 from t, which therefore adds no
        // events of its own.
        core::advanceTicks(31);
        triggers->notifyTriggers(game::TEKExplosion, blast);
    }
    EXPECT_EQ(server.sent.size(), 2u);
    // Still the initial value; a firing would have left a step above 1000.
    EXPECT_EQ(never->getLastFireStep(), 0u);
}

TEST_F(TriggerAreaTest, MovementTriggersIgnoreAStillPlayer)
{
    run("ObjectTemplate.create AmbientEffectArea a\nObjectTemplate.triggerId 2\n"
        "ObjectTemplate.numNetworkedEffects 1");
    run("ObjectTemplate.create Trigger moving\nObjectTemplate.triggerId 2\nObjectTemplate.radius 6\n"
        "ObjectTemplate.events 4\nObjectTemplate.chance 1");
    area("a", math::Vec3());
    Trigger* t = trigger("moving", math::Vec3(20, 1, 20));
    ASSERT_NE(t, nullptr);
    // Links the trigger to its area before the steps begin; a movement can send an event only
    // through a linked area.
    triggers->purge();
    worldtest::NeutralPlayer player("p", 0, 1);
    // One unit from the trigger and within its radius of 6, with velocity zero.
    gametemplatetest::GridControlObject* soldier = occupied(&player, math::Vec3(21, 1, 20), math::Vec3());
    // Three seconds, enough for the manager to notice the player. Presence is confirmed next, so
    // the empty event list is due to standing still and not to an overlooked player.
    for (int i = 0; i < 90; ++i)
        step();
    EXPECT_TRUE(triggers->isActive(t)) << "the player is inside";
    EXPECT_EQ(t->getObjectsInside(), std::vector<world::IObject*>{soldier});
    EXPECT_TRUE(server.sent.empty()) << "standing still";

    // Changes the velocity alone. The position stays the same, so the trigger goes by the node's
    // velocity and not by distance covered.
    physics::getPhysicsNode(soldier)->setVelocity(math::Vec3(0.5f, 0, 0));
    step();
    step();
    ASSERT_EQ(server.sent.size(), 1u) << "walking";
    // Then once per minimum time while walking on.
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_EQ(server.sent.size(), 2u);

    // A radius that is no positive finite number holds nobody.
    for (float radius : {-6.0f, INFINITY, NAN}) {
        // The trigger reads the radius from its template, so the change reaches the one already
        // placed.
        templateOf<TriggerTemplate>("moving")->setRadius(radius);
        // Scans directly instead of waiting for the manager, so each radius gets its own answer.
        EXPECT_FALSE(t->scanObjects()) << radius;
    }
    // Restored, so that the trigger below becomes inactive because of the dead player and not
    // because of the radius.
    templateOf<TriggerTemplate>("moving")->setRadius(6.0f);

    // A dead player is not present.
    player.alive = false;
    // Two seconds for the manager to notice. The object still has its walking velocity and its
    // place inside the radius, so the player's death alone ends the presence and the events.
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_FALSE(triggers->isActive(t));
    EXPECT_EQ(server.sent.size(), 2u);
}

} // namespace
