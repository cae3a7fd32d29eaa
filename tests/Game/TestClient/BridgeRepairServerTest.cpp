// Bridge sections in play on the whole server in process with the hooks
// library: destroyable obstacles the AI uses, made on the co-op layout
// once the round is open, become the AI's tracked objects with a repair
// direction towards the next section; destroying one makes it a repair
// site, repairing it back makes it none.

#include "BridgeHooks.h"
#include "tests/AI/Support/BotDriver.h"

#include "Game/GameLogic/ServerGameLogic.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectHierarchy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class BridgeRepairServerTest : public ai::test::BotDriverTest {
protected:
    BridgeRepairServerTest() : BotDriverTest("qv_bridge_repair") {}

    // Runs the fixture's console lines; false with the first line the
    // console refused.
    static bool runFixture(const std::string& name, std::string& why)
    {
        std::ifstream in(std::string(QV_TEST_FIXTURES) + "/AI/bridge_repair/" + name);
        if (!in) {
            why = "no fixture " + name;
            return false;
        }
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line.rfind("rem", 0) == 0)
                continue;
            std::string output;
            io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
            if (output.find("rror") != std::string::npos || output.find("nknown") != std::string::npos) {
                why = line + ": " + output;
                return false;
            }
        }
        return true;
    }

    static std::vector<world::IObject*> sections()
    {
        std::vector<world::IObject*> found;
        for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            if (object && !object->isObjectDestroyed() && object->getTemplate() &&
                object->getTemplate()->getName() == "test_bridge_section" && !object->getParent())
                found.push_back(object);
        }
        return found;
    }
};

TEST_F(BridgeRepairServerTest, ADestroyedSectionIsARepairSiteUntilItIsRepaired)
{
    ASSERT_TRUE(startCoopLayout(4));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(run([&] { return logic->isRoundOpen(); }, 20.0));
    ai::test::TrackedObjectsView view;
    ASSERT_TRUE(h->trackedObjectsView(-30.0f, 0.0f, 10.0f, 1, &view));
    const int before = view.tracked;

    std::string why;
    ASSERT_TRUE(runFixture("bridge_sections.con", why)) << why;
    std::vector<world::IObject*> made;
    ASSERT_TRUE(run([&] {
        made = sections();
        return made.size() == 2;
    }, 5.0));
    // Both sections are tracked; neither is marked while whole.
    ASSERT_TRUE(run([&] { return h->trackedObjectsView(-30.0f, 0.0f, 10.0f, 1, &view) && view.tracked == before + 2; },
                    5.0))
        << "tracked " << view.tracked;
    EXPECT_EQ(view.marked, 0);
    EXPECT_FALSE(view.siteFound);

    // The section at z = 10 destroyed: a repair site, its direction towards
    // the section at z = 13, no attacker (-1).
    world::IObject* near = made[0]->getAbsolutePosition().z < 11.0f ? made[0] : made[1];
    world::IArmorComponent* armor = world::findArmorComponent(near);
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(0.0f);
    ASSERT_TRUE(run([&] { return h->trackedObjectsView(-30.0f, 0.0f, 8.0f, 1, &view) && view.siteFound; }, 5.0));
    EXPECT_EQ(view.marked, 1);
    EXPECT_NEAR(view.siteDistanceSquared, 4.0f, 0.5f);
    EXPECT_NEAR(view.direction[2], 1.0f, 0.01f);
    EXPECT_EQ(view.value, -1);

    // Repaired back above 0 hit points: no repair site is left.
    armor->repair(50.0f);
    EXPECT_GT(armor->getHitPoints(), 0.0f);
    ASSERT_TRUE(run([&] { return h->trackedObjectsView(-30.0f, 0.0f, 8.0f, 1, &view) && !view.siteFound; }, 5.0));
    EXPECT_EQ(view.marked, 0);
    EXPECT_EQ(view.tracked, before + 2);
}

} // namespace
