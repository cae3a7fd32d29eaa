#pragma once
// A fixture with the world singletons, the engine and game template modules,
// a file manager over the work folder (with the sample mod's soldier
// skeletons written into it by their script) and an animation system
// manager: soldier templates are made through content script lines.

#include "../Base/TemplateTestSupport.h"

#include "Animation/BoneAnimation/AnimationSystemManager.h"
#include "FileTestSupport.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Game/Objects/Game/WorldTemplateModule.h"

#include <gtest/gtest.h>

#include <string>

namespace soldiertest {

using game::SoldierTemplate;

// The sample mod's skeletons, written by their script into the work folder.
inline const std::string& soldierSkeletonFolder()
{
    static const std::string folder = [] {
        const std::string name = "soldier_skeletons";
        const std::string script = std::string(QV_SOURCE_ROOT) + "/scripts/make_soldier_skeletons.py";
        if (!iotest::run("/usr/bin/python3 '" + script + "' '" + iotest::workFolder() + "/" + name + "'"))
            ADD_FAILURE() << "could not write the soldier skeletons";
        return name + "/";
    }();
    return folder;
}

class SoldierFixture : public templatetest::TemplateFixture {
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
        skeletons = soldierSkeletonFolder();
    }
    void TearDown() override
    {
        // Templates release their systems while the manager still lives.
        templates->deleteTemplates(false);
        anim::g_animationSystemManager = savedSystems;
        worldTemplates->deinit();
        classes->unregisterServer(worldTemplates);
        worldTemplates->release();
        TemplateFixture::TearDown();
    }

    SoldierTemplate* soldier(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<SoldierTemplate*>(t->castToClass(game::kClassIdSoldierTemplate)) : nullptr;
    }

    iotest::ManagerFixture files;
    anim::AnimationSystemManager systems;
    anim::AnimationSystemManager* savedSystems = nullptr;
    game::WorldTemplateModule* worldTemplates = nullptr;
    std::string skeletons;
};

} // namespace soldiertest
