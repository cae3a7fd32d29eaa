// The per-projectile ricochet: the reflection with its spread drawn from the
// tick, the refusal below a tenth of the base damage, the speed kept, and
// the rest of life scaled by the damage factor.

#include "ProjectileTestSupport.h"

#include "Game/Objects/Weapons/ProjectileComponents/RicochetCompRuntime.h"

#include <cmath>

namespace projectiletest {
namespace {

// Calls tryRicochet directly on launched projectiles, with no collision in between, and reads the
// result back from their transform, node velocity, damage and remaining life. SetUp adds the
// component to the template the base fixture left active, so this has to happen before a
// projectile is made. diving() launches one and sets its velocity, and bounce() then passes that
// same velocity with a fixed contact point and normal. The core tick is shared and decides the
// spread, so the test that compares spreads sets it before each group of bounces.
class RicochetCompRuntimeTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        // With a base damage of 100 a factor reads directly as damage: 0.6 leaves 60.
        run("ObjectTemplate.damage 100\nObjectTemplate.createComponent DefaultRicochetComp\n");
    }
    // A projectile flying down at 45 degrees onto a floor.
    game::GenericProjectile* diving()
    {
        game::GenericProjectile* projectile = makeProjectile();
        projectile->launch();
        nodeOf(projectile)->setVelocity(kVelocity);
        return projectile;
    }
    // The normal points straight up, so the incoming (0, -50, 50) mirrors to (0, 50, 50).
    bool bounce(game::GenericProjectile* projectile, float factor)
    {
        return projectile->tryRicochet(math::Vec3(0.0f, -0.5f, 0.0f), kVelocity, math::Vec3(0.0f, 1.0f, 0.0f), factor);
    }
    const math::Vec3 kVelocity{0.0f, -50.0f, 50.0f};
};

TEST_F(RicochetCompRuntimeTest, RicochetsOfOneTickSpreadAlikeAndReflectOffTheSurface)
{
    core::setTick(7);
    game::GenericProjectile* first = diving();
    game::GenericProjectile* second = diving();
    ASSERT_TRUE(bounce(first, 1.0f));
    ASSERT_TRUE(bounce(second, 1.0f));
    core::setTick(8);
    game::GenericProjectile* later = diving();
    ASSERT_TRUE(bounce(later, 1.0f));

    const math::Vec3 a = first->getAbsoluteTransformation().getRow(2);
    const math::Vec3 b = second->getAbsoluteTransformation().getRow(2);
    const math::Vec3 c = later->getAbsoluteTransformation().getRow(2);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_GT((a - c).length(), 1e-4f) << "another tick spreads otherwise";
    const math::Vec3 mirror = math::normalised(math::Vec3(0.0f, 50.0f, 50.0f));
    for (const math::Vec3& f : {a, c}) {
        EXPECT_NEAR(f.length(), 1.0f, 1e-5f);
        // cos(0.15) is about 0.989, so a heading may stray up to 0.15 radians, about 8.6 degrees,
        // from the mirror.
        EXPECT_GT(math::Vec3::dot(f, mirror), std::cos(0.15f)) << "within the spread of the mirror direction";
    }
    EXPECT_NEAR(nodeOf(first)->getVelocity().length(), kVelocity.length(), 1e-3f) << "the speed is kept";
    EXPECT_NEAR(math::Vec3::dot(math::normalised(nodeOf(first)->getVelocity()), a), 1.0f, 1e-5f);
    EXPECT_NEAR(first->getAbsolutePosition().y, -0.5f, 1e-6f) << "placed at the contact point";
    EXPECT_NEAR(first->getStartPosition().y, -0.5f, 1e-6f) << "the fall-off starts there again";
}

TEST_F(RicochetCompRuntimeTest, ATenthOfTheBaseDamageIsTheLeastThatRicochets)
{
    // 0.099 leaves 9.9 of 100 and is refused; 0.1 leaves the limit of 10 and still ricochets.
    const struct {
        float factor;
        bool ricochets;
    } cases[] = {{0.05f, false}, {0.099f, false}, {0.1f, true}, {0.6f, true}};
    for (const auto& c : cases) {
        game::GenericProjectile* projectile = diving();
        EXPECT_EQ(bounce(projectile, c.factor), c.ricochets) << c.factor;
        // For a refusal alive() is asked first, as a detonated projectile may already be destroyed
        // and must not be read then.
        if (c.ricochets)
            EXPECT_FLOAT_EQ(projectile->getCurrentDamage(), 100.0f * c.factor);
        else
            EXPECT_TRUE(!alive(projectile) || projectile->isEnded()) << "refused: the projectile detonates";
    }
}

TEST_F(RicochetCompRuntimeTest, TheRestOfLifeIsTheDamageFactorsShareOfTheTimeToLive)
{
    game::GenericProjectile* projectile = diving();
    ASSERT_TRUE(bounce(projectile, 0.5f));
    // At 30 steps a second 148 steps are 4.93 s; three more make 151, or 5.03 s, just past half of
    // 10 s.
    steps(148);
    EXPECT_FALSE(projectile->isEnded()) << "half of 10 s has not passed";
    steps(3);
    EXPECT_TRUE(!alive(projectile) || projectile->isEnded()) << "ended at 5 s";
}

TEST_F(RicochetCompRuntimeTest, AStillProjectileKeepsItsHeadingAndStaysFinite)
{
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    // Velocity and normal are both zero, so neither can be normalised to a direction.
    ASSERT_TRUE(projectile->tryRicochet(math::Vec3(), math::Vec3(), math::Vec3(), 1.0f));
    const math::Mat4& t = projectile->getAbsoluteTransformation();
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(math::isFiniteVector(t.getRow(row))) << row;
    EXPECT_GT(t.getRow(2).z, 0.98f) << "the old heading with its spread";
    EXPECT_EQ(nodeOf(projectile)->getVelocity().length(), 0.0f);
}

} // namespace
} // namespace projectiletest
