// The ground steering fed from the input as content and the game give it:
// the Mobile template values (a maximum speed of 0, a space tweak that
// makes the needed room reach the probe length), radii and lengths (0
// included), positions, velocities and yaw rates, up to 40 nearby objects
// (coincident ones, one on the bot's own position, one on the target),
// the bot's remembered state, blocker and side, the walls the ray query
// stops at (or a failing query), and the wanted direction and distance.
// Each of the tank, mech and car analyses runs a few frames with its
// memory carried over, and its result goes through the vehicle's steer
// routine and the hover tank's. What the bot would see must hold: the
// direction is 1, -1, 0 or 666, the motion sign 1 or -1, the angle and the
// speed limit are finite, the state and side stay in their ranges, and
// every input the routines leave in the record is finite.
//
// Then the soldier's direct steering: the sidestep search over the same
// bodies (obstacle objects and wrecks among them, the mesh's free room per
// side or an obstacle it cannot place) and a movement statement's direct
// steering over a few frames whose clock may run back, with the bodies
// moving, exempt objects and an object to ignore from the input. A
// direction it hands out is a finite unit vector; the avoidance record
// stays finite, its sidestep distance within 0 and the obstacle's radius;
// a target on the bot's own position writes nothing.
//
// Last, the movement and aiming interpreters of every kind on a bot's
// records: the own object's Mobile values (template values of any size,
// maximum speed and backing speed 0 included), transform, velocity and
// parts (now and then without one), a target object that moves or flies,
// the view, the frame clock, and statements to points and objects from
// the input, over a few frames. Every input an interpreter writes is
// finite, the working values it keeps in the statements stay finite, and a
// failed step always ends the statement.

#include "AI/AIBotActionPlan/AircraftAimInterpreters.h"
#include "AI/AIBotActionPlan/AircraftMoveInterpreters.h"
#include "AI/AIBotActionPlan/BAPAAimAt.h"
#include "AI/AIBotActionPlan/BAPAAimAt3d.h"
#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPAMoveTo.h"
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"
#include "AI/AIBotActionPlan/BAPAMoveToObject.h"
#include "AI/AIBotActionPlan/BAPAMoveToObjectFinding.h"
#include "AI/AIBotActionPlan/BAPConditionLogic.h"
#include "AI/AIBotActionPlan/BAPDataStatements.h"
#include "AI/AIBotActionPlan/FloatingTankMoveInterpreters.h"
#include "AI/AIBotActionPlan/GroundMoveInterpreters.h"
#include "AI/AIBotActionPlan/InfanteryMoveInterpreters.h"
#include "AI/AIBotActionPlan/MouseTurretInterpreters.h"
#include "AimingFixtures.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"
#include "AI/AIBotActionPlan/BAPAMoveToFinding.h"
#include "AI/AIBotActionPlan/GroundPathAnalysis.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/AIBotActionPlan/InfantrySteering.h"
#include "AI/Main/Bot.h"
#include "AI/Main/UrgencyState.h"
#include "AI/Main/InformationTypes.h"
#include "support/ValueReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ai;

using Reader = fuzz::ValueReader;

#define require(condition) fuzz::requireAt((condition), "ground_steering", __LINE__)

class Walls final : public GroundRayQuery {
public:
    bool cast(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit, int& kind) override
    {
        if (fail)
            return false;
        const math::Vec3 d = to - from;
        const float length = d.length();
        if (!(length > 0.0f) || !(length < distance)) {
            hit = to;
            kind = 4;
        } else {
            hit = from + d * (distance / length);
            kind = 1;
        }
        return true;
    }
    float distance = 0.0f;
    bool fail = false;
};

class NoActions final : public GroundActions {
public:
    void honkAt(const GroundBody&) override {}
    void engage(int) override {}
};

void readBody(Reader& in, GroundBody& b, int handle)
{
    b.handle = handle;
    b.types = in.byte() & 1 ? informationTypeBit(ITSoldier) : 0;
    b.team = in.byte() % 3;
    b.position = in.vector(200.0f);
    b.forward = in.vector(1.0f);
    b.hasPhysical = in.byte() % 4 != 0;
    b.radius = std::fabs(in.value(20.0f));
    b.length = std::fabs(in.value(20.0f));
    b.centreOffset = in.vector(5.0f);
    b.health = in.value(1.0f);
    b.hasMobile = in.byte() & 1;
    b.velocity = in.vector(40.0f);
    b.speed = b.velocity.length();
    b.hasControllingPlayer = in.byte() & 1;
    b.isBot = in.byte() & 1;
}

