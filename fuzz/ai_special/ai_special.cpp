// Fuzz target: the special behaviours (bridge repair, mine clearing,
// fleeing, explosive charges) over situations from the bytes. A bot of the AI library's
// tests on a field of navigation mesh, on foot, driving a ground vehicle
// or flying, with or without its repair and camouflage items and its
// squad; up to four bridge sections marked for repair (positions, radii
// and a repair direction of any finite length), mines the manager holds
// and mines only the game lists (ids, points and axes from the input, up
// to 150), and up to eight remembered targets (handles, flags, strengths).
// Each behaviour is evaluated, full pass then cheap pass, and its plan is
// built. What a user would see is checked: every urgency is a finite
// number of at least 0; the game is asked for mines at most 100 times a
// pass; a pass that finds no mine leaves no target, no active pattern, no
// interaction value and no plan behind; the points a plan moves to and the
// threat direction are finite. Charges (the input's last 80 bytes): two control
// point areas of the side's strategic AI with owners, capture values and
// radii from the input, the charge's ammunition and a laid charge's timed
// action (code, position and objective of any bits); the urgency is 0 or
// 100, and a bot that lays or blows up a charge does so on an objective
// the strategic object manager holds, with its charge weapon.

#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotBehaviourPattern/BBBridgeRepair.h"
#include "AI/AIBotBehaviourPattern/BBC4.h"
#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"
#include "AI/AIBotBehaviourPattern/BBFlee.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/UnitInformation.h"
#include "SAIFixtures.h"
#include "SpecialFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ai;

using Reader = fuzz::ValueReader;

#define require(condition) fuzz::requireAt((condition), "ai_special", __LINE__)

constexpr int kOwnKinds = 3;
constexpr int kSections = 4;
constexpr int kTargets = 8;
constexpr int kLaidMines = 4;

constexpr int kChargeSlot = 4;
constexpr int kChargeAreas = 2;
constexpr std::size_t kChargeBytes = 80;

// The AI's main object whose strategic AI of side 1 is the world's.
class ChargeMain final : public AIMain {
public:
    SAI* getSAI(int side) const override { return side == 1 ? sai : nullptr; }
    SAI* sai = nullptr;
};

// The world and pools of objects whose values each input rewrites (records
// are made once).
struct World : test::SpecialWorld {
    World()
    {
        const std::uint32_t ownTypes[kOwnKinds] = {bit(ITSoldier), bit(ITGround), bit(ITHelicopter)};
        for (int i = 0; i < kOwnKinds; ++i)
            owners[i] = &place(ownTypes[i], math::Vec3(100.0f, 0.0f, 25.0f));
        soldier = &soldierAt(math::Vec3(100.0f, 0.0f, 25.0f));
        squad = joinSquad(math::Vec3(100.0f, 0.0f, 25.0f));
        member = bot->getSquadMember();
        for (int i = 0; i < kSections; ++i)
            sections[i] = &section(math::Vec3(20.0f + 40.0f * i, 0.0f, 25.0f), 3.0f);
        for (int i = 0; i < kTargets; ++i)
            targets[i] = &place(i % 2 ? bit(ITSoldier) : bit(ITGround), math::Vec3(), math::Vec3(), 1.0f, 2);
        repair = build(*makeBridgeRepairBuilder(), "BBPBridgeRepair", 5);
        flee = build(*makeFleeBuilder(), "BBPFlee", 6);
        defuse = build(*makeDefuseMinesBuilder(), "BBPDefuseMines", 7);
        charges = build(*makeC4Builder(), "BBPC4", 8);
        main.sai = &sai;
        for (int i = 0; i < kChargeAreas; ++i) {
            const float x = 60.0f + 60.0f * i;
            objects.createArea(i ? "cp1" : "cp0", math::Vec2(x - 20.0f, 5.0f), math::Vec2(x, 25.0f), 0.0f, 1.0f, "");
            objects.getArea(i)->setObjectTypeFlags(std::uint32_t{1} << AIStrategicObject::ControlPoint);
            objects.getArea(i)->setControlPoint(20 + i, false);
        }
        charge.weaponType = 5;
        charge.activateInput = game::PIWeaponSelect5;
        charge.fireInput = game::PIFire;
        armament.weapons[kChargeSlot] = &charge;
    }

    test::PlacedObject* owners[kOwnKinds] = {};
    test::PlacedObject* soldier = nullptr;
    BotSquad* squad = nullptr;
    BotSquadMember* member = nullptr;
    test::PlacedObject* sections[kSections] = {};
    test::PlacedObject* targets[kTargets] = {};
    std::unique_ptr<Behaviour> repair, flee, defuse, charges;
    ChargeMain main;
    test::FakeSAIWorld saiWorld;
    SAI sai{saiWorld, 1};
    test::ScriptedWeapon charge;
};

