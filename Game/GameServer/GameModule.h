#pragma once
// The game module: the game server and player manager classes and the console
// objects Game, Vars and demo.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

class GameModule : public core::RefCounted<core::IModule> {
public:
    GameModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~GameModule() override;
};

// The module's console commands (the objects Game, Vars and demo), filled by
// the start-up registrations and handed to the console registry in init.
io::ConsoleMethodList& gameCommandList();

} // namespace game
