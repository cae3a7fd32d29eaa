// Fuzz target: the vehicle fire behaviour, its plane and helicopter
// patterns and the run-over behaviour over targets, weapons and flight
// values from the bytes. A bot of the AI library's tests in one of four
// own vehicles (a ground vehicle, a helicopter, a plane, a gun that cannot
// move), its three weapons (strengths, ammunition, ranges, fire rates,
// deviations, kinds, inputs), up to ten targets (ground vehicles,
// aircraft, soldiers; positions, velocities, health, crews, sides), what
// the bot remembers of them (visible, out of sight since when), the bot
// skill, the scale and a position to bomb. What a user would see is
// checked: every urgency is a finite number of at least 0, a behaviour
// that finds nothing keeps no target, leaves its pattern inactive and
// builds no plan, and every plan moves to finite points.

#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotBehaviourPattern/BBFire3d.h"
#include "AI/AIBotBehaviourPattern/BBRunOverSoldier.h"
#include "AI/AIBotBehaviourPattern/VehicleFirePatterns.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/TargetRecord.h"
#include "PatternFixtures.h"
#include "SensingFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ai;

// The shared reader's values, with kinds 24 to 31 giving -1, a value the
// behaviours treat specially.
class Reader : public fuzz::ValueReader {
public:
    using ValueReader::ValueReader;
    float value(float scale) { return valueOr(scale, -1.0f); }
};

#define require(condition) fuzz::requireAt((condition), "ai_vehicle_fire", __LINE__)

// The value as an int the game could hand over (clamped to the int range).
int toInt(float value)
{
    if (!(value > -2147483648.0f))
        return value != value ? 0 : -2147483647 - 1;
    if (!(value < 2147483648.0f))
        return 2147483647;
    return static_cast<int>(value);
}

constexpr int kOwnKinds = 4;
constexpr int kTargets = 10;
constexpr int kWeapons = 3;

struct Armed {
    test::ScriptedArmament armament;
    test::ScriptedWeapon weapons[kWeapons];
};

// The world, the bot, its agent and a fixed pool of objects whose values
// each input rewrites (records are made once).
struct World : test::PatternFixture {
    World()
    {
        PredefinedCurves::buildFirst();
        agent = std::make_unique<SensingAgent>(*bot, sensing);
        bot->setSensingAgent(agent.get());
        const std::uint32_t ownTypes[kOwnKinds] = {bit(ITGround), bit(ITAir) | bit(ITHelicopter), bit(ITAir),
                                                   bit(ITGround)};
        for (int i = 0; i < kOwnKinds; ++i) {
            test::PlacedObject& o = owners[i];
            o.object.mobile = i == 3 ? nullptr : &o.mobile;
            o.object.physical = &o.physical;
            o.object.controlInfo = &o.control;
            o.object.unit = &o.unit;
            o.object.armament = &armed[i].armament;
            for (int w = 0; w < kWeapons; ++w)
                armed[i].armament.weapons[static_cast<std::size_t>(w)] = &armed[i].weapons[w];
            o.unit.equipment = 3;
            o.seat.carrier = &o.object;
            o.object.parts.push_back(&o.seat);
            o.object.objectId = static_cast<std::uint32_t>(500 + i);
            o.handle = record(o.object, ownTypes[i], 1,
                              {PITUnit, PITMobile, PITPhysical, PITControlInfo, PITArmament});
        }
        const std::uint32_t targetTypes[3] = {bit(ITGround), bit(ITAir), bit(ITSoldier)};
        for (int i = 0; i < kTargets; ++i)
            targets[i] = &place(targetTypes[i % 3], math::Vec3(), math::Vec3(), 1.0f, 2);
        fire3d = build(*makeFire3dBuilder(), "BBPFire3d", 3);
        heli = build(*makeFire3dBuilder(), "BBPHeliFire3d", 3);
        runOver = build(*makeRunOverSoldierBuilder(), "BBPRunOverSoldier", 4);
    }

    test::ScriptedSensingWorld sensing;
    std::unique_ptr<SensingAgent> agent;
    test::PlacedObject owners[kOwnKinds];
    Armed armed[kOwnKinds];
    test::PlacedObject* targets[kTargets] = {};
    std::unique_ptr<Behaviour> fire3d;
    std::unique_ptr<Behaviour> heli;
    std::unique_ptr<Behaviour> runOver;
};

World& theWorld()
{
    static World* w = new World();
    return *w;
}

void readWeapon(Reader& in, test::ScriptedWeapon& w)
{
    for (float& s : w.strengths)
        s = in.value(2.0f);
    const int ammo = in.byte() % 4;
    w.ammoCount = ammo == 0 ? 0 : ammo == 1 ? -1 : 30;
    w.clips = ammo == 0 ? std::vector<int>{} : std::vector<int>{30};
    w.maxRange = in.value(800.0f);
    w.fireRate = toInt(in.value(1200.0f));
    w.allowedDeviation = in.value(20.0f);
    w.weaponKind = in.byte() % 3;
    w.indirect = (in.byte() & 1) != 0;
    w.activateInput = (in.byte() & 1) ? 14 : 64;
    w.usesHeat = (in.byte() & 1) != 0;
    w.heat = in.value(1.0f);
}

