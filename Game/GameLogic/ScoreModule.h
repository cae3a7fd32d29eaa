#pragma once
// The score module: the score manager class, the program's one score manager
// and the console object ScoreManager that reads and sets its points and
// limits.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

class ScoreModule : public core::RefCounted<core::IModule> {
public:
    ScoreModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Hands the ScoreManager commands to the console.
    bool init() override;
    // Leaves the commands registered.
    bool deinit() override;

    // Releases the program's score manager, if any, and asks the class
    // manager for a new one of the class (interface 50360).
    static void createSingleton(int classId);
    // Releases the program's score manager (at program end).
    static void destroySingleton();

protected:
    ~ScoreModule() override;
};

// The module's command list: the 22 ScoreManager commands.
io::ConsoleMethodList& scoreCommandList();
// Builds the command list; once per process.
void runScoreStartupRegistrations();

} // namespace game
