// Supply depots: the template's save and its setHealth reader, the vehicle
// types' resolution, registration, the random phase and the update interval,
// the ammunition timers and stocks, the wreck rule and the carrier's gates,
// vehicle repair out of a stock, and the round's reset.

#include "SupplyTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/SupplyDepot.h"
#include "Game/Objects/Game/SupplyDepotTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::SupplyDepot;
using game::SupplyDepotTemplate;

// A carrier whose per-kind values the test sets.
class GatedCarrier final : public worldtest::NeutralControlObject {
public:
    using NeutralControlObject::NeutralControlObject;
    // Kinds outside 0..7 answer 0, the same as a counter nobody set, so the array is never read
    // out of bounds.
    int getCounter(int kind) override { return kind >= 0 && kind < 8 ? counters[kind] : 0; }
    // Starts at 0, which closes a gate, so a test has to raise both gates itself to get an open
    // carrier.
    int counters[8] = {};
    // Lives inside the carrier, so the extension pointer a test sets to it has to be cleared
    // before the carrier goes.
    supplytest::SupplyArmor armor;

protected:
    ~GatedCarrier() override = default;
};

// Builds depots on top of the shared supply fixture. Tests drive a depot in one of two ways: at()
// sets the game clock and runs a normal update, while a direct supplyUpdate() hands over the
// elapsed seconds and leaves the clock out of it.
class SupplyDepotTest : public supplytest::SupplyFixture {
protected:
    void SetUp() override
    {
        SupplyFixture::SetUp();
        // The game clock is global, so a time set by an earlier test would otherwise shift the
        // intervals measured here.
        core::setGameTime(0.0);
    }
    void TearDown() override
    {
        core::setGameTime(0.0);
        SupplyFixture::TearDown();
    }
    SupplyDepotTemplate* depotTemplate(const std::string& name)
    {
        // An unknown name or a template of another class gives null. Callers use the result
        // unchecked, so they must ask for a depot they have just created.
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<SupplyDepotTemplate*>(t->castToClass(game::kClassIdSupplyDepotTemplate)) : nullptr;
    }
    // A depot of a fresh template made from the lines, with the ammunition
    // types added, at the origin; its phase is set to 0.
    SupplyDepot* depot(const std::string& lines, float rate = 0.0f, float stock = -1.0f, int id = 0)
    {
        // A fresh number for each call keeps several depots in one test from sharing a template:
        // the first is depot1, the next depot2.
        const std::string name = "depot" + std::to_string(++templateCount);
        run("ObjectTemplate.create SupplyDepot " + name + "\n" + lines);
        // A rate of 0 means a depot without ammunition. The type is added to the template before
        // the object is created, so the new depot already has a stock entry for it.
        if (rate != 0.0f)
            depotTemplate(name)->addAmmoType(id, stock, rate, 0.0f);
        SupplyDepot* d = game::asSupplyDepot(create(name));
        // Replaces the randomly drawn phase, so that times in a test count from exactly 0.
        if (d)
            d->setLastUpdate(0.0f);
        return d;
    }
    // Sets the game time and updates the depot.
    void at(SupplyDepot* d, double seconds)
    {
        core::setGameTime(seconds);
        // The step passed is 0, so the elapsed time can come only from the clock set just before;
        // swapping the two lines would update the depot at the old time.
        d->update(0.0f, 0);
    }
    int templateCount = 0;
};