bool finite(const PlayerInputRecord& record)
{
    for (int i = 0; i < kPlayerInputCount; ++i)
        if (!std::isfinite(record.values[i]))
            return false;
    return true;
}

// The mesh walk of the sidestep search: free room per side from the input,
// or an obstacle without Mobile data that cannot be placed.
class SideRoom final : public SidestepMesh {
public:
    bool walk(const GroundBody& obstacle, const math::Vec3& towards, math::Vec3& reached) override
    {
        if (unplaceable && !obstacle.hasMobile)
            return false;
        const math::Vec3 d = towards - obstacle.position;
        const float length = d.length();
        const float room = (turn++ & 1) ? second : first;
        if (zeroPoint || !(length > 0.0f)) {
            reached = math::Vec3();
            return true;
        }
        reached = obstacle.position + d * (std::fmin(room, length) / length);
        return true;
    }
    float first = 0.0f;
    float second = 0.0f;
    bool unplaceable = false;
    bool zeroPoint = false;
    int turn = 0;
};

// The direct steering's world over the fuzzed bodies.
class SteeringWorld final : public DirectSteeringWorld {
public:
    double now() override { return time; }
    bool ownPosition(math::Vec2& p) override
    {
        p = math::Vec2(scene->own.position.x, scene->own.position.z);
        return true;
    }
    math::Vec2 pathPointAhead(float) override { return ahead; }
    bool findSidestep(const math::Vec2& target, MoveAvoidance& out, int ignoreObject, bool includeIgnored) override
    {
        return InfantryControl::findSidestep(*scene, target, out, ignoreObject, includeIgnored);
    }
    bool objectPosition(int handle, math::Vec2& p) override
    {
        for (std::size_t i = 0; i < scene->nearbyCount; ++i)
            if (scene->nearby[i].handle == handle) {
                p = math::Vec2(scene->nearby[i].position.x, scene->nearby[i].position.z);
                return true;
            }
        return false;
    }
    bool isExempt(int handle) override { return handle == exempt; }
    void setLookPoint(const math::Vec3& p) override { require(std::isfinite(p.x) && std::isfinite(p.z)); }

    const SidestepScene* scene = nullptr;
    double time = 0.0;
    math::Vec2 ahead;
    int exempt = -1;
};

bool finiteRecord(const MoveAvoidance& a)
{
    return std::isfinite(a.sidestep.x) && std::isfinite(a.sidestep.y) && std::isfinite(a.sidestepDistance) &&
           std::isfinite(a.obstaclePoint.x) && std::isfinite(a.obstaclePoint.y) && std::isfinite(a.obstacleRadius) &&
           std::isfinite(a.direction.x) && std::isfinite(a.direction.y);
}

void checkSidestep(const MoveAvoidance& a)
{
    require(finiteRecord(a));
    if (a.obstacle != -1) {
        require(a.obstacleRadius >= 0.0f);
        require(a.sidestepDistance >= 0.0f && a.sidestepDistance <= a.obstacleRadius);
    }
}

Bot& steeringBot()
{
    static Bot bot(nullptr, 0, nullptr, 1.0f, 1, nullptr, std::make_unique<UrgencyState>(), nullptr, 1, nullptr,
                   nullptr, false);
    return bot;
}

