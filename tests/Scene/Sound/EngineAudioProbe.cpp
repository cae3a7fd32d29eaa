// Runs a new-style engine audio component for 300 steps with gear changes,
// throttle and input patterns, contacts and a test clock, and prints every
// step's inputs and results for an independent model to replay:
//   seed S
//   step gear input throttle contact rpm speed clock output load
#include "Core/Math/Random.h"
#include "Scene/Sound/EngineAudioComponent.h"

#include <cmath>
#include <cstdio>

int main()
{
    const std::int32_t seed = 424242;
    math::RandomGenerator random(seed);
    sound::EngineAudioSettings settings;
    settings.newStyleAudio = true;
    float rpm = 0.0f;
    int gear = 1;
    double clock = 0.0;
    sound::EngineAudioComponent c(nullptr, nullptr, &settings, &rpm, &gear, nullptr);
    c.setSources({&random, [&clock] { return clock; }});
    c.setRunning(true, false, false);
    std::printf("seed %d\n", seed);
    for (int step = 0; step < 300; ++step) {
        const int gears[] = {1, 1, 2, 3, 3, 2, 4, 5, 6, 3, 0, 2};
        gear = gears[(step / 25) % 12];
        const bool input = (step / 7) % 5 != 0;
        const float throttle = step % 40 < 30 ? 0.25f + 0.75f * std::fabs(std::sin(step * 0.11f)) : 0.0f;
        const int contacts[] = {-2, 5, -1, -2, 12};
        const int contact = contacts[(step / 13) % 5];
        rpm = 0.9f * std::sin(step * 0.02f) - 0.1f;
        const float speed = 3.0f * std::fabs(std::cos(step * 0.05f)) * 10.0f;
        const math::Vec3 velocity(speed, 0.0f, 0.0f);
        c.setVelocity(&velocity);
        clock = 1.5 + step * 0.0337 + (step % 3) * 0.001;
        c.update(input, throttle, contact);
        std::printf("%d %d %d %.9g %d %.9g %.9g %.17g %.9g %.9g\n", step, gear, input ? 1 : 0, throttle, contact, rpm,
                    speed, clock, c.getOutput(0), c.getLoad());
    }
    return 0;
}