TEST_F(SupplyDepotTest, DefaultSaveWritesOnlyTheHealthLineAndReadsBack)
{
    // No property is set, so what the save writes at its end comes from the defaults alone.
    run("ObjectTemplate.create SupplyDepot plain");
    const std::string saved = save("plain");
    const std::string health = "ObjectTemplate.setHealth -1 0.5 0.25\n";
    ASSERT_GE(saved.size(), health.size());
    // Just the tail is compared, because a save starts with other lines, such as those that create
    // the template.
    EXPECT_EQ(saved.substr(saved.size() - health.size()), health);
    EXPECT_EQ(saved.find("ObjectTemplate.radius"), std::string::npos);

    // Written in the order in which the save emits them, so the same text serves as input and as
    // expected output.
    const std::string lines = "ObjectTemplate.radius 4.5\nObjectTemplate.team 2\nObjectTemplate.workOnSoldiers 0\n"
                              "ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType jeep 30 2.5 0.5\n"
                              "ObjectTemplate.setHealth 40 1.5 0.75\n";
    run("ObjectTemplate.create SupplyDepot full\n" + lines);
    const std::string full = save("full");
    EXPECT_EQ(full.substr(full.size() - lines.size()), lines);
    SupplyDepotTemplate* t = depotTemplate("full");
    EXPECT_FLOAT_EQ(t->getHealStock(), 40.0f);
    // The second number of setHealth is a rate, and the interval is its reciprocal: 1.5 gives 1 /
    // 1.5, about 0.667 seconds.
    EXPECT_FLOAT_EQ(t->getHealInterval(), 1.0f / 1.5f);
    run("ObjectTemplate.create SupplyDepot again\n" + lines);
    const std::string again = save("again");
    EXPECT_EQ(again.substr(again.size() - lines.size()), lines);

    // A stock at the integer limit, which a float rounds past it, is written
    // as given.
    run("ObjectTemplate.create SupplyDepot deep\nObjectTemplate.addVehicleType tank 2147483647 1 1");
    // As a float 2147483647 becomes 2147483648, which no longer fits a 32-bit int, so a save that
    // went through the float could not give the same digits back.
    EXPECT_NE(save("deep").find("ObjectTemplate.addVehicleType tank 2147483647 1 1\n"), std::string::npos);
}

TEST_F(SupplyDepotTest, AmmunitionTypesAreWrittenAndNonFiniteValuesRefused)
{
    run("ObjectTemplate.create SupplyDepot armed");
    SupplyDepotTemplate* t = depotTemplate("armed");
    // The one valid entry. The three calls after it each carry a NaN or an infinity and must
    // change nothing.
    t->addAmmoType(3, 20.0f, 2.0f, 0.5f);
    t->addAmmoType(4, std::numeric_limits<float>::quiet_NaN(), 2.0f, 0.5f);
    t->setHealth(std::numeric_limits<float>::infinity(), 1.0f, 1.0f);
    t->addVehicleType("jeep", 3, std::numeric_limits<float>::infinity(), 1.0f);
    // A bad number refuses the whole entry instead of storing it with a replaced value, so the
    // count stays at 1.
    EXPECT_EQ(t->getAmmoTypes().size(), 1u);
    EXPECT_TRUE(t->getVehicleTypes().empty());
    // The refused call leaves the default stock of -1, which means unlimited.
    EXPECT_FLOAT_EQ(t->getHealStock(), -1.0f);
    EXPECT_NE(save("armed").find("ObjectTemplate.addAmmoType 3 20 2 0.5\n"), std::string::npos);
}

TEST_F(SupplyDepotTest, RegistersWhileInTheWorldAndResolvesVehicleTypes)
{
    // The second type names no template at all; it is there to show what happens to a name that
    // cannot be resolved.
    SupplyDepot* d = depot("ObjectTemplate.addVehicleType supplyTestJeep 5 1 0\n"
                           "ObjectTemplate.addVehicleType noSuchVehicle 5 1 0");
    ASSERT_NE(d, nullptr);
    // The rules key their depots by object id, and creating the object is enough to enter it.
    EXPECT_EQ(rules.depots.count(static_cast<int>(d->getObjectId())), 1u);
    ASSERT_EQ(d->getVehicleTemplateIds().size(), 2u);
    EXPECT_EQ(d->getVehicleTemplateIds()[0], templates->findTemplate("supplyTestJeep")->getTemplateId());
    // An unresolved name keeps its place as -1, so that the ids stay in step with the order of the
    // addVehicleType lines.
    EXPECT_EQ(d->getVehicleTemplateIds()[1], -1);
    EXPECT_NE(d->getFlags() & world::OFHasUpdate, 0u);
    EXPECT_EQ(d->getFlags() & world::OFIsVisible, 0u);
    d->destroy(true);
    // Destroying the depot must also take it out of the rules, or they would keep an entry for an
    // object that is gone.
    EXPECT_TRUE(rules.depots.empty());
}

