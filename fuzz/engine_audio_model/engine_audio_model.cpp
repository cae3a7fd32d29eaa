// The engine RPM model on hostile script values: the input bytes give the
// seven tweak values of the engine template, the smoothing time, the style,
// and then per step the throttle, input, contact, gear, RPM and velocity.
// Every output and both cross-fade scales must stay finite numbers in 0..1,
// and the load finite; a value outside aborts.

#include "Core/Math/Random.h"
#include "Core/Vars.h"
#include "Scene/Sound/EngineAudioComponent.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Choices from the front of the input; past the end every choice reads 0.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    float rawFloat()
    {
        const std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    int range(int low, int high) { return low + static_cast<int>(u32() % static_cast<std::uint32_t>(high - low + 1)); }
    bool flag() { return byte() & 1; }
    bool empty() const { return m_position >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    sound::EngineAudioSettings settings;
    float* values[] = {&settings.swayFrequencyFirst, &settings.swayFrequencyLast, &settings.swayAmplitudeFirst,
                       &settings.swayAmplitudeLast,  &settings.swayTimeFirst,     &settings.swayTimeLast,
                       &settings.materialTweak};
    for (float* v : values)
        if (in.flag())
            *v = in.rawFloat();
    settings.newStyleAudio = in.flag();
    static float* smoothTime = core::Vars::getFloat("engine-sound-smooth-time", 0.1f);
    static float* rpmWheel = core::Vars::getFloat("rpm-wheel", 0.06f);
    *smoothTime = in.flag() ? in.rawFloat() : 0.1f;
    *rpmWheel = in.flag() ? in.rawFloat() : 0.06f;
    float rpm = 0.0f;
    int gear = 1;
    double clock = 0.0;
    math::RandomGenerator random(static_cast<std::int32_t>(in.u32() % 2147483646u) + 1);
    sound::EngineAudioComponent c(nullptr, nullptr, &settings, &rpm, &gear, nullptr);
    c.setSources({&random, [&clock] { return clock; }});
    c.setRunning(true, in.flag(), in.flag());
    for (int step = 0; step < 200 && !in.empty(); ++step) {
        const float throttle = in.flag() ? in.rawFloat() : static_cast<float>(in.range(-100, 100)) / 100.0f;
        const bool input = in.flag();
        const int contact = in.range(-4, 20);
        gear = in.range(-3, 9);
        rpm = in.flag() ? in.rawFloat() : static_cast<float>(in.range(-150, 150)) / 100.0f;
        const math::Vec3 velocity(in.rawFloat(), 0.0f, 0.0f);
        c.setVelocity(&velocity);
        clock = in.flag() ? static_cast<double>(in.rawFloat()) : step / 30.0;
        if (in.range(0, 30) == 0)
            c.setRunning(in.flag(), in.flag(), in.flag());
        c.update(input, throttle, contact);
        for (int k = 0; k < 3; ++k) {
            const float o = c.getOutput(k);
            check(std::isfinite(o) && o >= 0.0f && o <= 1.0f);
        }
        // The load moves by at most 0.2 a step toward any throttle.
        check(std::isfinite(c.getLoad()) && std::fabs(c.getLoad()) <= 0.2f * static_cast<float>(step + 1) + 1e-3f);
        check(std::isfinite(c.getModulator(1).scale) && c.getModulator(1).scale >= 0.0f &&
              c.getModulator(1).scale <= 1.0f);
        check(std::isfinite(c.getModulator(2).scale) && c.getModulator(2).scale >= 0.0f &&
              c.getModulator(2).scale <= 1.0f);
    }
    *smoothTime = 0.1f;
    *rpmWheel = 0.06f;
    return 0;
}
