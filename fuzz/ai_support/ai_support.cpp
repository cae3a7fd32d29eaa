// Fuzz target: the support behaviours over candidate sets from the bytes.
// A bot of the AI library's tests carrying medic, ammunition, revive and
// repair items (or some of them), its own object a soldier, a ground
// vehicle or an aircraft, among up to twelve objects of its side and the
// other (soldiers, ground vehicles, boats, aircraft) whose positions,
// health, time left when down, weapons and ammunition, path records and
// players (human or computer, alive, down) come from the input, with radio
// requests (get out, pick up, medic, repair, ammunition) from those
// players. Each of the behaviours rates the candidates and builds its plan.
// What a user would see is checked: every urgency is a finite number of at
// least 0 and the stored one; a behaviour whose pattern is inactive builds
// no plan; a plan built names a target that exists.

#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotBehaviourPattern/BBAmmoAssist.h"
#include "AI/AIBotBehaviourPattern/BBCallForMedic.h"
#include "AI/AIBotBehaviourPattern/BBChange.h"
#include "AI/AIBotBehaviourPattern/BBChangeLandingCraft.h"
#include "AI/AIBotBehaviourPattern/BBMedicAssist.h"
#include "AI/AIBotBehaviourPattern/BBRepairVehicle.h"
#include "AI/AIBotBehaviourPattern/BBRevive.h"
#include "AI/Main/MobileInformation.h"
#include "SupportFixtures.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ai;

using Reader = fuzz::ValueReader;

#define require(condition) fuzz::requireAt((condition), "ai_support", __LINE__)

constexpr int kOwnKinds = 3;
constexpr int kOthers = 12;
constexpr int kFirstPlayer = 20;

// The world, the bot and a fixed pool of objects whose values each input
// rewrites (records are made once).
struct World : test::SupportFixture {
    World()
    {
        const std::uint32_t ownTypes[kOwnKinds] = {bit(ITSoldier), bit(ITGround), bit(ITAir)};
        for (int i = 0; i < kOwnKinds; ++i) {
            owners[i] = &unit(ownTypes[i], math::Vec3());
            weapons[i] = &arm(*owners[i], {1, 2, 3, 4, 0});
        }
        const std::uint32_t otherTypes[4] = {bit(ITSoldier), bit(ITGround), bit(ITNaval), bit(ITAir)};
        for (int i = 0; i < kOthers; ++i) {
            others[i] = &unit(otherTypes[i % 4], math::Vec3(), 1 + i % 2);
            otherWeapons[i] = &arm(*others[i], {i % 3 == 0 ? 1 : 0});
            players[i] = &playerFor(kFirstPlayer + i, true, &others[i]->object);
        }
        behaviours[0] = build(*makeMedicAssistBuilder(), "BBPMedicAssist", 1);
        behaviours[1] = build(*makeAmmoAssistBuilder(), "BBPAmmoAssist", 2);
        behaviours[2] = build(*makeRepairVehicleBuilder(), "BBPRepairVehicle", 3);
        behaviours[3] = build(*makeReviveBuilder(), "BBPRevive", 4);
        behaviours[4] = build(*makeCallForMedicBuilder(), "BBPCallForMedic", 5);
        behaviours[5] = build(*makeChangeBuilder(), "BBPChange", 6);
        behaviours[6] = build(*makeChangeLandingCraftBuilder(), "BBPChangeLandingCraft", 7);
    }

    test::PlacedObject* owners[kOwnKinds] = {};
    test::ScriptedWeapon* weapons[kOwnKinds] = {};
    test::PlacedObject* others[kOthers] = {};
    test::ScriptedWeapon* otherWeapons[kOthers] = {};
    test::TestPlayer* players[kOthers] = {};
    std::unique_ptr<Behaviour> behaviours[7];
};

World& theWorld()
{
    static World* w = new World();
    return *w;
}

void readObject(Reader& in, test::PlacedObject& o)
{
    o.object.place(in.value(120.0f), in.value(20.0f), in.value(120.0f));
    o.mobile.velocity = math::Vec3(in.value(10.0f), 0.0f, in.value(10.0f));
    o.mobile.topSpeed = std::fabs(in.value(30.0f));
    o.physical.radius = std::fabs(in.value(8.0f));
    o.physical.hitPoints = in.value(100.0f);
    o.physical.wreck = in.byte() & 1;
    o.physical.manDownTimeLeft = in.value(20.0f);
    o.physical.physicsPositive = in.byte() & 1;
    o.physical.hasContact = in.byte() & 1;
    o.physical.contact = math::Vec3(in.value(120.0f), 0.0f, in.value(120.0f));
    const std::uint8_t flags = in.byte();
    o.unit.occupied = flags & 1;
    o.unit.noPathfinding = flags & 2;
    o.object.activeFlag = flags & 4 ? 0 : 1;
    o.object.pose = in.byte() % 5;
    MobilePathState paths;
    for (MobilePathRecord* r : {&paths.currentMap, &paths.otherMapA, &paths.otherMapB}) {
        r->idA = in.byte() & 1 ? 0 : -1;
        r->idB = r->idA;
        r->position = math::Vec3(in.value(120.0f), 0.0f, in.value(120.0f));
    }
}

