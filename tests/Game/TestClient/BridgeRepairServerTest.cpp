// Bridge sections in play on the whole server in process with the hooks
// library: destroyable obstacles the AI uses, made on the co-op layout
// once the round is open, become the AI's tracked objects with a repair
// direction towards the next section; destroying one makes it a repair
// site, repairing it back makes it none. An engineer bot of AIMain in a
// squad beside a destroyed section chooses to repair it, walks onto it and
// works on it with its field tool in hand until it stands again.

#include "BridgeHooks.h"
#include "ItemsHooks.h"
#include "tests/AI/Support/BotDriver.h"

#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/ISoldier.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectHierarchy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class BridgeRepairServerTest : public ai::test::BotDriverTest {
protected:
    BridgeRepairServerTest() : BotDriverTest("qv_bridge_repair") {}

    // Runs the fixture's console lines, each object placed shifted by the
    // offset; false with the first line the console refused.
    static bool runFixture(const std::string& name, std::string& why, const math::Vec3& shift = math::Vec3())
    {
        const std::string place = "Object.absolutePosition ";
        std::ifstream in(std::string(QV_TEST_FIXTURES) + "/AI/bridge_repair/" + name);
        if (!in) {
            why = "no fixture " + name;
            return false;
        }
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line.rfind("rem", 0) == 0)
                continue;
            float x = 0.0f, y = 0.0f, z = 0.0f;
            if (line.rfind(place, 0) == 0 &&
                std::sscanf(line.c_str() + place.size(), "%f/%f/%f", &x, &y, &z) == 3)
                line = place + std::to_string(x + shift.x) + "/" + std::to_string(y + shift.y) + "/" +
                       std::to_string(z + shift.z);
            std::string output;
            io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
            if (output.find("rror") != std::string::npos || output.find("nknown") != std::string::npos) {
                why = line + ": " + output;
                return false;
            }
        }
        return true;
    }

    // An engineer bot spawned with its kit, added to AIMain and in a squad
    // of its side; its player id, or -1 with the reason.
    int spawnEngineer(std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        int team = 0;
        const int id = spawnAddedBot(game::KTEngineer, team, why);
        if (id < 0)
            return -1;
        if (!h->startSquads() || h->squadJoin(id, team) < 0) {
            why = "the bot joined no squad";
            return -1;
        }
        return id;
    }

    static std::string slots(const ai::test::BotDecisionView& v)
    {
        std::string text;
        for (int i = 0; i < v.slots; ++i)
            text += std::string("; ") + v.slot[i].behaviour + (v.slot[i].bound ? " bound " : " unbound ") +
                    std::to_string(v.slot[i].urgency) + "/" + std::to_string(v.slot[i].committed);
        return text;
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

TEST_F(BridgeRepairServerTest, AnEngineerWalksOntoTheDestroyedSectionWithItsFieldTool)
{
    ASSERT_TRUE(startCoopLayout(4));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(run([&] { return logic->isRoundOpen(); }, 20.0));
    std::string why;
    const int engineer = spawnEngineer(why);
    if (engineer < 0 && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_GE(engineer, 0) << why;
    world::IObject* soldier = world::g_playerManager->getPlayer(engineer)->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    // The sample kits restore no ability: the engineer starts with a full
    // one to mend with.
    game::ISoldier* gameSoldier = game::asGameSoldier(soldier);
    ASSERT_NE(gameSoldier, nullptr);
    gameSoldier->setKitValue(1.0f);
    // The sections 10 m beside the engineer; the near one destroyed.
    const math::Vec3 from = soldier->getAbsolutePosition();
    ASSERT_TRUE(runFixture("bridge_sections.con", why, math::Vec3(from.x + 40.0f, 0.0f, from.z - 10.0f))) << why;
    std::vector<world::IObject*> made;
    ASSERT_TRUE(run([&] {
        made = sections();
        return made.size() == 2;
    }, 5.0));
    world::IObject* near = made[0]->getAbsolutePosition().z < made[1]->getAbsolutePosition().z ? made[0] : made[1];
    world::IArmorComponent* armor = world::findArmorComponent(near);
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(0.0f);
    ai::test::TrackedObjectsView view;
    ASSERT_TRUE(run([&] { return h->trackedObjectsView(from.x, from.y, from.z, 1, &view) && view.siteFound; }, 5.0));
    EXPECT_LT(view.siteDistanceSquared, 50.0f * 50.0f);

    h->chooseSteppedBots(&engineer, 1);
    ai::test::BotDecisionView decision;
    bool repairing = false;
    ASSERT_TRUE(run([&] {
        h->stepBots();
        if (!h->botDecisionView(engineer, &decision))
            return false;
        repairing = decision.chosen >= 0 && decision.chosen < decision.slots &&
                    std::strcmp(decision.slot[decision.chosen].behaviour, "BridgeRepair") == 0;
        return repairing;
    }, 10.0)) << "chosen " << decision.chosen << " pattern " << decision.pattern << slots(decision);
    // The engineer walks onto the section and works on it with the field
    // tool (its type-1 item) in hand.
    const math::Vec3 site = near->getAbsolutePosition();
    ai::test::BotItemsView items;
    const auto flatDistance = [&] {
        const math::Vec3 p = soldier->getAbsolutePosition();
        return std::sqrt((p.x - site.x) * (p.x - site.x) + (p.z - site.z) * (p.z - site.z));
    };
    ASSERT_TRUE(run([&] {
        h->stepBots();
        return flatDistance() < 4.0f;
    }, 60.0)) << "engineer " << flatDistance() << " m from the section";
    // The field tool (nothing else in play mends a section) works from the
    // engineer's ability: the section's hit points rise from 0 until it
    // stands again.
    ASSERT_TRUE(run([&] {
        h->stepBots();
        h->botItemsView(engineer, &items);
        return armor->getHitPoints() > 0.0f;
    }, 30.0)) << "the section keeps " << armor->getHitPoints() << " hit points, the engineer " << flatDistance()
              << " m from it, item " << items.current << " in hand, tool " << items.itemByType[1];
    EXPECT_FALSE(armor->isWreck());
}

} // namespace
