// Look steering with the look inputs: the PD law's ceilings and smallest
// step, the skill limits, an automatic controller tracking or scanning, and
// a soldier idling without a target (which turns away).

#include "AI/AIBotActionPlan/MouseTurretControl.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/InformationTypes.h"
#include "AI/Main/ObjectInformation.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace ai {
namespace {

using test::PlanFixture;
using test::ScriptedAIObject;
using test::ScriptedControlInfo;

class MouseTurretControlTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        m_object.controlInfo = &m_control;
        m_object.place(0.0f, 0.0f, 0.0f);
    }
    // Makes the bot's own object a turret or a soldier; kP 1, kD 0, kA 1.
    void ownObject(std::uint32_t types)
    {
        own(record(m_object, types, 1, {PITControlInfo}));
        m_info = at(bot->getVehicleHandle())->getControlInfo();
        ASSERT_NE(m_info, nullptr);
    }
    // One call from a fresh input record that accepts the look inputs
    // (horizontal 0, vertical 1), the throttle and sprint; (vertical,
    // horizontal).
    std::pair<float, float> steer(float pitch, float yaw, float previousPitch = 0.0f, float previousYaw = 0.0f,
                                  float extra = 0.0f, float yawRate = 0.0f, float pitchRate = 0.0f,
                                  float throttle = 0.0f, float sprint = 0.0f)
    {
        PlayerInputRecord inputs{};
        for (int id : {0, 1, int(game::PIThrottle), int(game::PISprint)})
            markInput(inputs, id);
        inputs.values[game::PIThrottle] = throttle;
        inputs.values[game::PISprint] = sprint;
        MouseTurretControl::steerLook(*bot, pitch, previousPitch, yaw, previousYaw, *m_info, &inputs, extra, yawRate,
                                      pitchRate);
        return {inputs.values[1], inputs.values[0]};
    }

    ScriptedAIObject m_object;
    ScriptedControlInfo m_control;
    const ControlInformation* m_info = nullptr;
};

