// The rules of a hit: friendly-fire scaling and vehicle effects, the death
// decision, credit and assists, team kills, automatic controllers, the kill
// message, the hit notices and the round end when a titan falls.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameLogic/DamageRules.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Common/ITitanManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Common/IProjectile.h"
#include "Physics/ResponseServices.h"
#include "../../Scene/Object/NeutralPlayerManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

namespace game::test {
namespace {

using rulestest::CapturingScriptHost;
using rulestest::RulesArmor;
using rulestest::RulesObject;
using rulestest::RulesPlayer;
using rulestest::RulesTemplate;

// These numbers become the first argument of the fixture's templates. The rules pick the
// friendly-fire percentage by template class and not by the object's kind: a ladder of class 40006
// made as a Vehicle is scaled with the soldier percentages.
constexpr int kSoldierClass = 38035;
constexpr int kVehicleClass = 50370;

class DamageRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logic = &g.createServerGameLogic();
        logic->setGameStatus(1, 0.0f);
        ASSERT_NE(g_damageModel, nullptr);
        // The cast holds because the damage model installed by createServerGameLogic is a
        // DamageRules; the tests need the concrete type for scaleDamage, setMarkerLookup and the
        // applyDamage overload that takes a HitDamage.
        rules = static_cast<DamageRules*>(g_damageModel);
        previousHost = g_pythonHost;
        // The scripts' host is swapped for the capturing one, so each event the rules dispatch
        // lands in host.events, where host.of(id) finds it with its arguments.
        g_pythonHost = &host;
        // The second argument is the value a kill message reports for an object of this template:
        // the tests expect 7 for an attacking soldier and 9 for a gun or tank made from
        // vehicleTemplate.
        soldierTemplate = new RulesTemplate(kSoldierClass, 7);
        vehicleTemplate = new RulesTemplate(kVehicleClass, 9);
        ladderTemplate = new RulesTemplate(40006, 11);
    }
    void TearDown() override
    {
        // The global must stop pointing to host before the fixture's members are destroyed, since
        // host is one of them.
        g_pythonHost = previousHost;
        // Objects go before the templates they were made from, and while the armors and players
        // they refer to still exist: those belong to the fixture's deques, which are destroyed
        // after TearDown.
        rulestest::releaseObjects(objects);
        for (auto* t : {soldierTemplate, vehicleTemplate, ladderTemplate})
            t->release();
    }
    // The armor stays the fixture's; callers only borrow the pointer. Hit points may start above
    // the maximum or below zero, which tests use for a target that cannot fall and for a wreck.
    RulesArmor* armor(float hp, float max)
    {
        armors.push_back(std::make_unique<RulesArmor>(hp, max));
        return armors.back().get();
    }
    // Each object is remembered in objects and released in TearDown, so a test does not release it
    // itself. A null armor leaves the object without an armor extension, enough for scaling tests
    // and for objects that only act as weapon or attacker.
    RulesObject* make(RulesObject::Kind kind, world::IObjectTemplate* t, int team, RulesArmor* a)
    {
        auto* o = new RulesObject(kind, team, t);
        objects.push_back(o);
        if (a)
            o->setExtension(world::kExtArmor, a);
        return o;
    }
    RulesObject* vehicle(int team, RulesArmor* a) { return make(RulesObject::Vehicle, vehicleTemplate, team, a); }
    // A soldier with its player in it.
    RulesObject* soldier(RulesPlayer* p, RulesArmor* a)
    {
        // The soldier takes his team from the player as it is at this moment. The link is made
        // both ways, the player knowing his soldier and the soldier holding the player in his
        // seat.
        RulesObject* s = make(RulesObject::Soldier, soldierTemplate, p->getTeam(), a);
        p->soldier = s;
        s->seat(p);
        return s;
    }
    // Indices need not be unique within a test: loops ask for the same index again to get a player
    // with fresh state, while the earlier ones live on until the fixture goes.
    RulesPlayer* player(int index, int team)
    {
        players.push_back(std::make_unique<RulesPlayer>(index, team));
        return players.back().get();
    }
    // The team is copied from the attacker when the hit is made, as a shot keeps the team it was
    // fired for; without an attacker it is -1. A test may overwrite it to part the hit's team from
    // the player's present one.
    HitDamage hitBy(float damage, world::IPlayer* attacker)
    {
        HitDamage h;
        h.damage = damage;
        h.attackingTeam = attacker ? attacker->getTeam() : -1;
        return h;
    }
    // An empty level loaded and its round open, waiting for players.
    void openRound()
    {
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        ASSERT_TRUE(logic->loadLevel("Levels/t/"));
        // One needed player and a single step of 1/30 s are enough for the round to count as open,
        // which the titan tests depend on.
        g_serverSettings->numPlayersNeededToStart = 1;
        logic->setGameStatus(1, 0.0f);
        logic->update(1.0f / 30.0f);
        ASSERT_TRUE(logic->isRoundOpen());
    }
    // Marks what was sent so far: later reads start there.
    void markSent()
    {
        // Nothing is removed from the server's lists; the marks are positions in them. They start
        // at 0, so a test that does not call this reads everything sent since the fixture was
        // built.
        sentMark = g.env.server.sent.size();
        sentToPlayerMark = g.env.server.sentToPlayer.size();
    }
    // The kill messages sent to everybody since the mark.
    std::vector<KillRecord> killMessages() const
    {
        std::vector<KillRecord> out;
        // The list mixes events of several types, so the cast picks out the kill messages. Their
        // records are copied, which lets a test keep them independently of the events.
        for (std::size_t i = sentMark; i < g.env.server.sent.size(); ++i)
            if (auto* k = dynamic_cast<KilledByEvent*>(g.env.server.sent[i]))
                out.push_back(k->getRecord());
        return out;
    }
    // Remote notices of a channel and id since the mark: {receiver,
    // payload}.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> notices(int channel, int id) const
    {
        std::vector<std::pair<int, std::vector<std::uint8_t>>> out;
        for (std::size_t i = sentToPlayerMark; i < g.env.server.sentToPlayer.size(); ++i) {
            const auto& [receiver, event] = g.env.server.sentToPlayer[i];
            auto* post = dynamic_cast<PostRemoteEvent*>(event);
            // Channel and id have to match together, as an id alone does not tell one notice from
            // another. Events of other types give a null cast and are skipped too.
            if (!post || post->getChannel() != channel || post->getEngineEventId() != id)
                continue;
            // The payload is copied byte for byte with its own length; the test that knows the
            // layout checks the size and decodes it.
            const std::uint8_t* bytes = post->getPayload();
            out.push_back({receiver, std::vector<std::uint8_t>(bytes, bytes + post->getLength())});
        }
        return out;
    }
    // The players the rules killed (the death event of each).
    std::vector<int> deaths() const
    {
        // This differs from GEPlayerKilled: a soldier who only goes down is reported as killed
        // there but does not appear here, and tests compare the two to tell the cases apart.
        std::vector<int> out;
        for (const ScriptArguments& a : host.of(GEPlayerDeath))
            out.push_back(a[0].getPlayerIndex());
        return out;
    }

