// The scripts' damage methods on an object with a real armor: reading and
// setting hit points within the armor's range, the wreck flag through the
// armor's states, and refused values that leave the armor as it was.
#include "Game/Python/PythonApi.h"

#include "ScriptWorldSupport.h"

#include "../Objects/GameLogicComp/RealArmorSupport.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

class ArmorScriptTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(w.start()); }

    // A controllable tank whose armor has 100 hit points and 20 wreck hit
    // points; the object holds the armor.
    game::ArmorGLComp* armoredTank(ScriptTestObject*& tank)
    {
        tank = w.spawn(w.makeTemplate("Tank"), math::Vec3());
        tank->control = true;
        return armortest::installArmor(tank, 100.0f, 20.0f);
    }

    ScriptWorld w;
};

TEST_F(ArmorScriptTest, DamageMethodsReadAndSetTheRealArmor)
{
    ScriptTestObject* tank = nullptr;
    game::ArmorGLComp* armor = armoredTank(tank);
    ASSERT_TRUE(w.expose("tank", tank));
    EXPECT_EQ(w.env.eval("(tank.hasArmor, tank.getDamage(), tank.getMaxDamage(), tank.getIsWreck())"),
              "(1, 100.0, 100.0, 0)");

    // Values beyond the range are held at its ends; a wreck lies between 0
    // and minus the wreck hit points, destroyed at the end.
    const struct {
        const char* value;
        const char* damage;
        const char* wreck;
    } rows[] = {
        {"40", "40.0", "0"},   {"-5.5", "-5.5", "1"}, {"-500", "-20.0", "0"},
        {"0", "0.0", "1"},     {"500", "100.0", "0"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(w.env.eval(std::string("tank.setDamage(") + row.value + ")"), "None") << row.value;
        EXPECT_EQ(w.env.eval("tank.getDamage()"), row.damage) << row.value;
        EXPECT_EQ(w.env.eval("tank.getIsWreck()"), row.wreck) << row.value;
    }
    EXPECT_FLOAT_EQ(armor->getHitPoints(), 100.0f);

    // A refused value changes nothing.
    EXPECT_EQ(w.attempt("tank.setDamage(float('nan'))"), "RuntimeError('expected a finite float')");
    EXPECT_EQ(w.env.eval("tank.getDamage()"), "100.0");
}

} // namespace
} // namespace pythontest
