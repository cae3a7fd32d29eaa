/*
 * Holds two response curves as tables of 101 samples and reads them by linear interpolation. The
 * build functions fill the tables and set a flag, and they have to run before the samplers give
 * useful values between the ends. The samplers turn their input into a table index, while first
 * and third hand out the raw tables once the flag is set.
 */
#include "AI/Main/PredefinedCurves.h"

#include <cmath>

namespace ai {

namespace {

float g_first[PredefinedCurves::kSampleCount];
float g_third[PredefinedCurves::kSampleCount];
bool g_firstBuilt = false;
bool g_thirdBuilt = false;

// The S-shaped curve's samples, single precision.
constexpr float kThirdSamples[PredefinedCurves::kSampleCount] = {
    0.0f,        0.00224939f, 0.00338782f, 0.00463053f, 0.00598675f, 0.00746651f, 0.00908064f, 0.0108408f,
    0.0127597f,  0.0148509f,  0.0171289f,  0.0196096f,  0.0223098f,  0.0252474f,  0.0284416f,  0.0319131f,
    0.0356835f,  0.0397757f,  0.0442142f,  0.0490243f,  0.0542328f,  0.0598676f,  0.0659573f,  0.0725317f,
    0.0796212f,  0.0872565f,  0.0954685f,  0.104288f,   0.113745f,   0.123869f,   0.134688f,   0.146227f,
    0.158509f,   0.171554f,   0.185376f,   0.199988f,   0.215393f,   0.231592f,   0.248576f,   0.26633f,
    0.284831f,   0.304048f,   0.323941f,   0.344461f,   0.365551f,   0.387148f,   0.409179f,   0.431565f,
    0.454224f,   0.477065f,   0.5f,        0.522934f,   0.545776f,   0.568435f,   0.590821f,   0.612852f,
    0.634449f,   0.655539f,   0.676059f,   0.695952f,   0.715168f,   0.73367f,    0.751424f,   0.768408f,
    0.784607f,   0.800012f,   0.814624f,   0.828446f,   0.841491f,   0.853773f,   0.865312f,   0.876131f,
    0.886255f,   0.895712f,   0.904532f,   0.912744f,   0.920379f,   0.927468f,   0.934043f,   0.940132f,
    0.945767f,   0.950976f,   0.955786f,   0.960224f,   0.964317f,   0.968087f,   0.971558f,   0.974753f,
    0.97769f,    0.98039f,    0.982871f,   0.985149f,   0.98724f,    0.989159f,   0.990919f,   0.992534f,
    0.994013f,   0.995369f,   0.996612f,   0.997751f,   1.0f,
};

// Needs an index of at most 99, since it also reads the next sample. For x = 0.255 and index 25
// the fraction is 0.5, so the result is the mean of samples 25 and 26.
float interpolate(const float* samples, float x, int index)
{
    const float f = 100.0f * x - static_cast<float>(index);
    return (1.0f - f) * samples[index] + f * samples[index + 1];
}

} // namespace

void PredefinedCurves::buildFirst()
{
    if (g_firstBuilt)
        return;
    for (int i = 0; i < kSampleCount; ++i) {
        // A straight line covers the start, where the formula below would divide by 0 at x = 0 and
        // be negative for small x. The parts meet closely: sample 18 is about 0.526 and sample 19
        // about 0.551. The last sample is 1.
        if (i <= 18) {
            g_first[i] = 0.029242106f * static_cast<float>(i);
        } else {
            const float x = static_cast<float>(i) / 100.0f;
            g_first[i] = (21.0f * x - 2.0f) / (19.0f * x);
        }
    }
    g_firstBuilt = true;
}

void PredefinedCurves::buildThird()
{
    if (g_thirdBuilt)
        return;
    for (int i = 0; i < kSampleCount; ++i)
        g_third[i] = kThirdSamples[i];
    g_thirdBuilt = true;
}

float PredefinedCurves::sampleFirst(float x)
{
    // Positive infinity ends here with 1, whereas sampleThird gives 0 for it.
    if (x > 1.0f)
        return 1.0f;
    // Also a value that is not a number, which no comparison passes.
    if (!(x >= 0.0f))
        return 0.0f;
    // At x = 1 the index would be 100. Held at 99, the fraction becomes 1 and the last sample is
    // returned without reading past the table.
    int index = static_cast<int>(100.0f * x);
    if (index >= 100)
        index = 99;
    return interpolate(g_first, x, index);
}

float PredefinedCurves::sampleThird(float x)
{
    // The finite test comes first, so infinity gives 0 here and does not reach the cap below.
    if (!std::isfinite(x) || x < 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    int index = static_cast<int>(100.0f * x);
    // 100 x may round up to 100 just below 1.
    if (index >= 100)
        index = 99;
    return interpolate(g_third, x, index);
}

const float* PredefinedCurves::first()
{
    return g_firstBuilt ? g_first : nullptr;
}

const float* PredefinedCurves::third()
{
    return g_thirdBuilt ? g_third : nullptr;
}

} // namespace ai