void directSteering(Reader& in, const GroundBody& own, std::vector<GroundBody>& bodies)
{
    // Some bodies become obstacle objects or wrecks.
    for (GroundBody& b : bodies) {
        const std::uint8_t kind = in.byte();
        if (kind % 4 == 1)
            b.types |= informationTypeBit(ITObstacle);
        if (kind % 5 == 2)
            b.health = 0.1f;
    }
    SideRoom room;
    room.first = std::fabs(in.value(30.0f));
    room.second = std::fabs(in.value(30.0f));
    room.unplaceable = in.byte() % 6 == 0;
    room.zeroPoint = in.byte() % 9 == 0;
    SidestepScene scene;
    scene.own = own;
    scene.nearby = bodies.data();
    scene.nearbyCount = bodies.size();
    scene.associated[0] = static_cast<int>(in.byte() % 44) - 1;
    scene.associated[1] = static_cast<int>(in.byte() % 44) - 1;
    scene.mesh = &room;
    const int ignore = static_cast<int>(in.byte() % 44) - 1;
    const bool include = in.byte() & 1;

    // The search alone, towards the input's point and the bot's own one.
    MoveAvoidance searched;
    const math::Vec3 aim = in.flat(100.0f);
    InfantryControl::findSidestep(scene, math::Vec2(aim.x, aim.z), searched, ignore, include);
    checkSidestep(searched);
    MoveAvoidance untouched;
    untouched.sidestepDistance = 5.0f;
    require(!InfantryControl::findSidestep(scene, math::Vec2(own.position.x, own.position.z), untouched, ignore,
                                           include));
    require(untouched.obstacle == -1 && untouched.sidestepDistance == 5.0f);

    Bot& bot = steeringBot();
    const math::Vec3 target = in.flat(150.0f);
    BAPAMoveToDirect direct(bot, target, 0.0f, 0.0f, nullptr, 0u, 0u, 0);
    BAPAMoveToFinding finding(bot, target, 0.0f, 0.0f, nullptr, 0u, 0u, 0, 2.0f, 0.0f);
    SteeringWorld world;
    world.scene = &scene;
    world.exempt = static_cast<int>(in.byte() % 44) - 1;
    for (int frame = 0; frame < 6; ++frame) {
        world.time += static_cast<double>(in.value(1.0f));
        world.ahead = math::Vec2(in.value(100.0f), in.value(100.0f));
        // A body moves a little (or much) between frames.
        if (!bodies.empty()) {
            GroundBody& moved = bodies[in.byte() % bodies.size()];
            moved.position += in.flat(in.byte() & 1 ? 0.6f : 20.0f);
        }
        const float px = in.byte() & 1 ? target.x : in.value(150.0f);
        const float pz = in.byte() & 1 ? target.z : in.value(150.0f);
        const math::Vec2 point(px, pz);
        for (BAPAMoveStatement* statement : {static_cast<BAPAMoveStatement*>(&direct),
                                             static_cast<BAPAMoveStatement*>(&finding)}) {
            if (in.byte() % 7 == 0)
                statement->setLook(bot, true, in.flat(50.0f), -1);
            math::Vec2 direction(3.0f, 3.0f);
            const bool ends = statement->steerDirect(world, point, direction, ignore, include);
            if (!ends) {
                require(std::isfinite(direction.x) && std::isfinite(direction.y));
                const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
                require(std::fabs(length - 1.0f) < 1e-3f);
            }
            checkSidestep(statement->getAvoidance());
        }
    }
}

// A bot whose own object and target the input shapes: own objects of the
// four kinds with every part and one with a Physical part only, and a
// ground and an air target, made once.
struct Drive : ai::test::PlanFixture {
    Drive()
    {
        world.classes().registerSimpleSingleton("IAIPhysics", static_cast<IAIPhysics*>(&gravity));
        AIInterfaceTable::fetch();
        aiming = std::make_unique<test::RecordBot>(&player, &table);
        armament.weapons[0] = &weapon;
        armament.current = 0;
        const std::uint32_t kinds[] = {informationTypeBit(ITSoldier), informationTypeBit(ITGround),
                                       informationTypeBit(ITAir) | informationTypeBit(ITHelicopter),
                                       informationTypeBit(ITAir), informationTypeBit(ITGround)};
        for (int i = 0; i < 5; ++i) {
            test::ScriptedAIObject& o = selves[i];
            o.physical = &physical;
            if (i < 4) {
                o.mobile = &mobile;
                o.controlInfo = &controls;
                o.armament = &armament;
                own[i] = record(o, kinds[i], 1, {PITMobile, PITPhysical, PITControlInfo, PITArmament});
            } else {
                own[i] = record(o, kinds[i], 1, {PITPhysical});
            }
        }
        for (int i = 0; i < 2; ++i) {
            targets[i].mobile = &otherMobile;
            targets[i].physical = &otherPhysical;
            target[i] = record(targets[i], i ? informationTypeBit(ITAir) : informationTypeBit(ITGround), 1,
                               {PITMobile, PITPhysical});
            aiming->records[target[i]].handle = target[i];
        }
    }

