// Running over soldiers on the whole server in process with the hooks
// library: a bot made by the game's effector drives the sample carrier of
// the co-op layout (its own vehicle kind, whose car interpreters the
// sample's AI scripts bind) at another bot's soldier standing on open
// ground some 40 m away, with a plan of one RunOverObject statement that
// the bot steps itself; the real game moves the carrier toward him.

#include "tests/AI/Support/BotDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float runOverGap(const math::Vec3& a, const math::Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

class VehicleFireServerTest : public ai::test::BotDriverTest {
protected:
    VehicleFireServerTest() : BotDriverTest("qv_vehicle_fire") {}

    // The effector seats the bot in the vehicle's first seat, keeping the
    // vehicle's own kind; true once the bot's records moved to the seat's.
    bool seatInOwnKind(ai::test::BotDriver& driver, world::IObject* vehicle, std::string& why)
    {
        const ai::test::BotmindTestHooks* h = hooks();
        world::IObject* seat = seatOf(vehicle, 0);
        ai::IAIObject* record = aiObjectOf(seat);
        if (!h || !seat || !record) {
            why = "no first seat with an AI object";
            return false;
        }
        if (!h->botPutIntoObject(driver.playerId, record) || driver.player->getVehicle() != seat) {
            why = "the effector did not seat the player";
            return false;
        }
        const int expected = record->getKnowledge(driver.team, false);
        if (!run([&] { return h->driverView(driver.playerId, &driver.view) && driver.view.vehicleHandle == expected; },
                 5.0)) {
            why = "the bot's records did not move to the seat's";
            return false;
        }
        return true;
    }
};

// The plan is given through the hooks rather than chosen by the run-over
// behaviour (which starts at 10 m/s); the carrier closes on the soldier (the
// bot steps the statement, the car's inputs drive the real carrier).
TEST_F(VehicleFireServerTest, ACarrierDrivenAtASoldierClosesOnHim)
{
    ASSERT_TRUE(startCoopLayout(6));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_GE(h->startPathFinding(), 1);
    std::string why;
    ai::test::BotDriver* driver = addDriver(why);
    if (!driver && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(driver, nullptr) << why;
    ai::test::BotDriver* victim = addDriver(why);
    ASSERT_NE(victim, nullptr) << why;

    world::IObject* carrier = findVehicle("sample_carrier", driver->player->getVehicle()->getAbsolutePosition());
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(seatInOwnKind(*driver, carrier, why)) << why;

    // The soldier stands 40 m from the carrier toward the layout's middle
    // line, on the carrier's z.
    world::IObject* soldier = victim->player->getVehicle();
    ai::IAIObject* soldierRecord = aiObjectOf(soldier);
    ASSERT_NE(soldierRecord, nullptr);
    const math::Vec3 start = carrier->getAbsolutePosition();
    const float side = start.x < 0.0f ? 1.0f : -1.0f;
    const math::Vec3 stand(start.x + side * 40.0f, start.y, start.z);
    ASSERT_TRUE(soldierRecord->setPosition(stand, soldierRecord->getTeam()));
    soldierRecord->updatePosition(0.0f);
    const int target = soldierRecord->getKnowledge(driver->team, true);
    ASSERT_NE(target, -1);
    const float before = runOverGap(start, soldier->getAbsolutePosition());
    ASSERT_GT(before, 30.0f);

    const int ids[] = {driver->playerId};
    h->chooseSteppedBots(ids, 1);
    // The bot settles first: its first decision after taking a seat starts
    // afresh and would drop a plan given before.
    run([&] {
        h->stepBots();
        return false;
    }, 0.5);
    ASSERT_TRUE(h->giveRunOverPlan(driver->playerId, target));
    float closest = before;
    int running = 0, steps = 0;
    float endedAt = -1.0f;
    run([&] {
        h->stepBots();
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        ++steps;
        const float gap = runOverGap(carrier->getAbsolutePosition(), soldier->getAbsolutePosition());
        if (h->runOverPlanRunning(driver->playerId) == 1) {
            ++running;
        } else if (running > 0 && endedAt < 0.0f) {
            endedAt = gap;
        }
        closest = std::min(closest, gap);
        return closest < 6.0f || endedAt >= 0.0f;
    }, 40.0);
    h->chooseSteppedBots(nullptr, 0);
    EXPECT_GT(running, 0) << "the plan never ran";
    // The straight walk over the vehicles' map holds all the way in: the
    // statement keeps running while the carrier closes on him.
    EXPECT_LT(endedAt, 0.0f) << "the statement ended " << endedAt << " m from the soldier";
    EXPECT_LT(closest, before - 15.0f) << "from " << before << " m; ran " << running << " of " << steps
                                       << " steps, ended at " << endedAt << " m";
    EXPECT_GT(runOverGap(carrier->getAbsolutePosition(), start), 15.0f) << "the carrier hardly moved";
}

} // namespace