    // Members are destroyed in reverse order, so the environment, declared first, outlives the
    // host, armors and players below it.
    GameLogicEnvironment g;
    CapturingScriptHost host;
    IPythonHost* previousHost = nullptr;
    ServerGameLogic* logic = nullptr;
    DamageRules* rules = nullptr;
    RulesTemplate* soldierTemplate = nullptr;
    RulesTemplate* vehicleTemplate = nullptr;
    RulesTemplate* ladderTemplate = nullptr;
    // Each armor and player is allocated on its own behind a unique_ptr, so the plain pointers
    // handed out stay valid while more are added.
    std::deque<std::unique_ptr<RulesArmor>> armors;
    std::deque<std::unique_ptr<RulesPlayer>> players;
    std::vector<RulesObject*> objects;
    std::size_t sentMark = 0;
    std::size_t sentToPlayerMark = 0;
};

// Scaling is checked first on its own through scaleDamage, with 100 of damage so that the result
// reads as a percentage, and then through the damage entry, where it must happen once and not
// twice.
TEST_F(DamageRulesTest, FriendlyFirePercentagesAndVehicleEffectsScaleAHit)
{
    ServerSettings& s = *g_serverSettings;
    // Four different percentages, so a rule that mixes up soldier with vehicle or direct with
    // splash gives a wrong number in at least one case.
    s.soldierFriendlyFire = 0;
    s.soldierSplashFriendlyFire = 30;
    s.vehicleFriendlyFire = 100;
    s.vehicleSplashFriendlyFire = 50;
    RulesObject* soldierObject = make(RulesObject::Soldier, soldierTemplate, 1, nullptr);
    RulesObject* ladder = make(RulesObject::Vehicle, ladderTemplate, 1, nullptr);
    RulesObject* tank = vehicle(1, nullptr);
    // The turret is on team 0 and has no effects of its own. Its results can only come from the
    // tank it is attached to: 50 for splash from team 1, and 110 when the tank's effect 5 is on.
    RulesObject* turret = make(RulesObject::Plain, vehicleTemplate, 0, nullptr);
    turret->attach(tank);
    struct Case {
        const char* what;
        world::IObject* target;
        int team;
        bool splash, noFriendlyFire;
        // Effect n is kept in counters[n - 1], hence the indices 3 and 4 in the loop below.
        int effects[2]; // counters of effects 4 and 5
        float expected;
    };
    // The effects are switches and not sums: a counter of 2 gives the same 110 as a counter of 1.
    // Both together give exactly 100, whereas multiplying 0.9 by 1.1 would give 99. With a
    // percentage they do multiply: 100 x 0.5 x 0.9 = 45.
    const Case cases[] = {
        {"soldier, direct, 0 %", soldierObject, 1, false, false, {0, 0}, 0.0f},
        {"soldier, splash, 30 %", soldierObject, 1, true, false, {0, 0}, 30.0f},
        {"a ladder counts as a soldier", ladder, 1, true, false, {0, 0}, 30.0f},
        {"vehicle, direct, 100 %", tank, 1, false, false, {0, 0}, 100.0f},
        {"vehicle, splash, 50 %", tank, 1, true, false, {0, 0}, 50.0f},
        {"a part takes its root's team", turret, 1, true, false, {0, 0}, 50.0f},
        {"the other team is never scaled", soldierObject, 2, false, false, {0, 0}, 100.0f},
        {"no attacking team", soldierObject, 0, false, false, {0, 0}, 100.0f},
        {"friendly fire switched off for the hit", soldierObject, 1, false, true, {0, 0}, 100.0f},
        {"effect 4 weakens the hit", tank, 2, false, false, {1, 0}, 90.0f},
        {"effect 5 strengthens it", tank, 2, false, false, {0, 2}, 110.0f},
        {"both effects cancel", tank, 2, false, false, {1, 1}, 100.0f},
        {"effect and percentage multiply", tank, 1, true, false, {1, 0}, 45.0f},
        {"a part takes the effects of its vehicle", turret, 2, false, false, {0, 1}, 110.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both counters are written for each case, so an effect does not carry over into the next
        // one.
        tank->counters[3] = c.effects[0];
        tank->counters[4] = c.effects[1];
        EXPECT_NEAR(rules->scaleDamage(c.target, c.team, 100.0f, c.splash, c.noFriendlyFire), c.expected, 1e-4f);
    }
    // The damage entry scales a direct hit once: a blast scaled already is
    // taken as it is.
    tank->counters[3] = tank->counters[4] = 0;
    s.vehicleFriendlyFire = 40;
    RulesArmor* a = armor(1000, 1000);
    tank->setExtension(world::kExtArmor, a);
    DamageCall call;
    call.object = tank;
    call.damage = 100.0f;
    call.damagingTeam = 1;
    EXPECT_FLOAT_EQ(rules->applyDamage(call, *a), 40.0f);
    // The same call again, now marked as scaled: the first took 100 x 40 % = 40 and this one takes
    // the full 100, which leaves 1000 - 40 - 100 = 860.
    call.scaled = true;
    EXPECT_FLOAT_EQ(rules->applyDamage(call, *a), 100.0f);
    EXPECT_FLOAT_EQ(a->hp, 860.0f);
}

// A destroyed vehicle takes its occupant along, so each case expects the vehicle's event, the
// occupant's PlayerKilled and his death either all together or not at all. No attacker is given,
// so no credit plays a part.
TEST_F(DamageRulesTest, AVehicleIsDestroyedAtOneThousandthOfAHitPointLeft)
{
    struct Case {
        float damage;
        bool destroyed;
    };
    // 100 - 99.999 leaves 0.001 (as a float, a hair below); 99.9989 leaves
    // 0.0011.
    for (const Case c : {Case{99.999f, true}, Case{99.9989f, false}, Case{150.0f, true}}) {
        SCOPED_TRACE(c.damage);
        host.events.clear();
        RulesPlayer* driver = player(1, 1);
        RulesObject* tank = vehicle(1, armor(100, 100));
        tank->seat(driver);
        rules->applyDamage(tank, nullptr, hitBy(c.damage, nullptr));
        EXPECT_EQ(host.of(GEVehicleDestroyed).size(), c.destroyed ? 1u : 0u);
        EXPECT_EQ(host.of(GEPlayerKilled).size(), c.destroyed ? 1u : 0u);
        EXPECT_EQ(deaths(), c.destroyed ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(DamageRulesTest, AWreckHitAgainIsNotDestroyedTwice)
{
    // Whether a hit destroys depends on the hit points before it: at -5 the vehicle is a wreck
    // already, so no second event is sent although the damage is still subtracted.
    RulesArmor* a = armor(-5, 100);
    RulesObject* tank = vehicle(1, a);
    rules->applyDamage(tank, nullptr, hitBy(10.0f, nullptr));
    EXPECT_TRUE(host.of(GEVehicleDestroyed).empty());
    EXPECT_FLOAT_EQ(a->hp, -15.0f) << "the armor still takes the damage";
}

// Credit needs the hit's team to equal the attacker's team at the moment of impact. When they
// differ, the damage and the kill still happen but without a name: no attacker for the armor, none
// for the scripts and no killer in the message.
TEST_F(DamageRulesTest, AnAttackerWhoChangedTeamIsNotCredited)
{
    RulesPlayer* victim = player(1, 1);
    RulesPlayer* turncoat = player(2, 2);
    RulesArmor* a = armor(50, 100);
    RulesObject* target = soldier(victim, a);
    HitDamage h = hitBy(80.0f, turncoat);
    h.attackingTeam = 1; // fired while on team 1
    rules->applyDamage(target, turncoat, h);
    EXPECT_TRUE(a->attacks.empty());
    ASSERT_EQ(a->taken.size(), 1u);
    EXPECT_EQ(a->taken[0].attacker, nullptr);
    const auto killed = host.of(GEPlayerKilled);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0][1].kind(), ScriptValue::Kind::None);
    const auto messages = killMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].hasKiller);

    // The same hit from the team he is on now is his.
    RulesArmor* b = armor(50, 100);
    RulesObject* second = soldier(player(3, 1), b);
    // The hit leaves this victim 40 of his 50 hit points, so only the crediting is tested here.
    // hitBy takes team 2 from the turncoat, which matches him now.
    rules->applyDamage(second, turncoat, hitBy(10.0f, turncoat));
    ASSERT_EQ(b->attacks.size(), 1u);
    EXPECT_EQ(b->attacks[0].attacker, turncoat);
    EXPECT_EQ(b->taken[0].attacker, turncoat);
}