TEST_F(SupplyDepotTest, ThePhaseIsAThirtiethOfASecondStepDrawnFromTheGenerator)
{
    // The C library's sequence: seeded with 1 it starts 41, 18467, 6334.
    game::seedSupplyDepotDraws(1);
    EXPECT_EQ(game::nextSupplyDepotDraw(), 41);
    EXPECT_EQ(game::nextSupplyDepotDraw(), 18467);
    EXPECT_EQ(game::nextSupplyDepotDraw(), 6334);
    game::seedSupplyDepotDraws(12345);
    // Draws the number that creation is about to use, then seeds again so that the depot gets that
    // same first draw.
    const int first = game::nextSupplyDepotDraw();
    game::seedSupplyDepotDraws(12345);
    run("ObjectTemplate.create SupplyDepot phased");
    SupplyDepot* d = game::asSupplyDepot(create("phased"));
    // The remainder picks one of 30 steps from 0 to 29/30 of a second. A draw of 41, for instance,
    // leaves 11 and gives a phase of about 0.367.
    EXPECT_FLOAT_EQ(d->getLastUpdate(), static_cast<float>(first % 30) / 30.0f);
    game::seedSupplyDepotDraws(12345);
    // A phase is always below 1, so 7 cannot be mistaken for a drawn value: the check below passes
    // only if the reset draws again.
    d->setLastUpdate(7.0f);
    d->resetSupplies();
    EXPECT_FLOAT_EQ(d->getLastUpdate(), static_cast<float>(first % 30) / 30.0f);
}

TEST_F(SupplyDepotTest, TwoUnitsASecondGiveOneUnitPerUpdateJustOverHalfASecondApart)
{
    // A rate of 2 per second makes the interval 1 / 2 = 0.5 seconds.
    SupplyDepot* d = depot("", 2.0f);
    supplytest::SupplyTarget* s = soldier(1.0f, 0.0f, 2);
    supplytest::SupplyWeapon* weapon = weaponsOf[s];
    at(d, 0.5);
    EXPECT_TRUE(weapon->added.empty()) << "exactly the interval after the last update runs none";
    // An update that comes too early must not move the last update time, or frequent calls would
    // keep pushing the delivery away.
    EXPECT_FLOAT_EQ(d->getLastUpdate(), 0.0f);
    at(d, 0.5 + 1.0 / 30.0);
    ASSERT_EQ(weapon->added.size(), 1u);
    // About 0.533 seconds at 2 per second would be 1.07 units, but a whole 1 is delivered.
    EXPECT_FLOAT_EQ(weapon->added[0], 1.0f);
    // The second round is measured from the time the depot stored, so it checks the same strict
    // limit away from 0.
    const float last = d->getLastUpdate();
    at(d, last + 0.5);
    EXPECT_EQ(weapon->added.size(), 1u);
    at(d, last + 0.5 + 1.0 / 30.0);
    EXPECT_EQ(weapon->added.size(), 2u);
    EXPECT_FLOAT_EQ(weapon->added[1], 1.0f);
}

TEST_F(SupplyDepotTest, WhoIsServed)
{
    struct Case {
        const char* what;
        const char* lines;
        int ammoId;
        int team;
        float distance;
        const char* vehicle;
        bool served;
    };
    // Each row changes one condition against the served soldier at the top. With the default
    // radius of 2, a distance of exactly 2 still counts as inside and 2.1 does not.
    const Case cases[] = {
        {"a soldier of team 1 within 2", "", 0, 1, 2.0f, nullptr, true},
        {"a soldier of team 2 within 2", "", 0, 2, 1.0f, nullptr, true},
        {"beyond the radius", "", 0, 1, 2.1f, nullptr, false},
        {"another team", "ObjectTemplate.team 2", 0, 1, 1.0f, nullptr, false},
        {"its own team", "ObjectTemplate.team 2", 0, 2, 1.0f, nullptr, true},
        {"another ammunition type", "", 7, 1, 1.0f, nullptr, false},
        {"soldiers off", "ObjectTemplate.workOnSoldiers 0", 0, 1, 1.0f, nullptr, false},
        {"vehicles off by default", "", 0, 1, 1.0f, "supplyTestJeep", false},
        {"vehicles on", "ObjectTemplate.workOnVehicles 1", 0, 1, 1.0f, "supplyTestJeep", true},
    };
    for (const Case& c : cases) {
        SupplyDepot* d = depot(c.lines, 2.0f, -1.0f, c.ammoId);
        ASSERT_NE(d, nullptr) << c.what;
        supplytest::SupplyTarget* t =
            c.vehicle ? vehicle(c.vehicle, c.distance, 0.0f, c.team) : soldier(c.distance, 0.0f, c.team);
        // At 2 units a second, 0.55 seconds make one unit due, so a single call is enough to tell
        // a served target from one left out.
        d->supplyUpdate(0.55f);
        EXPECT_EQ(!weaponsOf[t]->added.empty(), c.served) << c.what;
        d->destroy(true);
        // Without clearing both lists the targets of earlier rows would still be in reach of the
        // next depot.
        playerManager.players.clear();
        rules.pcos.clear();
    }
}

