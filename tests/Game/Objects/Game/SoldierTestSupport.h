#pragma once
// A fixture with the world singletons, the engine and game template modules,
// a file manager over the work folder (with the sample mod's soldier
// skeletons written into it by their script) and an animation system
// manager: soldier templates are made through content script lines.

#include "../Base/TemplateTestSupport.h"
#include "GameTemplateWorld.h"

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
        gametemplatetest::GameTemplates::registerCommands();
        TemplateFixture::SetUp();
        gameTemplates.start(*this);
        worldTemplates = gameTemplates.worldTemplates;
        skeletons = soldierSkeletonFolder();
    }
    void TearDown() override
    {
        gameTemplates.stop(*this);
        TemplateFixture::TearDown();
    }

    SoldierTemplate* soldier(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<SoldierTemplate*>(t->castToClass(game::kClassIdSoldierTemplate)) : nullptr;
    }

    iotest::ManagerFixture files;
    gametemplatetest::GameTemplates gameTemplates;
    anim::AnimationSystemManager& systems = gameTemplates.systems;
    game::WorldTemplateModule* worldTemplates = nullptr;
    std::string skeletons;
};

} // namespace soldiertest
