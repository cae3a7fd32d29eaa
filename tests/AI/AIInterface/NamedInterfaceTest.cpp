// The rules of the game's named interfaces: who registers a name, when it
// is removed, which cache entry a name tests; and the game AI manager's
// keep flag and radio tables.

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/NamedInterface.h"
#include "AITestWorld.h"
#include "Game/GameLogic/MessageManager.h"
#include "RecordingLibraryInterfaces.h"

#include <gtest/gtest.h>

namespace {

using ai::AIInterfaceCache;

struct ITerrainStandIn {
    virtual ~ITerrainStandIn() = default;
};
struct IRendererStandIn {
    virtual ~IRendererStandIn() = default;
};
struct IGameStandIn {
    virtual ~IGameStandIn() = default;
};
// "IAITerrain" refreshes the caches; "IAIGame" does not.
using Terrain = ai::NamedInterface<ITerrainStandIn, ai::named::kTerrain>;
using Renderer = ai::NamedInterface<IRendererStandIn, ai::named::kDebugRenderer>;
using Game = ai::NamedInterface<IGameStandIn, ai::named::kGame>;

struct NamedInterfaceTest : ::testing::Test {
    ai::test::AITestWorld world;
    void SetUp() override { AIInterfaceCache::clear(); }
    void TearDown() override { AIInterfaceCache::clear(); }
    void* registeredAs(const char* name) { return world.classes().getSimpleSingleton(name); }
};

TEST_F(NamedInterfaceTest, TheFirstOfANameStaysRegisteredAndARefreshingNameUpdatesBothSides)
{
    ai::test::RecordingServerUpdater libraryUpdater(&world.classes());
    auto* first = new Terrain();
    void* firstInterface = static_cast<ITerrainStandIn*>(first);
    // A refreshing name fetched itself and told the library.
    EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAITerrain), firstInterface);
    EXPECT_EQ(libraryUpdater.updates, 1);

    auto* second = new Terrain();
    EXPECT_EQ(registeredAs("IAITerrain"), firstInterface);
    delete second;
    EXPECT_EQ(registeredAs("IAITerrain"), firstInterface);
    EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAITerrain), firstInterface);

    delete first;
    EXPECT_EQ(registeredAs("IAITerrain"), nullptr);
    EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAITerrain), nullptr);
    EXPECT_EQ(libraryUpdater.updates, 2);
}

TEST_F(NamedInterfaceTest, ANameWithoutRefreshIsSeenOnlyAtTheNextFetch)
{
    Game first;
    EXPECT_NE(registeredAs("IAIGame"), nullptr);
    // Not fetched yet: a second object also registers (and is refused by
    // the registry, which keeps the first).
    Game second;
    EXPECT_EQ(registeredAs("IAIGame"), static_cast<IGameStandIn*>(&first));
    AIInterfaceCache::fetchAll();
    EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAIGame), static_cast<IGameStandIn*>(&first));
}

TEST_F(NamedInterfaceTest, TheDebugRendererTestsOnlyTheSecondBlock)
{
    // Something else in the first block's entry does not stop it.
    world.classes().registerSimpleSingleton("IDebugRenderer", &world);
    AIInterfaceCache::fetchInterfaces();
    ASSERT_NE(AIInterfaceCache::get(AIInterfaceCache::IDebugRenderer), nullptr);
    ASSERT_EQ(AIInterfaceCache::get(AIInterfaceCache::IDebugRenderer2), nullptr);
    world.classes().unregisterSimpleSingleton("IDebugRenderer");
    {
        Renderer renderer;
        EXPECT_EQ(registeredAs("IDebugRenderer"), static_cast<IRendererStandIn*>(&renderer));
        AIInterfaceCache::fetchAll();
        // Both blocks hold the same pointer.
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IDebugRenderer),
                  AIInterfaceCache::get(AIInterfaceCache::IDebugRenderer2));
        Renderer second;
    }
    EXPECT_EQ(registeredAs("IDebugRenderer"), nullptr);
}

