#pragma once
// The fixture of the spawn system's object tests: the vehicle fixture's
// templates, objects and console, with the spawn module's classes and
// commands, a server's game logic whose game status the test sets, and a
// spawn manager.

#include "../../Objects/Game/PcoTestSupport.h"
#include "../NeutralGameLogic.h"

#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

namespace spawntest {

class SpawnObjectsLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return true; }
    int getGameStatus() override { return status; }
    int status = 1;
};

class SpawnObjectsFixture : public pcotest::PcoFixture {
protected:
    void SetUp() override
    {
        PcoFixture::SetUp();
        module = new game::SpawnModule();
        classes->registerServer(module);
        module->init();
        savedLogic = game::g_gameLogic;
        game::g_gameLogic = &logic;
        manager = new game::SpawnManager();
        game::g_spawnManager = manager;
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        objects->processDestroyedObjects();
        manager->release();
        game::g_spawnManager = nullptr;
        game::g_gameLogic = savedLogic;
        module->deinit();
        classes->unregisterServer(module);
        module->release();
        PcoFixture::TearDown();
    }

    game::SpawnModule* module = nullptr;
    SpawnObjectsLogic logic;
    game::IGameLogic* savedLogic = nullptr;
    game::SpawnManager* manager = nullptr;
};

} // namespace spawntest