TEST_F(MouseTurretControlTest, ThePDLawWithItsCeilingsAndSkillLimits)
{
    ownObject(0u);
    world.game.botSkill = 0.8f;
    struct Case {
        const char* name;
        float pitch, yaw, previousPitch, previousYaw, extra, yawRate, pitchRate;
        float vertical, horizontal;
    };
    const Case cases[] = {
        {"zero errors give exactly 0", 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
        // A sum of 10: the vertical ceiling 4 is halved to 2.0 (within
        // V = 3.6); the horizontal 4.0 meets H = 3 × 0.8 + 1 = 3.4.
        {"sums of 10 at skill 0.8", 10, 10, 0, 0, 0, 0, 0, 2.0f, 3.4f},
        {"negative sums", -10, -10, 0, 0, 0, 0, 0, -2.0f, -3.4f},
        {"proportional", 0.5f, 0.5f, 0, 0, 0, 0, 0, 0.25f, 0.5f},
        // A tiny non-zero output is raised to 0.01 with its sign.
        {"smallest step", 0.004f, -0.004f, 0, 0, 0, 0, 0, 0.01f, -0.01f},
        // Rate terms (kA 1): halved when the error and the rate share a sign.
        {"rate with the error", 0.2f, 0.2f, 0, 0, 0, 0.4f, 0.4f, 0.2f, 0.4f},
        {"rate against the error", 0.2f, 0.2f, 0, 0, 0, -0.4f, -0.4f, -0.1f, -0.2f},
        // Aiming low adds min(-20 × extra, 0.75) before the halving.
        {"extra vertical", 0, 0, 0, 0, -0.01f, 0, 0, 0.1f, 0.0f},
        {"extra vertical capped", 0, 0, 0, 0, -1.0f, 0, 0, 0.375f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto [vertical, horizontal] =
            steer(c.pitch, c.yaw, c.previousPitch, c.previousYaw, c.extra, c.yawRate, c.pitchRate);
        EXPECT_FLOAT_EQ(vertical, c.vertical) << c.name;
        EXPECT_FLOAT_EQ(horizontal, c.horizontal) << c.name;
    }

    // The derivative gain works on the change of the error.
    m_control.kD = 2.0f;
    const auto [vertical, horizontal] = steer(0.5f, 0.5f, 0.25f, 0.75f);
    EXPECT_FLOAT_EQ(vertical, (0.5f + 2.0f * 0.25f) * 0.5f);
    // 0.5 + 2 × (0.5 − 0.75) is exactly 0: no smallest step for a zero sum.
    EXPECT_FLOAT_EQ(horizontal, 0.0f);

    // Full skill: H = 4, so a horizontal sum of 10 gives 4.0.
    m_control.kD = 0.0f;
    world.game.botSkill = 1.0f;
    EXPECT_FLOAT_EQ(steer(10.0f, 10.0f).second, 4.0f);
}

TEST_F(MouseTurretControlTest, AnAutomaticControllerTracksWithinItsLimitAndScansScaled)
{
    ownObject(0u);
    world.game.botSkill = 1.0f;
    AutoControllerTemplate settings;
    settings.m_maxTrackingInput = 1.0f;
    settings.m_scanningInputScale = 0.5f;
    bot->setAutoController(true);
    bot->setAutoControllerTemplate(&settings);

    bot->setEngaged(false); // scanning: the horizontal is scaled, the vertical not
    auto [vertical, horizontal] = steer(10.0f, 10.0f);
    EXPECT_FLOAT_EQ(vertical, 2.0f);
    EXPECT_FLOAT_EQ(horizontal, 2.0f);

    bot->setEngaged(true); // tracking: both within maxTrackingInput, unscaled
    std::tie(vertical, horizontal) = steer(10.0f, -10.0f);
    EXPECT_FLOAT_EQ(vertical, 1.0f);
    EXPECT_FLOAT_EQ(horizontal, -1.0f);
}

TEST_F(MouseTurretControlTest, ASoldierIdlingWithoutATargetTurnsAway)
{
    ownObject(informationTypeBit(ITSoldier));
    world.game.botSkill = 0.8f;
    ASSERT_EQ(bot->getTarget(), -1);

    // Idle: gain -3 (away from the error), limited to 1.5; the vertical
    // keeps its own limit of 4 for a soldier.
    EXPECT_FLOAT_EQ(steer(0.0f, 0.2f).second, -0.6f);
    EXPECT_FLOAT_EQ(steer(0.0f, 1.0f).second, -1.5f);
    EXPECT_FLOAT_EQ(steer(10.0f, 0.0f).first, 2.0f);

    // Walking: the normal gain and H = 3 × skill + 1 = 3.4.
    EXPECT_FLOAT_EQ(steer(0.0f, 10.0f, 0, 0, 0, 0, 0, 1.0f).second, 3.4f);
    // Sprinting: no horizontal limit beyond the ceiling of 4.
    EXPECT_FLOAT_EQ(steer(0.0f, 10.0f, 0, 0, 0, 0, 0, 1.0f, 1.0f).second, 4.0f);
    // With a target: the normal gain and H = 3.4.
    bot->setTarget(77);
    EXPECT_FLOAT_EQ(steer(0.0f, 0.2f).second, 0.2f);
    EXPECT_FLOAT_EQ(steer(0.0f, 10.0f).second, 3.4f);
}

TEST_F(MouseTurretControlTest, InputsTheRecordDoesNotAcceptStayUnwritten)
{
    ownObject(0u);
    PlayerInputRecord inputs{};
    inputs.values[0] = 7.0f;
    inputs.values[1] = 7.0f;
    MouseTurretControl::steerLook(*bot, 1.0f, 0.0f, 1.0f, 0.0f, *m_info, &inputs, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(inputs.values[0], 7.0f);
    EXPECT_EQ(inputs.values[1], 7.0f);
    // A value that is not finite is never written either.
    markInput(inputs, 0);
    MouseTurretControl::steerLook(*bot, 0.0f, 0.0f, std::nanf(""), 0.0f, *m_info, &inputs, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(inputs.values[0], 7.0f);
    // No record at all is harmless.
    MouseTurretControl::steerLook(*bot, 1.0f, 0.0f, 1.0f, 0.0f, *m_info, nullptr, 0.0f, 0.0f, 0.0f);
}

} // namespace
} // namespace ai
