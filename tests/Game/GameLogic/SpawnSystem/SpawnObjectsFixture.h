#pragma once
// The fixture of the spawn system's object tests: the vehicle fixture's
// templates, objects and console, with the spawn module's classes and
// commands, a server's game logic whose game status the test sets, and a
// spawn manager.

#include "../../Objects/Game/PcoTestSupport.h"
#include "../NeutralGameLogic.h"

#include "SpawnSystemScope.h"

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
        spawning.open(classes, &logic);
        module = spawning.module;
        manager = spawning.manager;
    }
    void TearDown() override
    {
        templates->deleteTemplates(false);
        objects->processDestroyedObjects();
        spawning.close(classes);
        PcoFixture::TearDown();
    }

    SpawnSystemScope spawning;
    game::SpawnModule* module = nullptr;
    SpawnObjectsLogic logic;
    game::SpawnManager* manager = nullptr;
};

} // namespace spawntest
