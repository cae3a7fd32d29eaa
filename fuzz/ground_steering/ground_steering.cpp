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

#include "AI/AIBotActionPlan/GroundPathAnalysis.h"
#include "AI/AIBotActionPlan/GroundScene.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/Main/InformationTypes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace ai;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly values within the scale; now and then any finite bits (the
    // scene reader turns values that are not finite into 0).
    float value(float scale)
    {
        const std::uint8_t kind = byte();
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        if (kind < 8) {
            float raw;
            std::memcpy(&raw, &bits, sizeof raw);
            return std::isfinite(raw) ? raw : 0.0f;
        }
        if (kind < 24)
            return 0.0f;
        return (float(std::int32_t(bits)) / 2147483648.0f) * scale;
    }
    math::Vec3 vector(float scale) { return math::Vec3(value(scale), value(scale), value(scale)); }
    math::Vec3 flat(float scale) { return math::Vec3(value(scale), 0.0f, value(scale)); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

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
    return 0;
}
