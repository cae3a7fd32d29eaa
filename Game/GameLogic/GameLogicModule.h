#pragma once
// The game-logic module: the server and client game logic and the squad
// manager classes, and the console objects of the game rules
// (GameLogicCommands.h), registered at init and removed at deinit.

#include "Core/IModule.h"

namespace game {

class GameLogicModule : public core::RefCounted<core::IModule> {
public:
    GameLogicModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~GameLogicModule() override;
};

} // namespace game