void readObject(Reader& in, test::PlacedObject& o, float spread)
{
    o.object.place(in.value(spread), in.value(spread / 4.0f), in.value(spread));
    o.mobile.velocity = math::Vec3(in.value(60.0f), in.value(20.0f), in.value(60.0f));
    o.mobile.topSpeed = in.value(90.0f);
    o.physical.radius = in.value(10.0f);
    o.physical.hitPoints = in.value(100.0f);
    o.physical.strengthType = in.byte() % 10;
    o.unit.occupied = (in.byte() & 3) != 0;
    for (float& b : o.unit.battle)
        b = in.value(8.0f);
}

// Every move of the plan goes to a finite point at a finite speed.
void checkPlan(BAPStatement* plan)
{
    if (!plan)
        return;
    if (auto* move = test::PatternFixture::find<BAPAMoveTo>(plan)) {
        require(math::isFiniteVector(move->getTarget()));
        require(std::isfinite(move->getSpeed()));
    }
}

void checkUrgency(float urgency, Behaviour& behaviour, Bot& bot)
{
    require(std::isfinite(urgency) && urgency >= 0.0f);
    require(urgency == behaviour.getUrgency(bot));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    Reader in(data, size);
    w.world.timer.gameTime = 1000.0;
    w.sensing.gameTime = w.world.timer.gameTime;
    w.agent->clear();

    const int kind = in.byte() % kOwnKinds;
    test::PlacedObject& me = w.owners[kind];
    readObject(in, me, 40.0f);
    me.object.occupant = w.player.index;
    me.control.drive = (in.byte() & 1) ? 0x3 : 0x1;
    me.control.aim = (in.byte() & 1) ? 0x2 : 0x4;
    for (test::ScriptedWeapon& weapon : w.armed[kind].weapons)
        readWeapon(in, weapon);
    w.armed[kind].armament.antiAircraft = in.byte() & 1;
    w.own(me.handle);
    w.bot->updateAirborneFlag();
    if (AISettings* settings = AISettings::instance())
        settings->setBotSkill(in.value(1.5f));

    const int count = in.byte() % (kTargets + 1);
    for (int i = 0; i < count; ++i) {
        test::PlacedObject& t = *w.targets[in.byte() % kTargets];
        readObject(in, t, 600.0f);
        t.object.team = (in.byte() % 3);
        TargetRecord* record = w.agent->insertTarget(t.handle, t.object.transform.getTranslation(), 0, true, true, 2);
        if (!record)
            continue;
        record->flags = in.byte() & 0x0F;
        record->lostTime = w.world.timer.gameTime - in.value(120.0f);
    }
    const float scale = in.value(4.0f);

    for (Behaviour* behaviour : {w.fire3d.get(), w.heli.get()}) {
        behaviour->resetFor(*w.bot);
        const float urgency = behaviour->evaluateUrgency(*w.bot, true, scale);
        checkUrgency(urgency, *behaviour, *w.bot);
        const bool active = behaviour->getPattern()->isActiveFor(*w.bot);
        // A pass that finds no target keeps none and leaves the pattern
        // inactive (a target found with a scale of 0 keeps it active at
        // urgency 0, never chosen).
        if (!active)
            require(behaviour->getTarget(*w.bot) == -1);
        if (urgency > 0.0f)
            require(active && behaviour->getTarget(*w.bot) != -1);
        BAPStatement* plan = w.plan(*behaviour);
        if (!active)
            require(plan == nullptr);
        checkPlan(plan);
        const float cheap = behaviour->evaluateUrgency(*w.bot, false, scale);
        require(std::isfinite(cheap) && cheap >= 0.0f);
        w.dropPlan();
    }

    // A position to bomb, from the bytes.
    auto& pattern = static_cast<VehicleFirePattern&>(*w.fire3d->getPattern());
    const math::Vec3 spot(in.value(800.0f), in.value(100.0f), in.value(800.0f));
    pattern.setTargetPoint(*w.bot, (in.byte() & 1) ? 77 : -1, spot, static_cast<int>(in.byte() % 5) - 1);
    BAPStatement* bombing = w.plan(*w.fire3d);
    checkPlan(bombing);
    w.dropPlan();

    // Running over: its urgency is 0 or 65.
    w.runOver->resetFor(*w.bot);
    const float run = w.runOver->evaluateUrgency(*w.bot, true, scale);
    checkUrgency(run, *w.runOver, *w.bot);
    require(run == 0.0f || run == BBRunOverSoldier::kUrgency);
    checkPlan(w.plan(*w.runOver));
    w.dropPlan();

    const int presses = BBPHeliFire3d::pressesPerMinute(toInt(in.value(5000.0f)), in.value(2.0f));
    require(presses >= -1);
    return 0;
}
