// The aircraft steering fed what content and the game give it: ControlInfo
// input indexes (64 and beyond included) and limits of any value, the
// input mask, the aircraft's transform (orthonormal rows from any forward
// and up, now and then raw rows), velocity, angular velocity, top speed,
// targets, aim directions, clearances (exactly 10 included) and throttles,
// through the helicopter's, the air transport's and the plane's flyTo and
// the helicopter's and the plane's aimAt, over a map with a ridge. What the
// game would read must hold after every call: an input outside the mask or
// outside 0-63 keeps its value, and every input written is finite and
// within -1..1.

#include "AI/AIBotActionPlan/AirTransportControl.h"
#include "AI/AIBotActionPlan/HeliControl.h"
#include "AI/AIBotActionPlan/PlaneControl.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/InformationTypes.h"
#include "BotManagerFixtures.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using math::Vec3;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly values within the scale; now and then any bits.
    float value(float scale)
    {
        const std::uint8_t kind = byte();
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        if (kind < 12) {
            float raw;
            std::memcpy(&raw, &bits, sizeof raw);
            return raw;
        }
        if (kind < 24)
            return 10.0f; // the clearance without room
        return (float(std::int32_t(bits)) / 2147483648.0f) * scale;
    }
    Vec3 vector(float scale) { return Vec3(value(scale), value(scale), value(scale)); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

class RidgeTerrain final : public ai::AerialHeightSource {
public:
    int getTerrainSizeX() override { return 1024; }
    int getTerrainSizeZ() override { return 1024; }
    int getTerrainOriginX() override { return 0; }
    int getTerrainOriginZ() override { return 0; }
    float getTerrainHeight(float, float z) override { return z >= 300.0f && z < 332.0f ? 40.0f : 0.0f; }
    bool castHeightRay(const Vec3&, const Vec3&, float&) override { return false; }
};

struct Flight : ai::test::PlanFixture {
    Flight()
    {
        // The library's own map, built over the ridge.
        RidgeTerrain terrain;
        ai::aerialHeightMap()->build(terrain, 1);
        world.classes().registerSimpleSingleton("IAIObjectEnvironment",
                                                static_cast<ai::IAIObjectEnvironment*>(&environment));
        ai::AIInterfaceTable::fetch();
        craft.mobile = &mobile;
        craft.controlInfo = &control;
        handle = record(craft, ai::informationTypeBit(ai::ITAir), 1, {ai::PITMobile, ai::PITControlInfo});
        own(handle);
    }
    ai::test::ScriptedEnvironment environment;
    ai::test::ScriptedAIObject craft;
    ai::test::ScriptedMobile mobile;
    ai::test::ScriptedControlInfo control;
    int handle = -1;
};

Flight& flight()
{
    static Flight* shared = new Flight();
    return *shared;
}

constexpr float kBefore = 0.5f;

void check(const ai::PlayerInputRecord& record, std::uint64_t mask)
{
    for (int id = 0; id < 64; ++id) {
        const float v = record.values[id];
        if (!(mask >> id & 1u)) {
            if (v != kBefore)
                std::abort();
        } else if (!std::isfinite(v) || std::fabs(v) > 1.0f) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    Flight& f = flight();
    ai::Bot& bot = *f.bot;
    f.control.throttleInput = in.byte() % 80;
    f.control.turnInput = in.byte() % 80;
    f.control.pitchInput = in.byte() % 80;
    f.control.rollInput = in.byte() % 80;
    f.control.climbLimit = in.value(4.0f);
    f.control.rollLimit = in.value(4.0f);
    f.mobile.topSpeed = in.value(200.0f);
    f.environment.insideCombatArea = (in.byte() & 1) != 0;
    bot.setTakeoffPoint(Vec3());
    float adjusted = in.value(1.0f);
    if (!(std::fabs(adjusted) <= 1.0f))
        adjusted = 0.0f;

    for (int frame = 0; frame < 6 && !in.empty(); ++frame) {
        std::uint64_t mask = 0;
        for (int i = 0; i < 8; ++i)
            mask = mask << 8 | in.byte();
        const std::uint8_t shape = in.byte();
        Vec3 forward = in.vector(1.0f);
        Vec3 up = in.vector(1.0f);
        if (shape < 200) {
            // Orthonormal rows as the game keeps them.
            if (!(forward.length() > 1e-3f) || !std::isfinite(forward.length()))
                forward = Vec3(0.0f, 0.0f, 1.0f);
            forward.normalize();
            Vec3 right = Vec3::cross(up, forward);
            if (!(right.length() > 1e-3f) || !std::isfinite(right.length()))
                right = Vec3::cross(std::fabs(forward.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), forward);
            right.normalize();
            up = Vec3::cross(forward, right);
            f.craft.transform.setRow(0, right);
            f.craft.transform.setRow(1, up);
            f.craft.transform.setRow(2, forward);
        } else {
            f.craft.transform.setRow(0, in.vector(2.0f));
            f.craft.transform.setRow(1, up);
            f.craft.transform.setRow(2, forward);
        }
        f.craft.transform.setTranslation(in.vector(1500.0f));
        f.mobile.velocity = in.vector(400.0f);
        f.mobile.angularVelocity = in.vector(20.0f);
        const Vec3 target = in.vector(3000.0f);
        const Vec3 aim = in.vector(1.0f);
        const Vec3 acceleration = in.vector(50.0f);
        const float clearance = in.value(300.0f);
        const float throttle = in.value(2.0f);
        const float pitchOffset = in.value(1.0f);
        if (in.byte() & 1)
            bot.updateAirborneFlag();

        ai::PlayerInputRecord& record = f.player.input;
        ai::PlayerInputRecord* inputs = bot.getPlayerInput();
        const auto reset = [&] {
            record = ai::PlayerInputRecord();
            for (int id = 0; id < 64; ++id) {
                record.values[id] = kBefore;
                if (mask >> id & 1u)
                    ai::markInput(record, id);
            }
        };
        ai::ObjectInformation& own = *f.at(f.handle);
        reset();
        ai::HeliControl::flyTo(bot, target, clearance, acceleration);
        check(record, mask);
        reset();
        ai::HeliControl::aimAt(bot, aim, clearance, acceleration, pitchOffset);
        check(record, mask);
        reset();
        ai::AirTransportControl::flyTo(bot, target, clearance, acceleration);
        check(record, mask);
        reset();
        ai::PlaneControl::flyTo(bot, own, target, throttle, clearance, inputs);
        check(record, mask);
        reset();
        const bool aimed = ai::PlaneControl::aimAt(bot, own, aim, throttle, clearance, inputs);
        if (!aimed)
            std::abort(); // the craft has its Mobile part
        check(record, mask);
        ai::PlaneControl::adjustThrottle(adjusted, in.value(100.0f), in.value(100.0f), in.value(100.0f), -1.0f,
                                         1.0f, in.value(4.0f));
        if (!std::isfinite(adjusted) || std::fabs(adjusted) > 1.0f)
            std::abort();
    }
    return 0;
}
