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

    anim::AnimationSystemManager systems;
    anim::AnimationSystemManager* savedSystems = nullptr;
    game::WorldTemplateModule* worldTemplates = nullptr;
};

} // namespace weapontest