    test::FixedGravity gravity;
    std::unique_ptr<test::RecordBot> aiming;
    test::ScriptedAIObject selves[5];
    int own[5] = {};
    test::ScriptedMobile mobile;
    test::ScriptedPhysical physical;
    test::ScriptedControlInfo controls;
    test::ScriptedArmament armament;
    test::ScriptedWeapon weapon;
    test::ScriptedAIObject targets[2];
    int target[2] = {};
    test::ScriptedMobile otherMobile;
    test::ScriptedPhysical otherPhysical;
};

Drive& drive()
{
    static Drive* shared = new Drive();
    return *shared;
}

constexpr float kBefore = 0.25f;

math::Mat4 readTransform(Reader& in, const math::Vec3& position)
{
    math::Mat4 t;
    math::Vec3 forward = in.vector(1.0f);
    const math::Vec3 up = in.vector(1.0f);
    if (in.byte() < 220) {
        if (!(forward.length() > 1e-3f))
            forward = math::Vec3(0.0f, 0.0f, 1.0f);
        forward.normalize();
        math::Vec3 right = math::Vec3::cross(up, forward);
        if (!(right.length() > 1e-3f))
            right = math::Vec3::cross(std::fabs(forward.y) < 0.9f ? math::Vec3(0, 1, 0) : math::Vec3(1, 0, 0), forward);
        right.normalize();
        t.setRow(0, right);
        t.setRow(1, math::Vec3::cross(forward, right));
        t.setRow(2, forward);
    } else {
        t.setRow(0, in.vector(2.0f));
        t.setRow(1, up);
        t.setRow(2, forward);
    }
    t.setTranslation(position);
    return t;
}