TEST_F(NamedInterfaceTest, TheKeepFlagSparesTheGameInterfacesOnceAndPerLevelObjectsAlwaysGo)
{
    ai::GameAIManager manager;
    manager.createGameInterfaces();
    manager.prepareLevel();
    void* timer = registeredAs("IQVTimer");
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(registeredAs("IQVCollisionHandler"), nullptr);
    // A second create makes no new interface objects.
    manager.createGameInterfaces();
    EXPECT_EQ(registeredAs("IQVTimer"), timer);

    manager.setKeepInterfaces(true);
    manager.destroyGameInterfaces();
    EXPECT_FALSE(manager.getKeepInterfaces());
    EXPECT_EQ(registeredAs("IQVTimer"), timer);
    EXPECT_EQ(registeredAs("IQVCollisionHandler"), nullptr);
    EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IQVTimer), timer);

    manager.destroyGameInterfaces();
    EXPECT_EQ(registeredAs("IQVTimer"), nullptr);
    EXPECT_FALSE(manager.areInterfacesCreated());
}

TEST_F(NamedInterfaceTest, RadioBindingsAreInsertedOnceAndCodeFiveIsNeverBound)
{
    ai::GameAIManager manager;
    const std::map<std::string, int> gameIds = {{"medic", 40}, {"need_ammo", 41}, {"roger_that", 40}};
    manager.setRadioMessageLookup([&](const std::string& name) {
        auto it = gameIds.find(name);
        return it == gameIds.end() ? -1 : it->second;
    });
    manager.addAIRadioMessage("medic", 1.5f, 2.0f, 3.0f);
    manager.addAIRadioMessage("medic", 9.0f, 9.0f, 9.0f);
    // Same game id as "medic": its settings stay, the code gets the id.
    manager.addAIRadioMessage("roger_that", 7.0f, 7.0f, 7.0f);
    // No AI code: ignored.
    manager.addAIRadioMessage("not_a_radio_message", 1.0f, 1.0f, 1.0f);

    ai::RadioMessageInfo info;
    ASSERT_TRUE(manager.getRadioMessageInfo(40, info));
    EXPECT_EQ(info.code, 3);
    EXPECT_FLOAT_EQ(info.first, 1.5f);
    EXPECT_FLOAT_EQ(info.third, 3.0f);
    int id = -1;
    ASSERT_TRUE(manager.getGameRadioMessageId(3, id));
    EXPECT_EQ(id, 40);
    ASSERT_TRUE(manager.getGameRadioMessageId(6, id));
    EXPECT_EQ(id, 40);
    EXPECT_FALSE(manager.getRadioMessageInfo(41, info));
    EXPECT_FALSE(manager.getGameRadioMessageId(5, id));
    EXPECT_EQ(manager.getRadioCode("COMMSL_COMRADIO_divide"), 21);
    EXPECT_EQ(manager.getRadioCode("bail_out"), 0);

    // A name that is not a game radio message binds id 255.
    manager.addAIRadioMessage("need_repair", 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(manager.getGameRadioMessageId(4, id));
    EXPECT_EQ(id, 255);
}

// Without a lookup of its own the manager asks the game logic's message
// tables, as they are when the binding is made: a binding made before the
// level's tables exist keeps id 255, one made after them gets the
// message's id.
TEST_F(NamedInterfaceTest, RadioBindingsTakeTheGameIdFromTheMessageTablesOfTheirTime)
{
    ai::GameAIManager manager;
    manager.addAIRadioMessage("need_repair", 1.0f, 0.0f, 0.0f);
    game::MessageManager messages("", "", "");
    for (const char* name : {"need_ammo", "medic", "need_repair"})
        ASSERT_GE(messages.addMessage(name), 0);
    game::setMessageManager(&messages);
    manager.addAIRadioMessage("medic", 1.0f, 0.0f, 0.0f);
    manager.addAIRadioMessage("need_repair", 1.0f, 0.0f, 0.0f);
    game::setMessageManager(nullptr);
    int id = -1;
    ASSERT_TRUE(manager.getGameRadioMessageId(3, id));
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(manager.getGameRadioMessageId(4, id));
    EXPECT_EQ(id, 255);
    ai::RadioMessageInfo info;
    ASSERT_TRUE(manager.getRadioMessageInfo(1, info));
    EXPECT_EQ(info.code, 3);
}

} // namespace
