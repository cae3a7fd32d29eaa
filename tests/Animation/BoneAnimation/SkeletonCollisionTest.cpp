/*
 * Shoots line segments at capsules attached to a skeleton's bones and checks which capsule
 * answers, where, and with what normal and angle. Tests attach capsules by bone name to a fresh
 * chain skeleton, then shoot either through the fixture's helper or through the view that
 * collision code uses. The helper works relative to the object, so expected points read as
 * positions on the chain. The order in which capsules are defined matters, because the first one
 * hit wins over a nearer one.
 */
#include "AnimationFixtures.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Animation/BoneAnimation/SkeletonCollisionBones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using anim::Skeleton;
using anim::test::animationFixtures;
using math::Mat4;
using math::Vec3;
using anim::test::expectNear;

namespace {

// The chain skeleton stands along y, bone i at height i; the object stands
// at x = 100.
class CollisionBones : public ::testing::Test {
protected:
    void SetUp() override
    {
        animationFixtures();
        object.setTranslation(Vec3(100, 0, 0));
    }
    std::unique_ptr<Skeleton> chain()
    {
        bool ok = false;
        auto s = std::make_unique<Skeleton>(animationFixtures() + "chain.skeleton", ok);
        EXPECT_TRUE(ok);
        return s;
    }
    // The defaults of -1 cannot be mistaken for a result, so an output that was never written
    // shows up in the checks.
    struct Hit {
        bool hit = false;
        Vec3 point, normal;
        int material = -1, bone = -1;
        float angle = -1.0f;
    };
    // Moves the segment out to the object and the hit point back again, so a test that passes in
    // object coordinates also proves that the object matrix is applied. The point means something
    // only when hit is true.
    Hit shoot(const Skeleton& s, const Vec3& from, const Vec3& to)
    {
        Hit h;
        h.hit = s.intersectCollisionBones(&h.point, &h.normal, &h.material, &h.bone, &h.angle, from + object.getTranslation(),
                                          to + object.getTranslation(), object);
        h.point -= object.getTranslation();
        return h;
    }
    iotest::ManagerFixture files;
    Mat4 object;
};

TEST_F(CollisionBones, TheCapsuleDefinedFirstAnswers)
{
    // Bone 3's capsule hangs from (0, 3, 0) to (0, 2, 0); bone 5's, moved by
    // its offset, from (1, 3, 0) to (1, 2, 0), nearer to a shot from +x.
    auto s = chain();
    s->setCollisionBone("chain3", 12, Vec3(), 0.2f, 1.0f);
    // The name differs in case from the bone's own, so the lookup has to ignore case.
    s->setCollisionBone("CHAIN5", 34, Vec3(1, 0, -2), 0.2f, 1.0f);
    Hit h = shoot(*s, Vec3(5, 2.5f, 0), Vec3(-5, 2.5f, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.bone, 3);
    EXPECT_EQ(h.material, 12);
    // The nearer capsule would have answered at x = 1.2; 0.2 is the surface of bone 3's capsule,
    // one radius from its axis.
    expectNear(h.point, Vec3(0.2f, 2.5f, 0), "point");
    expectNear(h.normal, Vec3(1, 0, 0), "normal");
    EXPECT_NEAR(std::fmod(h.angle, 360.0f), 0.0f, 1e-3f) << "0 and 360 are the same side";

    auto reversed = chain();
    reversed->setCollisionBone("chain5", 34, Vec3(1, 0, -2), 0.2f, 1.0f);
    reversed->setCollisionBone("chain3", 12, Vec3(), 0.2f, 1.0f);
    // Shot from the other side, the segment meets bone 3's capsule first, at x = -0.2. The answer
    // is bone 5's near surface at 1 - 0.2 = 0.8.
    h = shoot(*reversed, Vec3(-5, 2.5f, 0), Vec3(5, 2.5f, 0));
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.bone, 5) << "defined first, though farther from the start";
    expectNear(h.point, Vec3(0.8f, 2.5f, 0), "point");
    expectNear(h.normal, Vec3(-1, 0, 0), "normal");
    EXPECT_NEAR(h.angle, 180.0f, 1e-3f);
}

TEST_F(CollisionBones, CollisionViewAnswersForThePosedSkeleton)
{
    // What the soldier's collision response sees of a skeleton: the same
    // capsule test, through the skeleton as it is posed now.
    auto s = chain();
    s->setCollisionBone("chain3", 12, Vec3(), 0.2f, 1.0f);
    const anim::SkeletonCollisionBones view(s.get());
    // Called through the interface, the way collision code uses it. This version has no angle
    // output.
    const physics::ICollisionBones& bones = view;
    Vec3 point, normal;
    int material = -1, bone = -1;
    const Vec3 at = object.getTranslation();
    ASSERT_TRUE(bones.intersectCollisionBones(&point, &normal, &material, &bone, at + Vec3(5, 2.5f, 0),
                                              at + Vec3(-5, 2.5f, 0), object));
    EXPECT_EQ(bone, 3);
    EXPECT_EQ(material, 12);
    expectNear(point - at, Vec3(0.2f, 2.5f, 0), "point");
    // The capsule with its round ends covers heights 1.8 to 3.2, so a shot at 0.5 passes below.
    // The null outputs also show that a caller may ask for nothing but the answer.
    EXPECT_FALSE(bones.intersectCollisionBones(nullptr, nullptr, nullptr, nullptr, at + Vec3(5, 0.5f, 0),
                                               at + Vec3(-5, 0.5f, 0), object))
        << "below the capsule";
    // The same segment hit above, so the miss can only come from the view having no skeleton.
    EXPECT_FALSE(anim::SkeletonCollisionBones().intersectCollisionBones(nullptr, nullptr, nullptr, nullptr,
                                                                         at + Vec3(5, 2.5f, 0),
                                                                         at + Vec3(-5, 2.5f, 0), object))
        << "no skeleton, no hit";
}

TEST_F(CollisionBones, NormalsAndAnglesAroundTheLimb)
{
    auto s = chain();
    s->setCollisionBone("chain3", 7, Vec3(), 0.2f, 1.0f);
    // Together with the shots along x, these go around the limb: +x gives 0 or 360, -z gives 90,
    // -x gives 180 and +z gives 270. A hit on the tip has no side, and its angle comes out as 90.
    struct Case {
        Vec3 from, to;
        Vec3 normal;
        float angle;
    } cases[] = {
        {Vec3(0, 2.5f, 5), Vec3(0, 2.5f, -5), Vec3(0, 0, 1), 270.0f},
        {Vec3(0, 2.5f, -5), Vec3(0, 2.5f, 5), Vec3(0, 0, -1), 90.0f},
        {Vec3(0, 10, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), 90.0f}, // along the axis
    };
    for (const Case& c : cases) {
        const Hit h = shoot(*s, c.from, c.to);
        ASSERT_TRUE(h.hit);
        expectNear(h.normal, c.normal, "normal");
        EXPECT_NEAR(h.angle, c.angle, 1e-3f);
    }
    // The capsule ends in a half sphere, so the top is at 3 + 0.2. The next shot, at 3.5, passes
    // above it.
    EXPECT_NEAR(shoot(*s, Vec3(0, 10, 0), Vec3(0, 0, 0)).point.y, 3.2f, 1e-4f);
    EXPECT_FALSE(shoot(*s, Vec3(5, 3.5f, 0), Vec3(-5, 3.5f, 0)).hit);
    EXPECT_FALSE(shoot(*s, Vec3(5, 2.5f, 0), Vec3(0.5f, 2.5f, 0)).hit) << "the segment stops short";
}

TEST_F(CollisionBones, NegativeLengthPointsTheOtherWay)
{
    // From bone 3 at height 3, length 1 covers heights 2 to 3 and length -1 covers 3 to 4, each
    // widened by the radius of 0.2. The last two rows shoot at the right height but on the wrong
    // side, 1 away from the axis.
    struct Case {
        float length;
        float y;   // height of the shot
        float z;   // the capsule's side: the offset's y goes to +z or -z
        bool hit;
    } cases[] = {
        {1.0f, 2.5f, 0.5f, true},
        {1.0f, 3.5f, 0.5f, false},
        {-1.0f, 3.5f, -0.5f, true},
        {-1.0f, 2.5f, -0.5f, false},
        {1.0f, 2.5f, -0.5f, false},
        {-1.0f, 3.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        auto s = chain();
        s->setCollisionBone("chain3", 1, Vec3(0, 0.5f, 0), 0.2f, c.length);
        const Hit h = shoot(*s, Vec3(5, c.y, c.z), Vec3(-5, c.y, c.z));
        EXPECT_EQ(h.hit, c.hit) << "length " << c.length << " y " << c.y << " z " << c.z;
    }
    Mat4 k;
    auto s = chain();
    // With a negative length, the offset's x stays x, its z raises the start and its y goes to -z:
    // 100 + 0.25, 3 + 0.75 and -0.5. The direction is a unit vector; the length of 2 does not
    // scale it.
    s->setCollisionBone("chain3", 1, Vec3(0.25f, 0.5f, 0.75f), 0.2f, -2.0f);
    s->getCollisionBoneTransform(k, object, 3);
    expectNear(k.getTranslation(), Vec3(100.25f, 3.75f, -0.5f), "capsule start");
    expectNear(k.getRow(2), Vec3(0, 1, 0), "capsule direction");
}

TEST_F(CollisionBones, BonesThatCannotCarryACapsule)
{
    auto s = chain();
    // The radius of 5 is large on purpose: a capsule accepted by mistake would be hit by the shot
    // below.
    s->setCollisionBone("chain0", 1, Vec3(), 5.0f, 1.0f);         // a root
    s->setCollisionBone("no such bone at all", 1, Vec3(), 5.0f, 1.0f);
    s->setCollisionBone("l_hand", 1, Vec3(), 5.0f, 1.0f);         // a name of another skeleton
    EXPECT_TRUE(s->getCollisionBones().empty());
    EXPECT_FALSE(shoot(*s, Vec3(5, 0, 0), Vec3(-5, 0, 0)).hit);
    EXPECT_FALSE(s->intersectCollisionBones(nullptr, nullptr, nullptr, nullptr, nullptr, Vec3(), Vec3(1, 1, 1), object));
    // A bone with a parent is accepted on the same skeleton, so the refused names left nothing
    // behind that blocks it. All outputs are null here even though the shot hits.
    s->setCollisionBone("chain1", 1, Vec3(), 0.2f, 1.0f);
    EXPECT_TRUE(s->intersectCollisionBones(nullptr, nullptr, nullptr, nullptr, nullptr, Vec3(105, 0.5f, 0),
                                           Vec3(95, 0.5f, 0), object));
}

} // namespace