TEST_F(DamageRulesTest, AssistsGoToCreditedPlayersTheMarkerOwnerAndAHalfDamageDealer)
{
    // The lambda below captures nothing and can still reach these because they are static.
    static RulesPlayer* markerOwner = nullptr;
    static math::Vec3 markerAt;
    // A static keeps its value between runs of the test in one process, and would otherwise still
    // point to a player of a fixture that is gone.
    markerOwner = nullptr;
    rules->setMarkerLookup([](world::IObject*, math::Vec3& at) -> world::IPlayer* {
        at = markerAt;
        return markerOwner;
    });
    struct Case {
        const char* what;
        // The dealer must reach half of the armor's maximum of 100, summed over all his entries:
        // 30 + 20 = 50 counts, 29 + 20 = 49 does not.
        float dealt; // by the damage dealer, in two hits
        float markerDistance;
        bool creditedOwnsMarker;
        std::vector<std::pair<int, int>> expected; // {index, kind} in index order
    };
    // The first credited player gets kind 3, further ones and the damage dealer kind 2, the
    // marker's owner kind 1. The marker must be nearer than 10: 9.5 counts, 10.0 does not. In the
    // last case player 3 is both credited and the marker's owner but is listed once, with kind 3.
    const Case cases[] = {
        {"all kinds", 50.0f, 9.5f, false, {{3, 3}, {4, 2}, {5, 2}, {6, 1}}},
        {"below half and a far marker give nothing", 49.0f, 10.0f, false, {{3, 3}, {4, 2}}},
        {"the first kind wins", 50.0f, 1.0f, true, {{3, 3}, {4, 2}, {5, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.events.clear();
        markSent();
        RulesPlayer* victim = player(1, 1);
        RulesPlayer* attacker = player(2, 2);
        RulesPlayer* first = player(3, 2);
        RulesPlayer* second = player(4, 2);
        RulesPlayer* dealer = player(5, 2);
        RulesPlayer* mate = player(7, 1);
        markerOwner = c.creditedOwnsMarker ? first : player(6, 2);
        markerAt = math::Vec3(c.markerDistance, 0.0f, 0.0f);
        RulesArmor* a = armor(20, 100);
        // The victim's team mate and the attacker dealt more, but count not.
        a->history = {{dealer, c.dealt - 20.0f}, {attacker, 90.0f}, {mate, 95.0f}, {dealer, 20.0f}};
        RulesObject* tank = vehicle(1, a);
        tank->seat(victim);
        const std::vector<world::IPlayer*> credited{first, second};
        HitDamage h = hitBy(30.0f, attacker);
        // The hit only points to the list, so the vector has to live until applyDamage returns.
        h.credited = &credited;
        h.projectile = tank; // any object stands for the projectile
        rules->applyDamage(tank, attacker, h);

        const auto killed = host.of(GEPlayerKilled);
        ASSERT_EQ(killed.size(), 1u);
        std::vector<std::pair<int, int>> seen;
        // Argument 3 of PlayerKilled is a tuple of pairs, each a player and his kind.
        for (const ScriptValue& pair : killed[0][3].getItems())
            seen.push_back({pair.getItems()[0].getPlayerIndex(), pair.getItems()[1].asInt()});
        EXPECT_EQ(seen, c.expected);
        // Each assisting player is told his kind.
        std::vector<std::pair<int, int>> told;
        // The notice on channel 0 with id 9 carries the kind as four bytes. They are copied out
        // with memcpy because a byte buffer need not be aligned for an int32.
        for (const auto& [receiver, payload] : notices(0, 9)) {
            ASSERT_EQ(payload.size(), 4u);
            std::int32_t kind;
            std::memcpy(&kind, payload.data(), 4);
            told.push_back({receiver, kind});
        }
        EXPECT_EQ(told, c.expected);
        EXPECT_TRUE(a->history.empty()) << "the damage list is cleared";
    }
    // Takes the lookup away before the players that markerOwner points to are destroyed with the
    // fixture.
    rules->setMarkerLookup(nullptr);
}

// A target object (a painted point or a placed marker) whose value names
// the player who owns it.
class MarkerTarget final : public world::Object, public ITargetObject {
public:
    MarkerTarget() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        // The id must be answered with the ITargetObject part of the object: the caller gets a
        // void pointer, and with two base classes that part can lie at another address than the
        // world::Object part.
        return id == kIdTargetObject ? static_cast<ITargetObject*>(this) : world::Object::queryInterface(id);
    }
    int getTargetId() override { return 1; }
    int getTargetKind() override { return 1; }
    bool isTargetActive() override { return true; }
    world::IObject* getTargetWorldObject() override { return this; }
    std::uint8_t getTargetValue() override { return value; }
    // 255 stands for nobody, so a marker has no owner until a test sets one.
    std::uint8_t value = 0xFF;
};

// A projectile that steered for the given target.
class GuidedProjectile final : public world::Object, public IProjectile {
public:
    GuidedProjectile() : world::Object(nullptr) {}
    void* queryInterface(int id) override
    {
        // As for the marker, the cast hands out the IProjectile part of the object and leaves
        // other ids to the base class.
        return id == physics::kIdProjectile ? static_cast<IProjectile*>(this) : world::Object::queryInterface(id);
    }
    void detonate(bool) override {}
    // The target is the one answer a test sets; the remaining methods return fixed neutral values.
    world::IObject* getTarget() override { return target; }
    bool getHasDetonated() override { return false; }
    int getDetonationMaterial() override { return 0; }
    math::Vec3 getDetonationPoint() override { return {}; }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int, const math::Vec3&, unsigned, world::IObject*) override {}
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float&) override { return nullptr; }
    world::IObject* target = nullptr;
};

