#pragma once
// The spawn system of a test: the spawn module's classes and commands
// registered, a game logic of the test's choosing published, and a spawn
// manager published; closed again in the reverse order.

#include "Core/ClassManager.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"

namespace spawntest {

struct SpawnSystemScope {
    void open(core::ClassManager* classes, game::IGameLogic* logic)
    {
        module = new game::SpawnModule();
        classes->registerServer(module);
        module->init();
        savedLogic = game::g_gameLogic;
        game::g_gameLogic = logic;
        manager = new game::SpawnManager();
        game::g_spawnManager = manager;
    }
    void close(core::ClassManager* classes)
    {
        manager->release();
        game::g_spawnManager = nullptr;
        game::g_gameLogic = savedLogic;
        module->deinit();
        classes->unregisterServer(module);
        module->release();
    }

    game::SpawnModule* module = nullptr;
    game::IGameLogic* savedLogic = nullptr;
    game::SpawnManager* manager = nullptr;
};

} // namespace spawntest
