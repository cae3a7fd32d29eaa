// The soldier template through content script lines: its type name, class
// record and property commands, the skeletons and animation systems it
// holds, the values it refuses, and its save lines read back.

#include "SoldierTestSupport.h"

#include "Animation/BoneAnimation/Skeleton.h"

#include <gtest/gtest.h>

namespace {

using game::SoldierTemplate;
using SoldierTemplateTest = soldiertest::SoldierFixture;

// Property commands act on the template created last, so "sol" answers until another create line
// takes its place. The defaults are read before any value is stored, and later tests rely on them
// when they pick values that must differ.
TEST_F(SoldierTemplateTest, FreshTemplateHasTheDefaultsAndTheCommandsReachIt)
{
    run("ObjectTemplate.create Soldier sol");
    SoldierTemplate* t = soldier("sol");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38035);
    // The fixture's soldier() helper static_casts what castToClass returns, so asking for the
    // soldier's own id has to give this very object back.
    EXPECT_EQ(t->castToClass(38035), t);
    EXPECT_NE(t->castToClass(world::kClassIdBundleTemplate), nullptr);
    EXPECT_EQ(t->queryInterface(game::kIdSoldierTemplate), static_cast<void*>(t));
    // A command without a value reads the property. The answer is compared as text, which fixes
    // the number format too: 4 and not 4.0, 0.2 and not 0.200000.
    EXPECT_EQ(line("ObjectTemplate.inventorySize"), "6");
    EXPECT_EQ(line("ObjectTemplate.ragdollLandedDelay"), "4");
    EXPECT_EQ(line("ObjectTemplate.sprintRecoverTime"), "30");
    EXPECT_EQ(line("ObjectTemplate.sprintDissipationTime"), "20");
    EXPECT_EQ(line("ObjectTemplate.sprintLimit"), "0.2");
    EXPECT_EQ(line("ObjectTemplate.manDownCameraOffsetInDof"), "0.06");
    EXPECT_EQ(t->getSkeleton1P(), nullptr);
    EXPECT_EQ(t->getSkeleton3P(), nullptr);

    // Each command stores what the template's reader gives back.
    run("ObjectTemplate.sprintLossAtJump 0.3\nObjectTemplate.soundFilter muffled\n"
        "ObjectTemplate.manDownCameraOffsetInUp 0.5\nObjectTemplate.ragdollLandedDelay 2.5");
    EXPECT_FLOAT_EQ(t->m_sprintLossAtJump, 0.3f);
    EXPECT_EQ(t->m_soundFilter, "muffled");
    EXPECT_FLOAT_EQ(t->m_manDownCameraOffsetInUp, 0.5f);
    EXPECT_FLOAT_EQ(t->m_ragdollLandedDelay, 2.5f);