bool finiteVector(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void interpreters(Reader& in)
{
    Drive& d = drive();
    // The own object and its template values.
    d.mobile.topSpeed = in.value(60.0f);
    d.mobile.backing = in.value(20.0f);
    d.mobile.brakeLength = in.value(40.0f);
    d.mobile.brakePercentage = in.value(120.0f);
    d.mobile.lookAheadSpeed = in.value(10.0f);
    d.physical.radius = in.value(10.0f);
    d.controls.throttleInput = in.byte() % 66;
    d.controls.turnInput = in.byte() % 66;
    d.controls.pitchInput = in.byte() % 66;
    d.controls.rollInput = in.byte() % 66;
    d.controls.kP = in.value(4.0f);
    d.controls.kD = in.value(4.0f);
    d.weapon.velocity = in.value(800.0f);
    d.weapon.indirect = in.byte() & 1;
    d.weapon.weaponType = in.byte() % 10;
    const int chosen = in.byte() % 5;
    d.selves[chosen].pose = in.byte() % 5;
    const int self = d.own[chosen];
    const int target = d.target[in.byte() & 1];
    Bot& bot = *d.aiming;
    bot.setVehicleHandle(self);
    bot.setEndConditionsEnabled(in.byte() & 1);

    const math::Vec3 point = in.vector(400.0f);
    BAPAMoveToDirect direct(bot, point, 0.0f, 0.0f, new BAPConditionFalse(), 0u, 0u, 0);
    BAPAMoveToObjectFinding chase(bot, target, in.value(30.0f), 0.0f, 0.0f, nullptr, 0u, 0u, 0,
                                  new BAPConditionFalse(), in.value(30.0f), -1);
    BAPAMoveTo fly(bot, point, in.value(80.0f), in.value(40.0f), nullptr, 0u, 0u, in.value(200.0f), 0);
    BAPAMoveToObject follow(target, in.value(100.0f), in.value(80.0f), 0.0f, in.value(200.0f), nullptr, 0u, 0u, 0);
    BAPAMoveAwayFromObject away(target, in.value(200.0f), nullptr, 0u, 0u, 0);
    BAPAAimAt turret(&bot, target, in.vector(3.0f), nullptr, 0u, 0, nullptr, nullptr);
    BAPAAimAt3dObject air(&bot, target, in.vector(3.0f), nullptr, 0u, 0, in.value(200.0f), in.value(200.0f));
    BAPAAimAt3dPoint spot(in.vector(400.0f), math::Vec3(), nullptr, 0u, 0, 50.0f, 50.0f);
    BAPALookAtPosition look(in.vector(50.0f), 0.0f, nullptr, 0u, 0);

    static TankMoveToInterpreter tankTo;
    static TankMoveToObjectInterpreter tankObject;
    static CarMoveToInterpreter carTo;
    static CarMoveToObjectInterpreter carObject;
    static MechMoveToInterpreter mechTo;
    static MechMoveToObjectInterpreter mechObject;
    static FloatingTankMoveToInterpreter hoverTo;
    static FloatingTankMoveToObjectInterpreter hoverObject;
    static InfanteryMoveToInterpreter walkTo;
    static InfanteryMoveToObjectInterpreter walkObject;
    static PlaneMoveToInterpreter planeTo;
    static PlaneMoveToObjectInterpreter planeObject;
    static HeliMoveToInterpreter heliTo;
    static HeliMoveToObjectInterpreter heliObject;
    static AirTransportMoveToInterpreter transportTo;
    static HeliMoveAwayFromObjectInterpreter heliAway;
    static MouseTurretLookAtInterpreter turretLook;
    static MouseTurretAimAtInterpreter turretAim;
    static HeliAimAtInterpreter heliAim;
    static PlaneAimAtInterpreter planeAim;
    struct Run {
        StatementInterpreter* interpreter;
        BAPStatement* statement;
    };
    const Run runs[] = {
        {&tankTo, &direct},     {&tankObject, &chase},  {&carTo, &direct},       {&carObject, &chase},
        {&mechTo, &direct},     {&mechObject, &chase},  {&hoverTo, &direct},     {&hoverObject, &chase},
        {&walkTo, &direct},     {&walkObject, &chase},  {&planeTo, &fly},        {&planeObject, &follow},
        {&heliTo, &fly},        {&heliObject, &follow}, {&transportTo, &fly},    {&heliAway, &away},
        {&turretLook, &look},   {&turretAim, &turret},  {&heliAim, &air},        {&planeAim, &air},
        {&heliAim, &spot},      {&planeAim, &spot},     {&tankTo, &fly},         {&heliTo, &direct},
    };
    PlayerInputRecord& record = d.player.input;
    for (int frame = 0; frame < 4; ++frame) {
        d.world.timer.gameTime += std::fabs(static_cast<double>(in.value(2.0f)));
        const math::Mat4 placed = readTransform(in, in.vector(500.0f));
        for (test::ScriptedAIObject& o : d.selves)
            o.transform = placed;
        const math::Mat4 aimed = readTransform(in, in.vector(500.0f));
        for (test::ScriptedAIObject& o : d.targets)
            o.transform = aimed;
        d.player.camera = readTransform(in, math::Vec3());
        d.mobile.velocity = in.vector(80.0f);
        d.mobile.angularVelocity = in.vector(6.0f);
        d.otherMobile.velocity = in.vector(80.0f);
        std::uint64_t mask = 0;
        for (int i = 0; i < 8; ++i)
            mask = mask << 8 | in.byte();
        for (const Run& run : runs) {
            record = PlayerInputRecord();
            for (int id = 0; id < kPlayerInputCount; ++id) {
                record.values[id] = kBefore;
                if (mask >> id & 1u)
                    markInput(record, id);
            }
            bool ok = true, finished = false;
            run.interpreter->execute(*run.statement, bot, ok, finished);
            require(ok || finished);
            require(finite(record));
            for (int id = 0; id < kPlayerInputCount; ++id)
                if (!(mask >> id & 1u))
                    require(record.values[id] == kBefore);
        }
        require(finiteVector(direct.getPreviousVelocity()) && finiteVector(chase.getPreviousVelocity()));
        require(finiteVector(fly.getPreviousVelocity()) && finiteVector(follow.getPreviousVelocity()));
        require(finiteVector(away.getPreviousVelocity()) && finiteVector(air.getPreviousVelocity()));
        require(finiteVector(air.getPreviousDirection()) && std::isfinite(follow.getPreviousOwnSpeed()));
        require(std::isfinite(turret.getYawError()) && std::isfinite(turret.meanPitchError()));
        require(std::isfinite(air.getYawError()) && std::isfinite(air.getPitchError()));
        require(std::isfinite(look.getPreviousYawError()) && std::isfinite(look.getPreviousPitchError()));
    }
    bot.setVehicleHandle(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    GroundScene scene;
    readBody(in, scene.own, 1);
    scene.own.hasPhysical = scene.own.hasMobile = true;
    scene.mobile.maxSpeed = std::fabs(in.value(60.0f));
    scene.mobile.spaceNeededTweak = in.value(20.0f);
    scene.mobile.speedAtZeroSpace = in.value(20.0f);
    scene.mobile.backingSpeed = in.value(20.0f);
    std::vector<GroundBody> bodies(in.byte() % 41);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        readBody(in, bodies[i], static_cast<int>(i) + 2);
        // Some share a position: the bot's own, or the one before.
        const std::uint8_t place = in.byte();
        if (place == 1)
            bodies[i].position = scene.own.position;
        else if (place == 2 && i > 0)
            bodies[i].position = bodies[i - 1].position;
    }
    scene.nearby = bodies.data();
    scene.nearbyCount = bodies.size();
    GroundMemory memory;
    memory.tankState = in.byte() % 20;
    memory.avoidSide = in.byte() % 3;
    memory.blocker = static_cast<int>(in.byte() % 44) - 1;
    memory.blockerPosition = in.vector(200.0f);
    memory.blockerConfirmed = in.byte() & 1;
    scene.memory = &memory;
    Walls walls;
    walls.distance = std::fabs(in.value(30.0f));
    walls.fail = in.byte() % 8 == 0;
    scene.rays = &walls;
    NoActions actions;
    scene.actions = &actions;
    scene.changeVehicleSeat = static_cast<int>(in.byte() % 44) - 1;

    const math::Vec3 wanted = in.flat(1.0f);
    const float distance = in.value(300.0f);
    math::Vec3 target = in.vector(300.0f);
    if (in.byte() == 1)
        target = scene.own.position;
    const math::Vec3 acceleration = in.vector(20.0f);
    const float wantedSpeed = in.value(60.0f);

    GroundDrive drive;
    drive.forward = scene.own.forward;
    drive.velocity = scene.own.velocity;
    drive.angularVelocity = in.vector(5.0f);
    drive.maxSpeed = scene.mobile.maxSpeed;
    drive.yawScale = in.value(4.0f);
    PlayerInputRecord record;
    for (int id = 0; id < kPlayerInputCount; ++id)
        markInput(record, id);
    drive.record = &record;
    drive.turnInput = in.byte() % 65;
    drive.throttleInput = in.byte() % 65;

    for (GroundVehicle vehicle : {GroundVehicle::Tank, GroundVehicle::Mech, GroundVehicle::Car}) {
        for (int frame = 0; frame < 3; ++frame) {
            GroundPathResult r;
            analyseGroundPath(vehicle, scene, wanted, distance, target, r);
            require(r.direction == 1.0f || r.direction == -1.0f || r.direction == 0.0f || r.direction == kStopNow);
            require(r.motionSign == 1.0f || r.motionSign == -1.0f);
            require(std::isfinite(r.angle) && std::isfinite(r.speedLimit));
            require(memory.tankState >= 0 && memory.tankState < 20);
            require(memory.avoidSide >= 0 && memory.avoidSide <= 2);
            if (r.direction == kStopNow)
                continue;
            if (vehicle == GroundVehicle::Tank)
                TankControl::steer(drive, wantedSpeed, r.direction, r.angle, r.motionSign, r.speedLimit);
            else if (vehicle == GroundVehicle::Mech)
                MechControl::steer(drive, wantedSpeed, r.direction, r.angle, r.motionSign, r.speedLimit);
            else
                CarControl::steer(drive, wantedSpeed, r.direction, r.angle, r.motionSign, r.speedLimit);
            require(finite(record));
        }
    }
    FloatingTankControl::steer(drive, wantedSpeed, wanted, acceleration);
    require(finite(record));

    directSteering(in, scene.own, bodies);
    interpreters(in);
    return 0;
}
