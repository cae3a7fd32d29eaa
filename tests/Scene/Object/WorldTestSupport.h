#pragma once
// A fixture that owns an object manager published as the program's, with a
// game stand-in registered.

#include "WorldTestObjects.h"

#include <gtest/gtest.h>

namespace worldtest {

// Owns an object manager published as the program's, and a game stand-in.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        world::setWorldGame(&game);
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
    }
    void TearDown() override
    {
        manager->shutdown();
        EXPECT_TRUE(manager->getRegisteredObjects().empty());
        manager->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }

    // A fresh template owned by the caller (release it when done).
    TestTemplate* makeTemplate(const std::string& name, int templateId = 1)
    {
        return new TestTemplate(name, 38014, templateId);
    }

    TestGame game;
    world::ObjectManager* manager = nullptr;
};

} // namespace worldtest