    // Another template kind does not reach the soldier's commands.
    run("ObjectTemplate.create SimpleObject rock");
    // The rock is now the active template. Reading and writing give the same answer, so a refused
    // write can be told only by its text.
    EXPECT_EQ(line("ObjectTemplate.inventorySize"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.sprintLimit 0.5"), "Unknown object or method!");
}

// Three ways of treating a bad value are kept apart here: the sprint limit is clamped and stored,
// a camera position loses its x and z, and a bad pose index or inventory size is refused with a
// log line and changes nothing.
TEST_F(SoldierTemplateTest, ClampsKeepsOnlyTheCameraHeightAndRefusesLargeInventories)
{
    run("ObjectTemplate.create Soldier sol");
    SoldierTemplate* t = soldier("sol");
    ASSERT_NE(t, nullptr);
    struct {
        const char* text;
        float stored;
    } limits[] = {{"1.5", 1.0f}, {"-0.5", 0.0f}, {"0.7", 0.7f}, {"1", 1.0f}};
    // All rows write to the same template, so each one must replace the value before it. The last
    // row gives 1 right after 0.7, which a write that was ignored could not produce.
    for (const auto& c : limits) {
        run(std::string("ObjectTemplate.sprintLimit ") + c.text);
        EXPECT_FLOAT_EQ(t->getSprintLimit(), c.stored) << c.text;
    }

    // Only the height of 0.2/1.5/0.3 survives, so the reader gives 0/1.5/0.
    run("ObjectTemplate.poseCameraPosition 1 0.2/1.5/0.3");
    const math::Vec3 pose1 = t->getPoseCameraPosition(1);
    EXPECT_EQ(pose1.x, 0.0f);
    EXPECT_FLOAT_EQ(pose1.y, 1.5f);
    EXPECT_EQ(pose1.z, 0.0f);
    // Outside 0..3 nothing is stored and nothing is read past the table.
    iotest::LogCapture log;
    // 4 and -1 lie just past either end of the table. Both lines carry a height of 2, which the
    // loop below would find if either had landed in one of the four poses.
    run("ObjectTemplate.poseCameraPosition 4 1/2/3\nObjectTemplate.poseCameraPosition -1 1/2/3");
    EXPECT_EQ(log.count("is not one of 0 to 3"), 2);
    for (int pose = 0; pose < 4; ++pose)
        EXPECT_EQ(t->getPoseCameraPosition(pose).y, pose == 1 ? 1.5f : 0.0f) << pose;
    EXPECT_EQ(t->getPoseCameraPosition(4).y, 0.0f);
    EXPECT_EQ(t->getPoseCameraPosition(1000000).y, 0.0f);

    // 64 is the largest size taken and 65 the first one refused. 4000000000 covers the sign: as a
    // signed 32-bit number it would be -294967296 and pass a plain upper limit.
    run("ObjectTemplate.inventorySize 64");
    EXPECT_EQ(t->getInventorySize(), 64u);
    run("ObjectTemplate.inventorySize 65\nObjectTemplate.inventorySize 4000000000");
    EXPECT_EQ(t->getInventorySize(), 64u) << "a refused size keeps the old one";
    // The capture was already running when 64 was set, so a count of two also shows that 64 was
    // taken without a message.
    EXPECT_EQ(log.count("slots refused, at most 64"), 2);
}

// The order of the commands matters throughout: a collision bone is written into the third-person
// skeleton loaded at that moment, it is not kept for a later one, and it goes when that skeleton
// is replaced.
TEST_F(SoldierTemplateTest, SkeletonsLoadReplaceAndFailWithoutLeavingOne)
{
    run("ObjectTemplate.create Soldier sol");
    SoldierTemplate* t = soldier("sol");
    ASSERT_NE(t, nullptr);
    // Before a third-person skeleton a collision bone goes nowhere.
    run("ObjectTemplate.setSkeletonCollisionBone head 3 0/0.1/0 0.2 0.4");

    run("ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
        "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton");
    ASSERT_NE(t->getSkeleton1P(), nullptr);
    ASSERT_NE(t->getSkeleton3P(), nullptr);
    // The two sample skeletons have different bone counts, so these checks also notice if the
    // first-person and third-person files were swapped.
    EXPECT_EQ(t->getSkeleton1P()->getBoneCount(), 55);
    EXPECT_EQ(t->getSkeleton3P()->getBoneCount(), 65);
    EXPECT_TRUE(t->getSkeleton3P()->getCollisionBones().empty());

    run("ObjectTemplate.setSkeletonCollisionBone head 3 0/0.1/0 0.2 0.4");
    ASSERT_EQ(t->getSkeleton3P()->getCollisionBones().size(), 1u);
    // The bone is named in the command but listed by its index, and "head" is bone 47 of the
    // sample skeleton. The 3 after the name becomes its collision material.
    EXPECT_EQ(t->getSkeleton3P()->getCollisionBones()[0], 47);
    EXPECT_EQ(t->getSkeleton3P()->getBoneInfo(47).collisionMaterial, 3);

    // A second load replaces the skeleton (the first is freed; the sanitizer
    // build sees a leak otherwise); a failed one leaves none, and the root
    // transform of the first-person skeleton stays.
    const math::Mat4 root = t->getRootTransform1P();
    // This load succeeds over an existing skeleton, so the bone marked above must be gone. The
    // capture starts only afterwards and counts just the two failures.
    run("ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton");
    ASSERT_NE(t->getSkeleton3P(), nullptr);
    EXPECT_TRUE(t->getSkeleton3P()->getCollisionBones().empty()) << "a fresh skeleton";
    iotest::LogCapture log;
    run("ObjectTemplate.skeleton1P " + skeletons + "missing.skeleton\n"
        "ObjectTemplate.skeleton3P " + skeletons + "missing3p.skeleton");
    EXPECT_EQ(t->getSkeleton1P(), nullptr);
    EXPECT_EQ(t->getSkeleton3P(), nullptr);
    EXPECT_EQ(log.count("could not be opened"), 2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t->getRootTransform1P().m[i], root.m[i]);
    run("ObjectTemplate.setSkeletonCollisionBone head 3 0/0.1/0 0.2 0.4"); // no skeleton: nothing
}

TEST_F(SoldierTemplateTest, FirstPersonRootTransformIsTheTransposedFirstBone)
{
    const std::string file = skeletons + "moved_root.skeleton";
    // One bone at 1/2/3, rotation identity: the transposed transform moves
    // the translation into the last column.
    std::string bytes;
    // Both helpers append the value's bytes as they lie in memory, so the file gets the byte order
    // of the machine running the test.
    auto u32 = [&](std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    u32(2);
    u32(1);
    // The length counts the closing zero: four letters and the terminator make 5. The append below
    // names its size for the same reason, as without it the zero would be left out.
    const std::uint16_t length = 5;
    bytes.append(reinterpret_cast<const char*>(&length), 2);
    bytes.append("root", 5);
    const std::int16_t parent = -1;
    bytes.append(reinterpret_cast<const char*>(&parent), 2);
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f})
        f32(v);
    // The file is written under its full path, while the command names it relative to the work
    // folder.
    iotest::writeFile(iotest::workFolder() + "/" + file, bytes);
    run("ObjectTemplate.create Soldier sol\nObjectTemplate.skeleton1P " + file);
    SoldierTemplate* t = soldier("sol");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->getSkeleton1P(), nullptr);
    math::Mat4 expected;
    expected.setTranspose(t->getSkeleton1P()->getLocal(0));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(t->getRootTransform1P().m[i], expected.m[i]) << i;
    // getTranslation reads the last row. Untransposed, it would answer 1 for x; after the
    // transpose the 1/2/3 stands in the last column and x reads 0.
    EXPECT_EQ(t->getRootTransform1P().getTranslation().x, 0.0f) << "the translation left the last row";
}

