/*
 * Checks a store of named settings that keeps a separate group for each value type. The fixture
 * works on a private repository, setting, reading and removing values through the typed calls. The
 * last test instead creates the repository as a published singleton, swapping the global pointers
 * for its own and putting them back at the end.
 */
#include "Core/SettingsRepository.h"

#include "Core/ClassManager.h"

#include <gtest/gtest.h>

namespace {

using namespace core;

class SettingsRepositoryTest : public ::testing::Test {
protected:
    void TearDown() override { repository->release(); }
    // GoogleTest builds a new fixture for each test, so every test starts with an empty
    // repository. TearDown gives back the reference taken here.
    SettingsRepository* repository = new SettingsRepository();
};

TEST_F(SettingsRepositoryTest, AbsentNamesGiveTheDefaultAndStoreNothing)
{
    // A named variable, because getInt returns a reference to the very default it was given.
    // Keeping that reference after passing a literal would leave it pointing at a dead temporary.
    const int fallback = 500;
    EXPECT_EQ(&repository->getInt("GSViewDistance", fallback), &fallback);
    EXPECT_FALSE(repository->hasInt("GSViewDistance"));
    EXPECT_EQ(repository->getString("GSModDirectory", "mods/qv7300"), "mods/qv7300");
    EXPECT_FALSE(repository->hasString("GSModDirectory"));
    EXPECT_EQ(repository->getU32("GSInterpolationTime", 100u), 100u);
    EXPECT_TRUE(repository->getBool("GSDedicated", true));
    EXPECT_EQ(repository->getVec4("GSFogStartEndAndBase", math::Vec4(1, 2, 3, 4)).w, 4.0f);
}

TEST_F(SettingsRepositoryTest, SetReplacesAndRemoveCounts)
{
    repository->setInt("GSPort", 17567);
    repository->setInt("GSPort", 17568);
    EXPECT_EQ(repository->getInt("GSPort", 0), 17568);
    // The count is 1 although the name was set twice, so the second set replaced the entry instead
    // of adding another.
    EXPECT_EQ(repository->removeInt("GSPort"), 1);
    EXPECT_EQ(repository->removeInt("GSPort"), 0);
    EXPECT_EQ(repository->getInt("GSPort", -1), -1);

    repository->setFloat("f", 0.25f);
    // Above the signed 32-bit range, so it would not survive being stored as an int.
    repository->setU32("u", 4000000000u);
    repository->setString("s", "text");
    repository->setBool("b", false);
    EXPECT_EQ(repository->getFloat("f", 1.0f), 0.25f);
    EXPECT_EQ(repository->getU32("u", 0u), 4000000000u);
    EXPECT_EQ(repository->getString("s", ""), "text");
    EXPECT_FALSE(repository->getBool("b", true));
    EXPECT_EQ(repository->removeString("s"), 1);
    EXPECT_EQ(repository->removeBool("b"), 1);
    EXPECT_EQ(repository->removeFloat("f"), 1);
    EXPECT_EQ(repository->removeU32("u"), 1);
}

// One name can exist in several type groups at once, and a lookup in one group does not fall back
// to another. Names are compared with case, so the two spellings are separate entries and removing
// one leaves the other.
TEST_F(SettingsRepositoryTest, GroupsAndCaseAreIndependent)
{
    repository->setInt("GSViewDistance", 850);
    EXPECT_FALSE(repository->hasFloat("GSViewDistance"));
    EXPECT_EQ(repository->getFloat("GSViewDistance", 500.0f), 500.0f);
    EXPECT_FALSE(repository->hasInt("gsviewdistance"));
    repository->setInt("gsviewdistance", 1);
    EXPECT_EQ(repository->getInt("GSViewDistance", 0), 850);
    EXPECT_EQ(repository->removeInt("GSViewDistance"), 1);
    EXPECT_TRUE(repository->hasInt("gsviewdistance"));
}

// Parsing, storing and printing must agree, so that a value written back gives the text it was
// read from.
TEST_F(SettingsRepositoryTest, VectorSettingsTravelAsText)
{
    // A Vec3 setting given in its console text form and written back.
    math::Vec3 colour;
    ASSERT_TRUE(math::parseVec3("0.5/1/255", colour));
    repository->setVec3("GSColour", colour);
    const math::Vec3& stored = repository->getVec3("GSColour", math::Vec3());
    EXPECT_EQ(stored.x, 0.5f);
    EXPECT_EQ(stored.y, 1.0f);
    EXPECT_EQ(stored.z, 255.0f);
    EXPECT_EQ(math::toString(stored), "0.5/1/255");
    EXPECT_TRUE(repository->hasVec3("GSColour"));
    EXPECT_FALSE(repository->hasVec4("GSColour"));
    EXPECT_EQ(repository->removeVec3("GSColour"), 1);

    math::Vec4 fog;
    ASSERT_TRUE(math::parseVec4("10/200/0.5/1", fog));
    repository->setVec4("GSFogStartEndAndBase", fog);
    EXPECT_EQ(math::toString(repository->getVec4("GSFogStartEndAndBase", math::Vec4())), "10/200/0.5/1");
}

TEST(SettingsRepositorySingletonTest, PublishedUnderItsOwnSpelling)
{
    ClassManager* manager = new ClassManager();
    ClassManager* savedManager = g_classManager;
    SettingsRepository* savedRepository = g_settingsRepository;
    g_classManager = manager;
    // Cleared so that the check below shows createSettingsRepository() setting the pointer itself.
    g_settingsRepository = nullptr;

    SettingsRepository* repository = createSettingsRepository();
    ASSERT_NE(repository, nullptr);
    EXPECT_EQ(g_settingsRepository, repository);
    // The registered key is spelled "SettingsRepostitory", and lookups have to use exactly these
    // letters.
    EXPECT_EQ(manager->getSingleton("SettingsRepostitory"), repository);
    EXPECT_EQ(manager->getSingleton("SettingsRepository"), nullptr);
    EXPECT_EQ(repository->queryInterface(kIdSettingsRepository), repository);
    EXPECT_EQ(manager->getSingletonInterface("SettingsRepostitory", kIdSettingsRepository), repository);
    EXPECT_EQ(manager->getSingletonInterface("SettingsRepostitory", 1), repository);
    // An interface id the repository does not know gives null even though the name is found.
    EXPECT_EQ(manager->getSingletonInterface("SettingsRepostitory", 12345), nullptr);

    // The class manager does not own it.
    manager->release();
    EXPECT_EQ(g_settingsRepository, repository);
    // Releasing the manager left the count at 1, so the reference from creation is still the
    // caller's to release.
    EXPECT_EQ(repository->getRefCount(), 1);
    repository->release();
    g_classManager = savedManager;
    g_settingsRepository = savedRepository;
}

} // namespace
