// Fuzz target: the infantry fire behaviour and its pattern over target
// records and weapon values from the bytes. A bot of the AI library's tests
// (its own object a soldier, a vehicle that aims while it drives, or an
// object that cannot move) with an armament of five weapons whose types,
// kinds, strengths, ranges, ammunition and flags come from the input, and
// up to eight sensed objects (sides, types, positions, velocities, health,
// record flags, lost times, fire values), with two strategic areas whose
// status for the bot's side, the bot's home area with its side's strategic
// AI and whether the bot is moving by its inputs come from the input too.
// What a user would see is
// checked: the urgency is 0 or 50; without a target the pattern is
// inactive and builds no plan; the weapon choice names a weapon or none;
// every plan built prints, and prints no value that is not a number.

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/Main/AIMain.h"
#include "FireFixtures.h"
#include "SAIFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace ai;

using Reader = fuzz::ValueReader;

#define require(condition) fuzz::requireAt((condition), "ai_fire", __LINE__)

constexpr int kWeapons = 5;
constexpr int kOwnKinds = 3;
constexpr int kOthers = 8;

// The strategic AI of side 1 with the bot's home area the input gives.
class HomeAreaSAI final : public SAI {
public:
    using SAI::SAI;
    int getHomeArea(int) const override { return home; }
    int home = -22;
};

class HomeAreaMain final : public AIMain {
public:
    SAI* getSAI(int side) const override { return side == 1 ? sai : nullptr; }
    SAI* sai = nullptr;
};

struct World : test::FireFixture {
    World()
    {
        main.sai = &sai;
        objects.createArea("near", math::Vec2(-15.0f, -15.0f), math::Vec2(0.0f, 0.0f), 0.0f, 1.0f, "");
        objects.createArea("far", math::Vec2(45.0f, 25.0f), math::Vec2(60.0f, 40.0f), 0.0f, 1.0f, "");
        for (int i = 0; i < kWeapons; ++i)
            weapon(0, 1.0f);
        owners[0] = &arm(bit(ITSoldier));
        owners[1] = &arm(bit(ITGround));
        owners[1]->control.drive = 0x3;
        owners[1]->control.aim = 0xC;
        owners[2] = &armFixed(bit(ITGround));
        const std::uint32_t types[4] = {bit(ITSoldier), bit(ITGround), bit(ITAir), bit(ITSoldier) | bit(ITNoTemperature)};
        for (int i = 0; i < kOthers; ++i) {
            others[i] = &place(types[i % 4], math::Vec3(), math::Vec3(), 1.0f, 2);
            others[i]->object.handles[1] = others[i]->handle;
        }
        behaviour = fire();
    }

    HomeAreaMain main;
    test::FakeSAIWorld saiWorld;
    HomeAreaSAI sai{saiWorld, 1};
    AIStrategicObjectManager objects;
    test::PlacedObject* owners[kOwnKinds] = {};
    test::PlacedObject* others[kOthers] = {};
    std::unique_ptr<Behaviour> behaviour;
};

World& theWorld()
{
    static World* w = new World();
    return *w;
}

void readWeapon(Reader& in, test::ScriptedWeapon& w)
{
    w.weaponType = in.byte() % 12;
    w.weaponKind = in.byte() % 5;
    for (float& s : w.strengths)
        s = in.value(5.0f);
    w.minRange = in.value(50.0f);
    w.maxRange = in.value(300.0f);
    w.optimalRange = in.value(100.0f);
    w.explosionRadius = in.value(10.0f);
    w.allowedDeviation = in.value(5.0f);
    const std::uint8_t flags = in.byte();
    w.thrown = flags & 1;
    w.modeTwo = flags & 2;
    w.selectable = !(flags & 4);
    w.throughTransparent = !(flags & 8);
    w.emp = flags & 16;
    w.status = flags & 32;
    w.usesHeat = flags & 64;
    w.detonator = flags >> 7;
    w.zoomInput = in.byte() % 2 ? 20 : 64;
    w.activateInput = in.byte() % 2 ? 14 : 64;
    w.ammoCount = static_cast<int>(in.byte()) - 2;
    w.clips = {static_cast<int>(in.byte() % 3), 30};
}

