// The sample level's moving props in the real server: the crate and the
// turnstile carry their network state from the level load on, with network
// ids; the crate falls to the ground and, once there, has nothing new to
// send; the turnstile keeps turning.

#include "AppTestSupport.h"

#include "Core/System.h"
#include "Game/Common/Networkable.h"
#include "Game/Main/Application.h"
#include "Game/Objects/Base/RotationalBundle.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

struct SampleLevelObjects : ::testing::Test {
    std::unique_ptr<game::test::WorkingFolder> folder;
    game::ApplicationShell shell;
    game::Application* app = nullptr;

    void SetUp() override
    {
        folder = std::make_unique<game::test::WorkingFolder>("qv_sample_objects");
        fs::create_directories("mods");
        game::test::copySampleMod("mods/qv7300");
        game::setTextConsoleFactory(&game::test::noScreen);
        core::g_system = new core::System();
        game::Application::lastFrameTime = 0.0;
        ASSERT_TRUE(shell.init("+dedicated 1 +modPath mods/qv7300 +port 0"));
        app = shell.application();
    }
    void TearDown() override
    {
        if (app)
            app->shutdown();
        shell.destroyApplication();
        core::g_system->release();
        core::g_system = nullptr;
        game::setTextConsoleFactory(nullptr);
        folder.reset();
    }
    // The level's root object made from the named template.
    static world::IObject* levelObject(const std::string& templateName)
    {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* o = entry.second;
            if (o && !o->getParent() && o->getTemplate() && o->getTemplate()->getName() == templateName)
                return o;
        }
        return nullptr;
    }
};

TEST_F(SampleLevelObjects, TheCrateFallsToRestAndTheTurnstileTurnsWithTheirNetworkStates)
{
    ASSERT_NE(world::g_objectManager, nullptr);
    world::IObject* crate = levelObject("sample_crate");
    world::IObject* post = levelObject("sample_turnstile");
    ASSERT_NE(post, nullptr);
    auto* turnstile = dynamic_cast<world::RotationalBundle*>(post->getFirstChild());
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(turnstile, nullptr);
    game::NetworkableBase* crateState = game::networkableOf(crate);
    game::NetworkableBase* turnstileState = game::networkableOf(turnstile);
    ASSERT_NE(crateState, nullptr);
    ASSERT_NE(turnstileState, nullptr);
    EXPECT_NE(crateState->id, 0);
    EXPECT_NE(turnstileState->id, 0);
    EXPECT_NE(crateState->id, turnstileState->id);
    EXPECT_EQ(game::networkableOf(post), nullptr);
    // The rocks carry none.
    EXPECT_EQ(game::networkableOf(levelObject("sample_rock")), nullptr);

    const float start = crate->getAbsolutePosition().y;
    const float yaw = turnstile->getRotation().x;
    // Frames until the crate stops.
    float last = start;
    int still = 0;
    for (int frame = 0; frame < 300 && still < 15; ++frame) {
        ASSERT_TRUE(app->frame());
        const float y = crate->getAbsolutePosition().y;
        still = y == last ? still + 1 : 0;
        last = y;
    }
    EXPECT_GE(still, 15);
    EXPECT_LT(last, 1.0f);
    EXPECT_GT(last, -0.5f);
    EXPECT_NE(turnstile->getRotation().x, yaw);
    // At rest the crate has nothing new to send: a capture after some more
    // frames marks nothing.
    std::uint32_t mask = 0;
    ASSERT_TRUE(crateState->captureState(mask));
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_TRUE(app->frame());
    mask = 0;
    ASSERT_TRUE(crateState->captureState(mask));
    EXPECT_EQ(mask, 0u);
}

} // namespace