World& theWorld()
{
    static World* w = new World();
    require(w->ready());
    return *w;
}

math::Vec3 point(Reader& in, float scale)
{
    return math::Vec3(100.0f + in.value(scale), in.value(10.0f), 25.0f + in.value(scale));
}

void checkPlan(BAPStatement* plan)
{
    if (!plan)
        return;
    if (auto* direct = test::PatternFixture::find<BAPAMoveToDirect>(plan))
        require(math::isFiniteVector(direct->getTarget()));
    if (auto* move = test::PatternFixture::find<BAPAMoveToFinding>(plan))
        require(math::isFiniteVector(move->getTarget()));
}

// One behaviour: the full pass, the plan, the cheap pass.
float run(World& w, Behaviour& behaviour, float scale)
{
    const float urgency = behaviour.evaluateUrgency(*w.bot, true, scale);
    require(std::isfinite(urgency) && urgency >= 0.0f);
    require(urgency == behaviour.getUrgency(*w.bot));
    const bool active = behaviour.getPattern()->isActiveFor(*w.bot);
    BAPStatement* plan = w.plan(behaviour);
    if (!active)
        require(plan == nullptr);
    checkPlan(plan);
    const float cheap = behaviour.evaluateUrgency(*w.bot, false, scale);
    require(std::isfinite(cheap) && cheap >= 0.0f);
    w.dropPlan();
    return urgency;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    Reader in(data, size);
    w.world.timer.gameTime = 100.0;

    // The bot.
    const int kind = in.byte() % kOwnKinds;
    test::PlacedObject& own = kind == 0 ? *w.soldier : *w.owners[kind];
    own.object.place(100.0f + in.value(120.0f), in.value(10.0f), 25.0f + in.value(60.0f));
    own.object.pose = in.byte() % 5;
    own.physical.hitPoints = in.value(100.0f);
    own.physical.strengthType = in.byte() % 10;
    w.soldier->object.place(own.object.getPosition().x, own.object.getPosition().y, own.object.getPosition().z);
    w.own(own.handle);
    const std::uint8_t flags = in.byte();
    w.me().items[4] = flags & 1;
    w.me().items[6] = flags & 2;
    w.bot->setSquadMember(flags & 4 ? w.member : nullptr);
    w.tool.weaponType = flags & 8 ? 0 : 1;
    w.camouflage.activateInput = flags & 16 ? game::PINone : game::PIWeaponSelect4;
    w.camouflage.clips = {in.integer()};
    w.camouflage.capacity = in.integer();
    w.me().threat = in.value(40.0f);
    w.bot->setInteractionValue(-1);
    w.squad->reset(w.squads.world);
    if (flags & 32)
        w.squad->setLeaderMarker(point(in, 150.0f), w.world.timer.gameTime);
    const bool reachable = flags & 64;
    w.squads.world.reachable = [reachable](int, const math::Vec3& p) { return reachable || p.x > 100.0f; };

    // The marked sections and their repair direction.
    w.geometry.forward = math::Vec3(in.value(2.0f), in.value(2.0f), in.value(2.0f));
    w.objects.updateTrackedObjects();
    const std::uint8_t marked = in.byte();
    for (int i = 0; i < kSections; ++i) {
        test::PlacedObject& s = *w.sections[i];
        s.object.place(100.0f + in.value(150.0f), in.value(5.0f), 25.0f + in.value(80.0f));
        s.physical.radius = in.value(20.0f);
        w.geometry.radii[&s.object] = s.physical.radius;
        if (marked & (1 << i))
            w.objects.setTrackedObjectMark(&s.object, in.integer());
    }

    // Mines: some the manager holds, the game's list of up to 150.
    std::vector<int> laid;
    const int toLay = in.byte() % (kLaidMines + 1);
    for (int i = 0; i < toLay; ++i) {
        const int id = 100 + i;
        if (w.layMine(id, 100.0f + in.value(100.0f), 25.0f + in.value(30.0f)))
            laid.push_back(id);
    }
    w.world.game.explosives.clear();
    const int listed = in.byte() % 151;
    for (int i = 0; i < listed; ++i) {
        test::ScriptedGame::KnownExplosive e;
        const std::uint8_t pick = in.byte();
        e.id = pick < 128 && !laid.empty() ? laid[pick % laid.size()] : in.integer();
        e.position = point(in, 60.0f);
        e.axis = math::Vec3(in.value(2.0f), in.value(2.0f), in.value(2.0f));
        e.personnel = pick & 1;
        w.world.game.explosives.push_back(e);
    }

    // The remembered targets.
    w.me().records.clear();
    const int remembered = in.byte() % (kTargets + 1);
    for (int i = 0; i < remembered; ++i) {
        test::PlacedObject& t = *w.targets[in.byte() % kTargets];
        t.object.place(100.0f + in.value(80.0f), in.value(10.0f), 25.0f + in.value(80.0f));
        for (float& strength : t.unit.battle)
            strength = in.value(5.0f);
        w.at(t.handle)->getUnit()->update(w.world.timer.gameTime);
        TargetRecord r;
        r.handle = in.byte() < 240 ? t.handle : in.integer();
        r.flags = in.byte();
        w.me().records[i] = r;
    }
    const float scale = std::fabs(in.value(4.0f));

    // Bridge repair.
    w.repair->resetFor(*w.bot);
    if (run(w, *w.repair, scale) == 0.0f && !w.repair->getPattern()->isActiveFor(*w.bot))
        require(w.plan(*w.repair) == nullptr);
    w.dropPlan();

    // Mine clearing: at most 100 asks a pass; nothing found leaves nothing.
    w.defuse->resetFor(*w.bot);
    const int asksBefore = w.world.game.explosiveAsks;
    const float defuse = run(w, *w.defuse, scale);
    require(w.world.game.explosiveAsks - asksBefore <= BBDefuseMines::kMaxAsks);
    require(static_cast<BBDefuseMines&>(*w.defuse).getLastAskCount() <= BBDefuseMines::kMaxAsks);
    if (defuse > 0.0f)
        require(w.defuse->getTarget(*w.bot) != -1);
    if (w.defuse->getTarget(*w.bot) == -1) {
        require(defuse == 0.0f);
        require(!w.defuse->getPattern()->isActiveFor(*w.bot));
        require(w.bot->getInteractionValue() == -1);
    }

    // Fleeing: a finite threat direction of length 0 or 1.
    w.flee->resetFor(*w.bot);
    run(w, *w.flee, scale);
    const math::Vec3 direction = static_cast<BBPFlee&>(*w.flee->getPattern()).getThreatDirection(*w.bot);
    require(math::isFiniteVector(direction));
    const float length = direction.lengthSquared();
    require(length == 0.0f || std::fabs(length - 1.0f) < 1e-3f);
    require(std::isfinite(BBFlee::getCamouflageAmmoShare(*w.at(own.handle))));

    // Charges, read from the input's last bytes: the control points, the
    // charge and a laid charge.
    const std::size_t tailSize = size < kChargeBytes ? size : kChargeBytes;
    Reader tail(data + (size - tailSize), tailSize);
    const std::uint8_t chargeFlags = tail.byte();
    w.me().items[5] = chargeFlags & 1;
    w.charge.clips = {tail.integer()};
    w.at(w.soldier->handle)->getArmament()->requestWeaponRefresh();
    for (int i = 0; i < kChargeAreas; ++i) {
        AIStrategicObject& area = *w.objects.getArea(i);
        test::ScriptedGame::ControlPoint point;
        point.position = math::Vec3(60.0f + 60.0f * i + tail.value(30.0f), 0.0f, 25.0f + tail.value(30.0f));
        point.radius = tail.value(40.0f);
        point.team = tail.byte() % 3;
        point.progress = tail.value(1.0f);
        w.world.game.controlPoints[20 + i] = point;
        w.saiWorld.points[20 + i] = {point.position, point.radius};
        w.saiWorld.pointValues[20 + i] = tail.value(1.0f);
        area.setStatus(1, static_cast<StatusMap::Status>(tail.byte() % 3));
        bool changed = false;
        area.updateSide(1, w.sai, changed);
    }
    w.bot->clearTimedAction();
    if (chargeFlags & 2) {
        const int code = tail.byte() % 3 == 0 ? 1 : 0;
        const float x = 100.0f + tail.value(40.0f);
        const float y = tail.value(5.0f);
        const float z = 25.0f + tail.value(40.0f);
        const std::uint8_t pick = tail.byte();
        const float objective = pick < 200 ? float(pick % 3) : tail.value(1e9f);
        w.bot->startTimedAction(code, x, y, z, objective);
    }
    w.charges->resetFor(*w.bot);
    const float charged = run(w, *w.charges, scale);
    require(charged == 0.0f || charged == BBC4::kUrgency);
    const BBPC4& chargePattern = static_cast<const BBPC4&>(*w.charges->getPattern());
    if (charged > 0.0f) {
        require(w.charges->getPattern()->isActiveFor(*w.bot));
        require(w.objects.getObject(chargePattern.getObjective(*w.bot)) != nullptr);
        require(chargePattern.getWeaponIndex(*w.bot) == kChargeSlot);
        require(chargePattern.getDetonate(*w.bot) == w.bot->isTimedActionActive());
    }

    for (int id : laid)
        w.mines.removeMine(id);
    w.bot->setInteractionValue(-1);
    return 0;
}