TEST_F(SupplyDepotTest, StocksPayWhatTheFirearmTakes)
{
    // At 4 units a second, 0.55 seconds give 2.2, so 2 whole units are due from a stock of 3.
    SupplyDepot* d = depot("", 4.0f, 3.0f);
    supplytest::SupplyTarget* s = soldier(1.0f, 0.0f, 1);
    supplytest::SupplyWeapon* weapon = weaponsOf[s];
    weapon->room = 1.0f;
    d->supplyUpdate(0.55f);
    ASSERT_EQ(weapon->added.size(), 1u);
    // The record holds what was offered, not what fitted: 2 were offered although there was room
    // for 1, and the stock pays for that 1.
    EXPECT_FLOAT_EQ(weapon->added[0], 2.0f);
    EXPECT_FLOAT_EQ(d->getAmmoStocks()[0], 2.0f) << "one unit taken";
    // Units due at or above the stock: the firearm gets the whole stock.
    weapon->room = 1.0e9f;
    d->supplyUpdate(0.55f);
    ASSERT_EQ(weapon->added.size(), 2u);
    // Two units are due and 2 are left, so this is the case where due equals stock, and it empties
    // the stock to exactly 0.
    EXPECT_FLOAT_EQ(weapon->added[1], 2.0f);
    EXPECT_FLOAT_EQ(d->getAmmoStocks()[0], 0.0f);
    // An empty stock runs no timer and delivers nothing.
    d->supplyUpdate(0.55f);
    EXPECT_EQ(weapon->added.size(), 2u);
    // A firearm's nonsense answer counts as nothing taken.
    SupplyDepot* other = depot("", 4.0f, 10.0f);
    weapon->extraReturned = std::numeric_limits<float>::quiet_NaN();
    other->supplyUpdate(0.55f);
    // Had the NaN been subtracted, the stock would be NaN from then on and no comparison with it
    // would hold again.
    EXPECT_FLOAT_EQ(other->getAmmoStocks()[0], 10.0f);
}