void readWeapon(Reader& in, test::ScriptedWeapon& w)
{
    w.maxRange = in.value(150.0f);
    w.capacity = static_cast<int>(in.byte()) - 8;
    w.ammoCount = static_cast<int>(in.byte()) - 2;
    w.clips = {static_cast<int>(in.byte()), static_cast<int>(in.byte()) - 100};
    w.clips.resize(in.byte() % 3);
    w.replenishing = static_cast<int>(in.byte()) - 16;
    w.activateInput = in.byte() % 70;
    w.fireInput = in.byte() % 70;
}

// The plan names a target that exists (or none), and a finite approach.
void checkPlan(World& w, BAPStatement* plan, bool active)
{
    if (!active)
        require(plan == nullptr);
    if (!plan)
        return;
    if (auto* target = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForTarget*>(plan))
        require(w.at(target->getTargetHandle()) != nullptr);
    if (auto* object = dynamic_cast<BAPInfoWrapper::BAPInfoWrapperForObject*>(plan))
        require(w.at(object->getObjectHandle()) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = theWorld();
    Reader in(data, size);
    w.world.timer.gameTime = 100.0;
    w.radio.gameTime = 100.0;
    // The bot and its items.
    const int ownKind = in.byte() % kOwnKinds;
    test::PlacedObject& me = *w.owners[ownKind];
    readObject(in, me);
    readWeapon(in, *w.weapons[ownKind]);
    w.own(me.handle);
    w.armamentOf(me).current = static_cast<int>(in.byte() % 7) - 1;
    w.at(me.handle)->getArmament()->requestWeaponRefresh();
    w.bot->refreshItemIndexes();
    w.bot->setEngaged(in.byte() & 1);
    w.bot->setAssociatedObjectA(-1);
    w.player.vehicle = in.byte() & 1 ? &me.object : nullptr;
    // The others, their players and candidates.
    std::vector<int> candidates;
    const int count = in.byte() % (kOthers + 1);
    for (int i = 0; i < count; ++i) {
        const int k = in.byte() % kOthers;
        readObject(in, *w.others[k]);
        readWeapon(in, *w.otherWeapons[k]);
        w.at(w.others[k]->handle)->getArmament()->requestWeaponRefresh();
        const std::uint8_t p = in.byte();
        w.players[k]->isAIPlayer = p & 1;
        w.players[k]->alive = !(p & 2);
        w.others[k]->unit.driver = p & 4 ? kFirstPlayer + k : kFirstPlayer + (p >> 4) % kOthers;
        if (p & 8)
            w.player.vehicle = &w.others[k]->object;
        if (IAIInformationEnvironment* environment = InformationEnvironment::instance())
            static_cast<InformationEnvironment*>(environment)->updateObject(w.others[k]->object.team, true,
                                                                          w.others[k]->handle);
        candidates.push_back(w.others[k]->handle);
    }
    if (in.byte() & 1)
        candidates.push_back(9999);
    if (in.byte() & 1)
        candidates.push_back(me.handle);
    if (in.byte() & 1)
        w.bot->setAssociatedObjectA(candidates.empty() ? -1 : candidates[in.byte() % candidates.size()]);
    // Radio requests from those players (and from nobody).
    w.bot->setMessaging(std::make_unique<BotMessaging>(*w.bot, w.radio));
    const int messages = in.byte() % 8;
    const int kinds[5] = {0, 1, 3, 4, 10};
    for (int i = 0; i < messages; ++i)
        w.bot->getMessaging()->receive(kinds[in.byte() % 5], static_cast<std::int8_t>(in.byte()),
                                       kFirstPlayer - 1 + in.byte() % (kOthers + 2), false);
    const float scale = std::fabs(in.value(4.0f));

    for (int b = 0; b < 7; ++b) {
        Behaviour& behaviour = *w.behaviours[b];
        behaviour.resetFor(*w.bot);
        float urgency = 0.0f;
        switch (b) {
        case 0:
        case 1:
        case 2:
            urgency = static_cast<AssistBehaviour&>(behaviour).evaluateCandidates(*w.bot, candidates, scale);
            break;
        case 3:
            urgency = static_cast<BBRevive&>(behaviour).evaluateCandidates(*w.bot, candidates, in.byte() % 6);
            break;
        case 4:
            urgency = static_cast<BBCallForMedic&>(behaviour).evaluateWithMedics(*w.bot, candidates);
            break;
        case 5:
            urgency = static_cast<BBChange&>(behaviour).evaluateAmong(*w.bot, candidates, scale);
            break;
        default:
            urgency = behaviour.evaluateUrgency(*w.bot, true, scale);
            break;
        }
        require(std::isfinite(urgency) && urgency >= 0.0f);
        require(urgency == behaviour.getUrgency(*w.bot));
        const bool active = behaviour.getPattern()->isActiveFor(*w.bot);
        checkPlan(w, w.plan(behaviour), active);
        // The full pass through the environment and the cheap pass.
        const float full = behaviour.evaluateUrgency(*w.bot, true, scale);
        require(std::isfinite(full) && full >= 0.0f);
        const float cheap = behaviour.evaluateUrgency(*w.bot, false, scale);
        require(std::isfinite(cheap) && cheap >= 0.0f);
        w.dropPlan();
    }
    return 0;
}
