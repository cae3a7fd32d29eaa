/*
 * Checks a feedback controller that reads a value and its rate through pointers given to init and
 * writes its output through a third. The cases fit output = gain * (2 * damping * rate + (damping²
 * + frequency²) * (setpoint - value)). The setpoint must be set after init, which resets it to 0.
 * The angular variant wraps both angles and lets the sign of the rate decide which way round the
 * error is measured.
 */
#include "Core/Math/Regulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace math;

namespace {

constexpr float kTwoPi = 6.2831853f;

TEST(Regulator, CreationDefaultsAndFeedbackLaw)
{
    Regulator r;
    EXPECT_EQ(r.getGain(), 0.0f);
    EXPECT_EQ(r.getDamping(), -1.0f);
    EXPECT_EQ(r.getFrequency(), 1.0f);
    EXPECT_EQ(r.getSetpoint(), 0.0f);

    float value = 0, rate = 0, output = -99;
    r.update(); // nothing to read or write yet
    r.init(1.0f, &value, &rate, &output, Pole{-1.0f, 1.0f});
    r.setSetpoint(1.0f);
    r.update();
    EXPECT_FLOAT_EQ(output, 2.0f);

    struct Case {
        float gain, damping, frequency, setpoint, value, rate, output;
    } cases[] = {
        {1, -1, 1, 1, 0, 0.5f, 1.0f},     // 2 * -1 * 0.5 + 2 * 1
        {2, -0.5f, 2, 3, 1, -1, 19.0f},   // 2 * (1 + 4.25 * 2)
        {0.5f, -2, 0, -1, 1, 0, -4.0f},   // 0.5 * 4 * -2
    };
    for (const Case& c : cases) {
        value = c.value;
        rate = c.rate;
        r.init(c.gain, &value, &rate, &output, Pole{c.damping, c.frequency});
        EXPECT_EQ(r.getSetpoint(), 0.0f) << "init resets the setpoint";
        r.setSetpoint(c.setpoint);
        r.update();
        EXPECT_FLOAT_EQ(output, c.output);
    }
}

TEST(AngularRegulator, SetpointIsWrapped)
{
    AngularRegulator r;
    // Setpoints are brought into one turn starting at 0: -0.5 becomes about 5.783 and 7 becomes
    // about 0.717, while 1 is already inside and stays exact.
    r.setSetpoint(-0.5f);
    EXPECT_NEAR(r.getSetpoint(), kTwoPi - 0.5f, 1e-5f);
    r.setSetpoint(7.0f);
    EXPECT_NEAR(r.getSetpoint(), 7.0f - kTwoPi, 1e-5f);
    r.setSetpoint(1.0f);
    EXPECT_EQ(r.getSetpoint(), 1.0f);
}

TEST(AngularRegulator, ChoosesTheWayRoundByTheRate)
{
    float angle = 0, rate = 0, output = 0;
    std::unique_ptr<Regulator> r = std::make_unique<AngularRegulator>(); // through the base
    r->init(1.0f, &angle, &rate, &output, Pole{-1.0f, 1.0f});
    // gain 1, damping -1, frequency 1: output = -2 rate + 2 error
    struct Case {
        float angle, setpoint, rate, error;
    } cases[] = {
        {0.1f, 6.2f, 1.0f, 6.1f},              // turning up: the long way stays
        {0.1f, 6.2f, -1.0f, 6.1f - kTwoPi},    // turning down: the short way back
        {6.2f, 0.1f, 1.0f, 0.1f - 6.2f + kTwoPi},
        {6.2f, 0.1f, -1.0f, 0.1f - 6.2f},
        {0.1f + kTwoPi * 2, 1.1f, 0.0f, 1.0f}, // measured angle wrapped too
    };
    // For 0.1 to 6.2 the direct error is 6.1. With rate -1 a full turn is subtracted, giving about
    // -0.183 and an output of 2 - 0.366 = 1.634.
    for (const Case& c : cases) {
        angle = c.angle;
        rate = c.rate;
        r->setSetpoint(c.setpoint);
        r->update();
        EXPECT_NEAR(output, -2.0f * c.rate + 2.0f * c.error, 2e-5f) << c.angle << " -> " << c.setpoint;
    }
}

} // namespace