void readObject(Reader& in, test::PlacedObject& o)
{
    o.object.place(in.value(200.0f), in.value(50.0f), in.value(200.0f));
    o.mobile.velocity = math::Vec3(in.value(30.0f), in.value(5.0f), in.value(30.0f));
    o.mobile.topSpeed = in.value(40.0f);
    o.physical.hitPoints = in.value(100.0f);
    o.physical.strengthType = in.byte() % 10;
    o.object.pose = in.byte() % 5;
    o.unit.occupied = in.byte() & 1;
    o.unit.exposed = in.byte() & 1;
    for (float& value : o.unit.battle)
        value = in.value(3.0f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    Reader in(data, size);
    w.world.timer.gameTime = 100.0;
    w.world.game.botSkill = in.value(1.0f);
    test::PlacedObject& me = *w.owners[in.byte() % kOwnKinds];
    readObject(in, me);
    w.own(me.handle);
    w.armament.current = in.byte() % (kWeapons + 1);
    w.armament.antiAircraft = in.byte() % 3;
    for (test::ScriptedWeapon& weapon : w.weapons)
        readWeapon(in, weapon);
    w.bot->setCloseRangeFire(in.byte() & 1);
    w.fireBot->running = in.byte() & 1;

    w.fireBot->records.clear();
    w.fireBot->threats.clear();
    const int count = in.byte() % (kOthers + 1);
    for (int i = 0; i < count; ++i) {
        test::PlacedObject& other = *w.others[in.byte() % kOthers];
        readObject(in, other);
        other.object.team = 1 + in.byte() % 2;
        TargetRecord& r = w.see(other.handle, math::Vec3(in.value(200.0f), in.value(50.0f), in.value(200.0f)));
        r.flags = in.byte();
        r.lostTime = in.value(200.0f);
        r.lastSeenTime = in.value(200.0f);
        r.fireValue = static_cast<std::int8_t>(in.byte());
        if (in.byte() & 1)
            w.fireBot->threats[other.handle] = in.value(200.0f);
        w.onMesh(other);
    }
    // Now and then a record whose object is gone.
    if (in.byte() & 1)
        w.see(9999, math::Vec3());
    // The areas' status for the bot's side, its home area and its moving.
    const StatusMap::Status statuses[3] = {StatusMap::Owned, StatusMap::Hostile, StatusMap::Neutral};
    for (int i = 0; i < w.objects.getObjectCount(); ++i)
        if (AIStrategicObject* area = w.objects.getArea(i))
            area->setStatus(1, statuses[in.byte() % 3]);
    const int homes[4] = {-22, -1, 0, 1};
    w.sai.home = homes[in.byte() % 4];
    PlayerInputRecord& input = w.player.input;
    input = PlayerInputRecord();
    if (in.byte() & 1) {
        markInput(input, game::PIThrottle);
        input.values[game::PIThrottle] = in.value(1.0f);
    }

    Behaviour& b = *w.behaviour;
    auto& fire = test::FireFixture::asFire(b);
    b.resetFor(*w.bot);
    const float urgency = b.evaluateUrgency(*w.bot, true, in.value(4.0f));
    require(urgency == 0.0f || urgency == BBFire::kEngagedUrgency);
    const int choice = fire.getWeaponChoice(*w.bot);
    require(choice >= -1 && choice < kWeapons);
    const bool active = b.getPattern()->isActiveFor(*w.bot);
    if (urgency == 0.0f)
        require(!active && b.getTarget(*w.bot) == -1);
    BAPStatement* plan = w.plan(b);
    if (!active)
        require(plan == nullptr);
    if (plan) {
        const std::string text = test::FireFixture::plainText(plan);
        require(!text.empty());
        require(text.find("nan") == std::string::npos);
    }
    // The quick pass keeps what the full pass stored, or gives up.
    const float quick = b.evaluateUrgency(*w.bot, false, 1.0f);
    require(quick == 0.0f || quick == BBFire::kEngagedUrgency);
    // A weapon choice for any target at any distance names a weapon or none.
    const int target = count > 0 ? w.others[in.byte() % kOthers]->handle : 9999;
    const int chosen = fire.chooseWeapon(*w.bot, target, in.value(400.0f));
    require(chosen >= -1 && chosen < kWeapons);
    w.dropPlan();
    w.bot->getPlanObjects().clear();
    return 0;
}