// No marker lookup is installed here, so the owner has to be found step by step: from the
// projectile to its target, from the target object's value to a player index, and from the index
// to a player in the global player manager. Each case but the first breaks one condition and
// expects no assist.
TEST_F(DamageRulesTest, TheMarkerAssistGoesToThePlayerWhoseTargetObjectGuidedTheProjectile)
{
    auto* marker = new MarkerTarget();
    auto* missile = new GuidedProjectile();
    worldtest::NeutralPlayerManager roster;
    world::IPlayerManager* savedPlayers = world::g_playerManager;
    // The roster is a local of this test, so the saved manager has to be put back before the test
    // ends.
    world::g_playerManager = &roster;
    struct Case {
        const char* what;
        int ownerIndex;      // the marker's value (255: nobody)
        float distance;      // of the marker from the tank
        bool steeredForMarker;
        bool expectAssist;
    };
    const Case cases[] = {
        {"the painter within 10 units", 6, 9.5f, true, true},
        {"a marker 10 units away", 6, 10.0f, true, false},
        {"a marker nobody owns", 255, 1.0f, true, false},
        {"a player who is not there", 40, 1.0f, true, false},
        {"the attacker painted it himself", 2, 1.0f, true, false},
        {"a target that is no target object", 6, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.events.clear();
        RulesPlayer* victim = player(1, 1);
        RulesPlayer* attacker = player(2, 2);
        RulesPlayer* painter = player(6, 2);
        // Player 40 of the cases is missing from this list, so his index leads to nobody. The list
        // is filled anew because each case makes new players.
        roster.players = {victim, attacker, painter};
        marker->value = static_cast<std::uint8_t>(c.ownerIndex);
        marker->setAbsolutePosition(math::Vec3(c.distance, 0.0f, 0.0f));
        RulesObject* tank = vehicle(1, armor(20, 100));
        tank->seat(victim);
        // Else the missile steered for the tank itself.
        missile->target = c.steeredForMarker ? static_cast<world::IObject*>(marker) : tank;
        HitDamage h = hitBy(30.0f, attacker);
        h.projectile = missile;
        rules->applyDamage(tank, attacker, h);

        const auto killed = host.of(GEPlayerKilled);
        ASSERT_EQ(killed.size(), 1u);
        std::vector<std::pair<int, int>> seen;
        for (const ScriptValue& pair : killed[0][3].getItems())
            seen.push_back({pair.getItems()[0].getPlayerIndex(), pair.getItems()[1].asInt()});
        const std::vector<std::pair<int, int>> expected =
            c.expectAssist ? std::vector<std::pair<int, int>>{{6, 1}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(seen, expected);
    }
    world::g_playerManager = savedPlayers;
    for (world::Object* o : std::initializer_list<world::Object*>{missile, marker}) {
        o->destroy(false);
        o->release();
    }
}

// When friendly damage does not count, the fatal hit lowers the hit points but sends no kill
// event, no message and no death. When it counts, all of them follow, and whether the mate is
// named in the message depends on the scripts.
TEST_F(DamageRulesTest, ATeamKillCountsOnlyWhenFriendlyDamageCounts)
{
    for (const bool counts : {false, true}) {
        SCOPED_TRACE(counts);
        host.events.clear();
        markSent();
        RulesPlayer* victim = player(1, 1);
        RulesPlayer* mate = player(2, 1);
        RulesArmor* a = armor(10, 100);
        RulesObject* tank = vehicle(1, a);
        tank->seat(victim);
        HitDamage h = hitBy(30.0f, mate);
        h.friendlyDamageCounts = counts;
        rules->applyDamage(tank, mate, h);
        if (!counts) {
            EXPECT_TRUE(host.of(GEPlayerKilled).empty());
            EXPECT_TRUE(killMessages().empty());
            EXPECT_TRUE(deaths().empty()) << "not killed through this path";
            EXPECT_EQ(victim->killerIndex, -1);
        } else {
            // The victim is given the mate's index 2 with 256 added, so 258; -1 in the other case
            // shows that he was told of no killer.
            EXPECT_EQ(victim->killerIndex, 2 + 256);
            EXPECT_EQ(host.of(GEPlayerKilled).size(), 1u);
            ASSERT_EQ(killMessages().size(), 1u);
            EXPECT_FALSE(killMessages()[0].hasKiller) << "no script counted the team kill";
            EXPECT_EQ(deaths(), std::vector<int>{1});
        }
        EXPECT_FLOAT_EQ(a->hp, -20.0f) << "the armor takes the hit either way";
    }
    // A script that counts the team kill keeps the killer in the message.
    markSent();
    RulesPlayer* victim = player(3, 1);
    RulesPlayer* mate = player(4, 1);
    RulesObject* tank = vehicle(1, armor(10, 100));
    tank->seat(victim);
    // The kill message is decided after the scripts have handled PlayerKilled. Raising the mate's
    // team kills during that event makes hasKiller true; in the loop above nothing raised them and
    // it stayed false.
    host.onDispatch = [mate](int event) {
        if (event == GEPlayerKilled)
            ++mate->keys.teamKills;
    };
    HitDamage h = hitBy(30.0f, mate);
    h.friendlyDamageCounts = true;
    rules->applyDamage(tank, mate, h);
    host.onDispatch = nullptr;
    ASSERT_EQ(killMessages().size(), 1u);
    EXPECT_TRUE(killMessages()[0].hasKiller);
    EXPECT_EQ(killMessages()[0].killerIndex, 4);
}

TEST_F(DamageRulesTest, AnAutomaticControllerInAVehicleGetsNoKillMessageAndIsNotKilledHere)
{
    // Ties damage type 12 to script event 40. The event is sent with victim and attacker even
    // though the ordinary PlayerKilled is held back for an automatic controller, and the vehicle
    // itself still counts as destroyed.
    logic->setDamageTypeEvent(12, 40);
    RulesPlayer* controller = player(1, 1);
    controller->autoController = true;
    RulesPlayer* attacker = player(2, 2);
    RulesObject* tank = vehicle(1, armor(10, 100));
    tank->seat(controller);
    HitDamage h = hitBy(30.0f, attacker);
    h.damageType = 12;
    rules->applyDamage(tank, attacker, h);
    // The damage type's event still tells the scripts.
    const auto typed = host.of(40);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0][0].getPlayerIndex(), 1);
    EXPECT_EQ(typed[0][1].getPlayerIndex(), 2);
    EXPECT_TRUE(host.of(GEPlayerKilled).empty());
    EXPECT_TRUE(killMessages().empty());
    EXPECT_TRUE(deaths().empty());
    EXPECT_EQ(host.of(GEVehicleDestroyed).size(), 1u);
}

