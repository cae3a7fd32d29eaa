// When the AI hears a weapon's last shot: a real firearm fires and its AI
// weapon information answers the game time of the shot's tick, "never"
// before the first.

#include "AI/AIInterface/QVKnowledge/AIWeaponInformation.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "Game/Objects/Weapons/FireArmTestSupport.h"

#include "Core/SimulationClock.h"

#include <gtest/gtest.h>

namespace {

class AIWeaponFireTimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        run("ObjectTemplate.create GenericProjectile fire_time_bullet\n"
            "ObjectTemplate.timeToLive CRD_NONE/10/0/0\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate fire_time_bullet\n"
            "ObjectTemplate.velocity 800\n"
            "ObjectTemplate.createComponent SingleFireComp\n");
        weapon = makeWeapon(false);
        weapon->attach(&shooter, nullptr);
        weapon->select();
        templates.createTemplate("fire_time_rifle");
        info = ai::AIWeaponInformation::create(templates.findTemplate("fire_time_rifle"));
        ASSERT_NE(info, nullptr);
        info->start(weapon);
    }
    void TearDown() override
    {
        if (info)
            info->release();
        weapon->detach(&shooter, nullptr);
        FireArmFixture::TearDown();
    }

    // One press and release of the trigger at the current tick; answers the
    // rounds the press launched.
    int pressTrigger()
    {
        shooter.currentInput = io::PIFire;
        weapon->handleAction(game::ECEPressed, &shooter);
        auto* fire = static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
        const int launched = fire ? fire->getShotObjectCount() : 0;
        shooter.currentInput = io::PIFire;
        weapon->handleAction(game::ECEReleased, &shooter);
        return launched;
    }
    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            step(weapon);
    }

    ai::WeaponTemplateManager templates;
    firearmtest::FireArmPlayer shooter{"shooter", 3, 1};
    game::GenericFireArm* weapon = nullptr;
    ai::AIWeaponInformation* info = nullptr;
};

TEST_F(AIWeaponFireTimeTest, EachShotStampsTheGameTimeOfItsTickAndAnUnfiredWeaponAnswersNever)
{
    steps(45);
    EXPECT_LT(info->getLastFireTime(), 0.0) << "not fired yet";

    ASSERT_EQ(pressTrigger(), 1);
    EXPECT_DOUBLE_EQ(info->getLastFireTime(), core::getGameTime());
    EXPECT_DOUBLE_EQ(info->getLastFireTime(), 1.5);

    // Time passing without a shot keeps the stamp; the next shot moves it.
    steps(30);
    EXPECT_DOUBLE_EQ(info->getLastFireTime(), 1.5);
    ASSERT_EQ(pressTrigger(), 1);
    EXPECT_DOUBLE_EQ(info->getLastFireTime(), 2.5);
}

} // namespace