// The manager lists the systems that are still held, one to a line, so a name missing from the
// list shows that the template gave up its hold.
TEST_F(SoldierTemplateTest, AnimationSystemsAreHeldByNameAndReleased)
{
    run("ObjectTemplate.create Soldier sol\nObjectTemplate.animationSystem1P Animations/Soldier1P.con\n"
        "ObjectTemplate.animationSystem3P Animations/Soldier3P.con");
    EXPECT_EQ(line("ObjectTemplate.animationSystem1P"), "Animations/Soldier1P.con");
    EXPECT_EQ(line("ObjectTemplate.animationSystem3P"), "Animations/Soldier3P.con");
    EXPECT_EQ(systems.listSystems(), "Animations/Soldier1P.con\nAnimations/Soldier3P.con\n");
    // A new name releases the old system.
    run("ObjectTemplate.animationSystem1P Animations/Other.con");
    EXPECT_EQ(systems.listSystems(), "Animations/Other.con\nAnimations/Soldier3P.con\n");
    // Deleting the template releases both.
    templates->deleteTemplates(false);
    EXPECT_EQ(systems.listSystems(), "");
}

// Each plain property is set to something other than its default, for example 12 slots instead of
// 6 and a sprint limit of 0.5 instead of 0.2, because a property left at its default gets no save
// line.
TEST_F(SoldierTemplateTest, SaveLinesReadBackToTheSameTemplate)
{
    run("ObjectTemplate.create Soldier sol\n"
        "ObjectTemplate.skeleton1P " + skeletons + "soldier_1p.skeleton\n"
        "ObjectTemplate.skeleton3P " + skeletons + "soldier_3p.skeleton\n"
        "ObjectTemplate.setSkeletonCollisionBone head 3 0/0.1/0 0.2 0.4\n"
        "ObjectTemplate.poseCameraPosition 2 0/0.4/0\n"
        "ObjectTemplate.inventorySize 12\n"
        "ObjectTemplate.soundFilter muffled\n"
        "ObjectTemplate.sprintLimit 0.5\n"
        "ObjectTemplate.sprintLossAtJump 0.25\n"
        "ObjectTemplate.ragdollLandedDelay 2");
    const std::string saved = save("sol");
    // The searched text includes the line end, so 12 cannot match the start of a longer number
    // such as 120.
    EXPECT_NE(saved.find("ObjectTemplate.inventorySize 12\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ObjectTemplate.poseCameraPosition 2 0/0.4/0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ObjectTemplate.sprintLimit 0.5\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("sprintRecoverTime"), std::string::npos) << "defaults are not written";

    // The lines build an equal template from a fresh one.
    templates->deleteTemplates(false);
    run("ObjectTemplate.create Soldier sol\n" + saved);
    SoldierTemplate* t = soldier("sol");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getInventorySize(), 12u);
    EXPECT_FLOAT_EQ(t->getPoseCameraPosition(2).y, 0.4f);
    EXPECT_EQ(t->m_soundFilter, "muffled");
    EXPECT_FLOAT_EQ(t->getSprintLimit(), 0.5f);
    EXPECT_FLOAT_EQ(t->m_sprintLossAtJump, 0.25f);
    EXPECT_FLOAT_EQ(t->m_ragdollLandedDelay, 2.0f);
    ASSERT_NE(t->getSkeleton1P(), nullptr);
    ASSERT_NE(t->getSkeleton3P(), nullptr);
    // The bone comes back only if its line is saved after the skeleton3P line, since without a
    // skeleton the command does nothing. A size of one also rules out a doubled entry.
    ASSERT_EQ(t->getSkeleton3P()->getCollisionBones().size(), 1u);
    EXPECT_FLOAT_EQ(t->getSkeleton3P()->getBoneInfo(47).collisionRadius, 0.2f);
    // Saving the rebuilt template must give the same text byte for byte, which covers the
    // properties not checked one by one and the order of the lines.
    EXPECT_EQ(save("sol"), saved);
}

} // namespace