TEST_F(DamageRulesTest, ASoldierGoesDownUnlessTheHitIsCritical)
{
    struct Case {
        float damage;
        bool killed;
    };
    // 50 hit points, critical at 10 below zero.
    for (const Case c : {Case{55.0f, false}, Case{60.0f, true}, Case{40.0f, false}}) {
        SCOPED_TRACE(c.damage);
        host.events.clear();
        RulesPlayer* victim = player(1, 1);
        RulesPlayer* attacker = player(2, 2);
        RulesArmor* a = armor(50, 100);
        // With 50 hit points, 55 of damage leaves -5: he is reported as killed but only goes down.
        // 60 leaves -10, which reaches the critical depth exactly and kills him. 40 leaves 10, and
        // nothing is reported.
        a->critical = 10.0f;
        rules->applyDamage(soldier(victim, a), attacker, hitBy(c.damage, attacker));
        EXPECT_EQ(host.of(GEPlayerKilled).size(), c.damage > 50.0f ? 1u : 0u);
        EXPECT_EQ(deaths(), c.killed ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(DamageRulesTest, PlayerKilledAndTheKillMessageCarryTheHit)
{
    RulesPlayer* victim = player(1, 1);
    RulesPlayer* attacker = player(2, 2);
    RulesObject* attackerSoldier = soldier(attacker, nullptr);
    RulesObject* gun = make(RulesObject::Plain, vehicleTemplate, 0, nullptr);
    RulesArmor* a = armor(20, 100);
    RulesObject* target = soldier(victim, a);
    // The victim stands away from the origin to show that the message gives the hit relative to
    // him: 10.5 - 10 = 0.5.
    target->setAbsolutePosition(math::Vec3(10.0f, 0.0f, 0.0f));
    HitDamage h = hitBy(200.0f, attacker);
    h.weapon = gun;
    h.attackingObject = attackerSoldier;
    h.position = math::Vec3(10.5f, 1.5f, 0.0f);
    h.damageType = 3;
    rules->applyDamage(target, attacker, h);
    const auto killed = host.of(GEPlayerKilled);
    ASSERT_EQ(killed.size(), 1u);
    // The arguments in order are the victim, the attacker, the weapon, the assists and the
    // attacking object. Without assists the fourth is an empty tuple and not None.
    ASSERT_EQ(killed[0].size(), 5u);
    EXPECT_EQ(killed[0][0].getPlayerIndex(), 1);
    EXPECT_EQ(killed[0][1].getPlayerIndex(), 2);
    EXPECT_EQ(killed[0][2].getObject(), gun);
    EXPECT_EQ(killed[0][3].kind(), ScriptValue::Kind::Tuple);
    EXPECT_TRUE(killed[0][3].getItems().empty());
    EXPECT_EQ(killed[0][4].getObject(), attackerSoldier);
    const auto messages = killMessages();
    ASSERT_EQ(messages.size(), 1u);
    const KillRecord& r = messages[0];
    EXPECT_EQ(r.killerIndex, 2);
    EXPECT_EQ(r.victimIndex, 1);
    EXPECT_TRUE(r.hasKiller);
    EXPECT_EQ(r.killValue, 3);
    EXPECT_EQ(r.weaponTemplateValue, 9u);
    EXPECT_EQ(r.killerObjectTemplateValue, 7u) << "the attacking soldier's template";
    EXPECT_FLOAT_EQ(r.hitPosition.x, 0.5f);
    EXPECT_FLOAT_EQ(r.hitPosition.y, 1.5f);
    // The damage of 200 is twice the victim's maximum of 100, yet the amount in the message is
    // held at 1.
    EXPECT_FLOAT_EQ(r.hitAmount, 1.0f);

    // A weapon that stands in is not reported; the killer's vehicle is.
    host.events.clear();
    markSent();
    RulesObject* tank = vehicle(2, nullptr);
    tank->seat(attacker);
    RulesObject* other = soldier(player(3, 1), armor(20, 100));
    // The hit is reused with the same gun still in it. Because that weapon only stands in, the
    // scripts get None and the message 0, while the 9 for the killer's object now comes from the
    // tank.
    h.weaponStandsIn = true;
    h.attackingObject = tank;
    rules->applyDamage(other, attacker, h);
    ASSERT_EQ(host.of(GEPlayerKilled).size(), 1u);
    EXPECT_EQ(host.of(GEPlayerKilled)[0][2].kind(), ScriptValue::Kind::None);
    ASSERT_EQ(killMessages().size(), 1u);
    EXPECT_EQ(killMessages()[0].weaponTemplateValue, 0u);
    EXPECT_EQ(killMessages()[0].killerObjectTemplateValue, 9u);
}

TEST_F(DamageRulesTest, OccupantsSeeTheHitOnceTheIndicatorPassesItsThreshold)
{
    RulesPlayer* driver = player(1, 1);
    RulesPlayer* bot = player(3, 1);
    bot->changeFlags({world::PFIsAi, 0});
    RulesPlayer* enemy = player(2, 2);
    // 1000 hit points over a maximum of 100 keep the tank standing through all the hits, while the
    // indicator is still measured against the maximum.
    RulesObject* tank = vehicle(1, armor(1000, 100));
    tank->seat(driver);
    RulesObject* seat = make(RulesObject::Vehicle, nullptr, 1, nullptr);
    seat->seat(bot);
    // The other seats of a vehicle are reached through its positions. Without this entry the bot
    // would not be an occupant, and his missing notice would prove nothing.
    tank->positions.push_back(seat);
    HitDamage h = hitBy(1.0f, enemy);
    h.position = math::Vec3(0.0f, 2.0f, 0.0f);
    rules->applyDamage(tank, enemy, h);
    EXPECT_TRUE(notices(2, 57).empty()) << "0.01 of the maximum stays below 0.02";
    // The indicator adds up over hits: 1.5 is only 0.015 of the maximum and would stay below 0.02
    // alone, but with the 0.01 from before it makes 0.025.
    h.damage = 1.5f;
    rules->applyDamage(tank, enemy, h);
    const auto shown = notices(2, 57);
    ASSERT_EQ(shown.size(), 1u) << "the human driver only";
    EXPECT_EQ(shown[0].first, 1);
    ASSERT_EQ(driver->markers.size(), 1u);
    EXPECT_FLOAT_EQ(driver->markers[0].y, 2.0f);
    EXPECT_TRUE(bot->markers.empty());
    // A team mate's hit without friendly damage shows nothing.
    rules->applyDamage(tank, bot, hitBy(5.0f, bot));
    EXPECT_EQ(notices(2, 57).size(), 1u);
}

TEST_F(DamageRulesTest, AScriptThatLetsGoOfTheVictimDuringPlayerKilledLeavesTheHitWhole)
{
    // The server's player list holds the only reference; the script's
    // handler has the player removed (as a kick would).
    auto* victim = new StandInPlayer();
    victim->setIndex(1);
    victim->setTeam(1);
    RulesPlayer* attacker = player(2, 2);
    RulesArmor* a = armor(10, 100);
    RulesObject* tank = vehicle(1, a);
    tank->occupant = victim;
    host.onDispatch = [&](int event) {
        if (event == GEPlayerKilled && victim) {
            tank->occupant = nullptr;
            // The pointer is cleared before the release, so the condition above stops a second
            // release if the event came again. After it the kill still has to report the death,
            // which works only while the rules hold the player themselves.
            std::exchange(victim, nullptr)->release();
        }
    };
    rules->applyDamage(tank, attacker, hitBy(30.0f, attacker));
    // The handler refers to locals of this test and must be gone before they are.
    host.onDispatch = nullptr;
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(deaths(), std::vector<int>{1}) << "the kill goes on with the player it started with";
    EXPECT_FLOAT_EQ(a->hp, -20.0f);
}

// The damage lands as usual, 100 - 5 = 95; only the attacker's name is withheld from the armor
// when he sits in the vehicle he hits.
TEST_F(DamageRulesTest, AnAttackerIsNotCreditedWithDamageToHisOwnVehicle)
{
    RulesPlayer* driver = player(1, 1);
    RulesArmor* a = armor(100, 100);
    RulesObject* tank = vehicle(1, a);
    tank->seat(driver);
    rules->applyDamage(tank, driver, hitBy(5.0f, driver));
    ASSERT_EQ(a->taken.size(), 1u);
    EXPECT_EQ(a->taken[0].attacker, nullptr);
    EXPECT_FLOAT_EQ(a->hp, 95.0f);
}

// A reviving tool's hit: a downed team mate is healed by the restored
// share of his maximum and gets up with at least that share; one down
// deeper than a share needs a second hit; an enemy standing takes the
// tool's damage; a share that is not a number does nothing.
TEST_F(DamageRulesTest, AReviveHitRaisesADownedMateAndHurtsAnEnemyStanding)
{
    RulesPlayer* medic = player(1, 1);
    RulesPlayer* mate = player(2, 1);
    RulesPlayer* deep = player(3, 1);
    RulesPlayer* enemy = player(4, 2);
    RulesArmor* mateArmor = armor(-20.0f, 100.0f);
    RulesArmor* deepArmor = armor(-40.0f, 100.0f);
    RulesArmor* enemyArmor = armor(100.0f, 100.0f);
    enemyArmor->reviveAllowance = 1000.0f;
    RulesObject* mateSoldier = soldier(mate, mateArmor);
    RulesObject* deepSoldier = soldier(deep, deepArmor);
    RulesObject* enemySoldier = soldier(enemy, enemyArmor);
    mate->manDown = true;
    deep->manDown = true;
    HitRecord hit;
    hit.shooter = medic;
    hit.damage = 25.0f;
    // 0.3 of the maximum of 100 restores 30 per hit and is also the least a mate gets up with.
    // From -20 the sum is only 10, so he is raised to 30.
    hit.restoreShare = 0.3f;

    hit.target = mateSoldier;
    EXPECT_TRUE(logic->projectileHitSoldier(hit));
    EXPECT_FLOAT_EQ(mateArmor->hp, 30.0f);
    EXPECT_FALSE(mate->manDown);

    hit.target = deepSoldier;
    EXPECT_TRUE(logic->projectileHitSoldier(hit));
    // From -40 one share reaches -10, still not above zero, so he stays down. The second hit
    // brings 20, which is raised to the least share of 30.
    EXPECT_FLOAT_EQ(deepArmor->hp, -10.0f);
    EXPECT_TRUE(deep->manDown) << "one share does not lift him";
    EXPECT_TRUE(logic->projectileHitSoldier(hit));
    EXPECT_FLOAT_EQ(deepArmor->hp, 30.0f);
    EXPECT_FALSE(deep->manDown);

    hit.target = enemySoldier;
    EXPECT_TRUE(logic->projectileHitSoldier(hit));
    // An enemy on his feet gets the hit's damage and no share: 100 - 25 = 75.
    EXPECT_FLOAT_EQ(enemyArmor->hp, 75.0f);

    // A new mate who is down is needed, since the other two are standing by now. Not-a-number and
    // infinity must both leave him unchanged.
    RulesPlayer* other = player(5, 1);
    RulesArmor* otherArmor = armor(-20.0f, 100.0f);
    hit.target = soldier(other, otherArmor);
    other->manDown = true;
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        hit.restoreShare = bad;
        logic->projectileHitSoldier(hit);
        EXPECT_FLOAT_EQ(otherArmor->hp, -20.0f);
        EXPECT_TRUE(other->manDown);
    }
}

// The titans of the test: one titan object, and its team.
struct DamageRulesTitans final : ITitanManager {
    // Registers itself as the global manager for as long as the object lives. Tests keep it as a
    // local, so it is unregistered when the test body ends; two at a time would overwrite each
    // other.
    DamageRulesTitans() { g_titanManager = this; }
    ~DamageRulesTitans() { g_titanManager = nullptr; }
    ITitanPhysicsSync* getTitan(int) override { return nullptr; }
    bool isTitan(world::IObject* o) override { return o == titan; }
    world::IObject* titan = nullptr;
};

// The winner and the kind of victory are set in the very hit that destroys the titan, but the
// round's status changes only after the delay. The titan is on team 1, so team 2 wins.
TEST_F(DamageRulesTest, ADestroyedTitanEndsTheRoundTwentyFiveSecondsLaterForTheOtherTeam)
{
    openRound();
    DamageRulesTitans titans;
    RulesArmor* a = armor(100, 1000);
    RulesObject* titan = vehicle(1, a);
    titans.titan = titan;
    // A hit that leaves it standing changes nothing.
    rules->applyDamage(titan, nullptr, hitBy(50.0f, nullptr));
    logic->update(1.0f / 30.0f);
    EXPECT_EQ(g.scores.winner, 0);
    rules->applyDamage(titan, nullptr, hitBy(500.0f, nullptr));
    EXPECT_EQ(g.scores.winner, 2);
    EXPECT_EQ(g.scores.victoryType, 3);
    int steps = 0;
    // The limit of 2000 steps ends the loop if the round does not end, so the test fails instead
    // of hanging.
    while (logic->getGameStatus() == 1 && steps < 2000) {
        logic->update(1.0f / 30.0f);
        ++steps;
    }
    EXPECT_EQ(logic->getGameStatus(), 2);
    // 25 s of 30 steps each, the step that notices included.
    EXPECT_EQ(steps, 751);
    EndOfRoundEvent* end = g.lastEndOfRound();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getWinner(), 2);
    EXPECT_EQ(end->getVictoryType(), 3);
}

TEST_F(DamageRulesTest, TheFirstTeamWinsWhenTheSecondTeamsTitanFallsAndOnlyWhileTheRoundIsOpen)
{
    DamageRulesTitans titans;
    RulesObject* titan = vehicle(2, armor(100, 1000));
    titans.titan = titan;
    // Before the round opens the titan falls without ending anything.
    ASSERT_FALSE(logic->isRoundOpen());
    // This leaves the titan a wreck at -400 before the round is open, and no winner is set.
    rules->applyDamage(titan, nullptr, hitBy(500.0f, nullptr));
    EXPECT_EQ(g.scores.winner, 0);
    openRound();
    // A wreck hit again still ends the round.
    rules->applyDamage(titan, nullptr, hitBy(10.0f, nullptr));
    // A wreck hit again sends no second event for a destroyed vehicle, but the titan's fall is
    // judged by its state, so the next hit in an open round settles it. The titan is on team 2
    // here, so team 1 wins.
    EXPECT_EQ(g.scores.winner, 1);
    EXPECT_EQ(g.scores.victoryType, 3);
    EXPECT_EQ(logic->getGameStatus(), 1) << "the end waits its 25 s";
}

} // namespace
} // namespace game::test
