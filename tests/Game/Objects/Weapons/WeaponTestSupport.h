#pragma once
// A fixture for firearm templates and their components: the world and
// engine template modules of the template fixture plus the game template
// module, so "ObjectTemplate.create GenericFireArm <name>" and the weapon
// property commands run as in the program.

#include "../Base/TemplateTestSupport.h"

#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"

#include <gtest/gtest.h>

#include <string>

namespace weapontest {

class WeaponFixture : public templatetest::TemplateFixture {
protected:
    void SetUp() override
    {
        game::runWorldTemplateRegistrations();
        TemplateFixture::SetUp();
        worldTemplates = new game::WorldTemplateModule();
        classes->registerServer(worldTemplates);
        worldTemplates->init();
        savedSystems = anim::g_animationSystemManager;
        anim::g_animationSystemManager = &systems;
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        anim::g_animationSystemManager = savedSystems;
        worldTemplates->deinit();
        classes->unregisterServer(worldTemplates);
        worldTemplates->release();
        TemplateFixture::TearDown();
    }

    game::GenericFireArmTemplate* fireArm(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<game::GenericFireArmTemplate*>(t->castToClass(game::kClassIdGenericFireArmTemplate))
                 : nullptr;
    }

    // The save of a template without its first base line (which carries the
    // create command) : what the firearm and its components add.
    std::string saveAfterCreate(const std::string& name)
    {
        const std::string all = save(name);
        const std::size_t end = all.find('\n');
        return end == std::string::npos ? std::string() : all.substr(end + 1);
    }

    // The lines a component wrote inside its block of the template's save
    // (empty when the block is missing).
    std::string componentLines(const std::string& name, const std::string& className)
    {
        const std::string all = save(name);
        const std::string head = "ObjectTemplate.createComponent " + className + "\n";
        const std::size_t start = all.find(head);
        if (start == std::string::npos)
            return "(no block)";
        const std::size_t from = start + head.size();
        const std::size_t end = all.find("rem ---EndComp ---\n", from);
        return all.substr(from, end == std::string::npos ? std::string::npos : end - from);
    }

    // Saves the template, reads the text back on an empty manager and saves
    // again: the same text, and no line answered with an error.
    // prelude: lines that make what the template refers to.
    void expectRoundTrip(const std::string& typeName, const std::string& name, const std::string& prelude = "")
    {
        const std::string first = save(name);
        templates->deleteTemplates(false);
        const std::string answers = run(prelude + "ObjectTemplate.create " + typeName + " " + name + "\n" + first);
        EXPECT_EQ(withoutAddresses(answers), "") << first;
        EXPECT_EQ(save(name), first);
    }

    anim::AnimationSystemManager systems;
    anim::AnimationSystemManager* savedSystems = nullptr;
    game::WorldTemplateModule* worldTemplates = nullptr;
};

} // namespace weapontest