TEST_F(SupplyDepotTest, CarriersWreckAndGates)
{
    struct Case {
        const char* what;
        bool wreck;
        int ammunitionGate;
        int repairGate;
        bool ammunition;
        bool repaired;
    };
    // The gates are independent: closing one leaves the other supply running, while a wreck stops
    // both whatever the gates say.
    const Case cases[] = {
        {"a wrecked carrier does nothing", true, 1, 1, false, false},
        {"both gates open", false, 1, 1, true, true},
        {"ammunition closed", false, 0, 1, false, true},
        {"repair closed", false, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SupplyDepot* d = depot("ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType supplyTestJeep -1 10 0",
                               2.0f);
        auto* carrier = new GatedCarrier(templates->findTemplate("supplyTestBoat"));
        objects->registerObject(carrier);
        // The carrier lends out its own member here; the cleanup below takes the pointer back.
        carrier->setExtension(world::kExtArmor, &carrier->armor);
        carrier->armor.wreck = c.wreck;
        carrier->counters[SupplyDepot::kAmmunitionGate] = c.ammunitionGate;
        carrier->counters[SupplyDepot::kRepairGate] = c.repairGate;
        // The depot looks at its carrier for the wreck state and the gates, so it must be attached
        // before the update.
        carrier->addChild(d);
        supplytest::SupplyTarget* jeep = vehicle("supplyTestJeep", 1.0f, 0.0f, 1);
        d->supplyUpdate(0.55f);
        EXPECT_EQ(!weaponsOf[jeep]->added.empty(), c.ammunition) << c.what;
        // The jeep starts with 50 hit points, so anything above that is repair.
        EXPECT_EQ(jeep->armor.hitPoints > 50.0f, c.repaired) << c.what;
        // Detached first, so that depot and carrier can be destroyed one after the other without
        // either still holding the other.
        carrier->removeChild(d);
        d->destroy(true);
        carrier->setExtension(world::kExtArmor, nullptr);
        objects->deleteObject(carrier);
        rules.pcos.clear();
    }
}

TEST_F(SupplyDepotTest, RepairOutOfAStockRoundsWhatIsPaid)
{
    struct Case {
        const char* what;
        int stock;
        float amount;
        float hitPoints;
        float repairedTo;
        float stockAfter;
    };
    // In the third row the test armor takes the full 10, but only the 3.5 missing up to 100 count.
    // They are paid as 4 whole points: 30 - 4 = 26. In the last row the stock of 4 is below 10, so
    // 4 points are repaired and nothing is left.
    const Case cases[] = {
        {"unlimited", -1, 10.0f, 50.0f, 60.0f, -1.0f},
        {"amount below the stock", 30, 10.0f, 50.0f, 60.0f, 20.0f},
        {"only what was missing is paid", 30, 10.0f, 96.5f, 106.5f, 26.0f},
        {"a stock at or below the amount repairs by the stock", 4, 10.0f, 50.0f, 54.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SupplyDepot* d = depot("ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType supplyTestJeep " +
                               std::to_string(c.stock) + " " + std::to_string(c.amount) + " 0");
        supplytest::SupplyTarget* jeep = vehicle("supplyTestJeep", 1.0f, 0.0f, 1);
        // Stands in the same place as the jeep, so its type is the one thing that keeps it from
        // being repaired.
        supplytest::SupplyTarget* boat = vehicle("supplyTestBoat", 1.0f, 0.0f, 1);
        jeep->armor.hitPoints = c.hitPoints;
        // The amount applies once per update and is not scaled by the 0.55 seconds: 50 becomes 60,
        // not 55.5.
        d->supplyUpdate(0.55f);
        EXPECT_FLOAT_EQ(jeep->armor.hitPoints, c.repairedTo) << c.what;
        EXPECT_FLOAT_EQ(d->getVehicleStocks()[0], c.stockAfter) << c.what;
        EXPECT_FLOAT_EQ(boat->armor.hitPoints, 50.0f) << "an unlisted type is not repaired";
        d->destroy(true);
        rules.pcos.clear();
    }
}

TEST_F(SupplyDepotTest, ResetSuppliesRestoresTheStocks)
{
    SupplyDepot* d = depot("ObjectTemplate.workOnVehicles 1\nObjectTemplate.addVehicleType supplyTestJeep 30 10 0\n"
                           "ObjectTemplate.setHealth 5 1 2",
                           4.0f, 3.0f);
    soldier(1.0f, 0.0f, 1);
    vehicle("supplyTestJeep", 1.0f, 0.0f, 1);
    // One update touches all three supplies: 2 of the 3 ammunition units go, 10 of the 30 repair
    // points go, and the heal stock grows.
    d->supplyUpdate(0.55f);
    EXPECT_LT(d->getAmmoStocks()[0], 3.0f);
    EXPECT_LT(d->getVehicleStocks()[0], 30.0f);
    // The third number of setHealth is growth per second, and the starting stock of 5 is no upper
    // limit: 5 + 0.55 * 2 = 6.1.
    EXPECT_FLOAT_EQ(d->getHealStock(), 5.0f + 0.55f * 2.0f);
    EXPECT_FLOAT_EQ(d->getHealPerUpdate(), 0.55f);
    d->resetSupplies();
    EXPECT_FLOAT_EQ(d->getAmmoStocks()[0], 3.0f);
    EXPECT_FLOAT_EQ(d->getVehicleStocks()[0], 30.0f);
    EXPECT_FLOAT_EQ(d->getHealStock(), 5.0f);
    // The units counted for the timer start again too, not just the stocks.
    EXPECT_EQ(d->getAmmoCounts()[0], 0);
}

} // namespace
