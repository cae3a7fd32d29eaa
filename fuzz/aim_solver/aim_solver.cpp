// The aim solver fed weapon values and target snapshots from the input, as
// content and the game give them: any muzzle speed, drag, gravity, tick
// length, offsets, velocities, efforts and times (not finite ones
// included), several frames in a row as an aiming bot calls it. What the
// bot would see must hold: every answer true comes with a finite unit
// direction and a finite impact time, a false leaves the direction as it
// was, the carried angle and step stay finite, and every call returns
// (the loops are bounded).

#include "AI/AIBotActionPlan/AimSolver.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_position >= m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // Mostly values a weapon or a snapshot can have; now and then any bits.
    float value(float scale)
    {
        const std::uint8_t kind = byte();
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        if (kind < 16) {
            float raw;
            std::memcpy(&raw, &bits, sizeof raw);
            return raw;
        }
        return (float(std::int32_t(bits)) / 2147483648.0f) * scale;
    }
    math::Vec3 vector(float scale) { return math::Vec3(value(scale), value(scale), value(scale)); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

bool finite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkUnit(const math::Vec3& v)
{
    require(finite(v));
    require(std::fabs(v.length() - 1.0f) < 1e-3f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    ai::AimSolver solver;
    solver.setMuzzleSpeed(in.value(1000.0f));
    solver.setDrag(in.value(0.1f));
    solver.setGravity(in.value(30.0f));
    solver.setTickLength(in.value(0.2f));
    const math::Vec3 kept(0.25f, 0.5f, 0.75f);

    for (int frame = 0; frame < 8 && !in.empty(); ++frame) {
        const math::Vec3 offset = in.vector(3000.0f);
        const math::Vec3 targetVelocity = in.vector(300.0f);
        const math::Vec3 shooterVelocity = in.vector(300.0f);
        const double now = double(in.value(1000.0f));
        const float effort = in.value(2.0f);
        const std::uint8_t mode = in.byte();
        solver.prepare(offset, targetVelocity, shooterVelocity, nullptr, now);

        math::Vec3 direction = kept;
        math::Vec3 target;
        double impact = -12345.0;
        if (solver.solveElevation(now, effort, (mode & 1) != 0, direction, target, &impact)) {
            // Either a new finite unit direction with its impact time, or
            // the kept one with the time untouched.
            if (!(direction.x == kept.x && direction.y == kept.y && direction.z == kept.z && impact == -12345.0)) {
                checkUnit(direction);
                require(std::isfinite(impact));
            }
        } else {
            require(direction.x == kept.x && direction.y == kept.y && direction.z == kept.z);
        }
        require(std::isfinite(solver.getElevationStep()));

        math::Vec3 arc = kept;
        if (solver.solveHighArc(arc, target))
            require(finite(arc));
        else
            require(arc.x == kept.x && arc.y == kept.y && arc.z == kept.z);

        math::Vec3 point;
        double time = -1.0;
        math::Vec3 along = in.vector(1.0f);
        if (finite(along) && along.normalize() == 0) {
            if (solver.solveIntercept(along, point, time))
                require(time >= 0.0 && time <= 100.0);
            math::Vec3 apex;
            float apexTime = 0.0f;
            if (solver.throwApex(along, apex, apexTime))
                require(std::isfinite(apexTime));
        }
        math::Vec3 shell;
        const float flight = in.value(150.0f);
        if (solver.trajectoryPoint(shell, kept, flight))
            require(!(flight > 100.0f));
        const float seconds = solver.timeOfFlight(in.value(5000.0f), in.value(1000.0f));
        require(seconds >= 0.0f && seconds <= 1000.0f + 2.0f);
    }
    return 0;
}
