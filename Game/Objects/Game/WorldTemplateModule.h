#pragma once
// The game templates module: the game object template and component classes
// with their type names for ObjectTemplate.create, the property commands
// that fill them, the console constants c_True, c_False and c_CG*, and the
// console types of the template enumerations (TemplateEnumerations.h),
// registered at init.

#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

class WorldTemplateModule : public core::RefCounted<core::IModule> {
public:
    WorldTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Registers the command list, then the template type names.
    bool init() override;
    bool deinit() override;

protected:
    ~WorldTemplateModule() override;
};

// The module's command list.
io::ConsoleMethodList& worldTemplateCommandList();
// The commands of the console object Object (active on an object spawner),
// then the switch to Renderer, which has no commands here.
void addObjectSpawnerCommands(io::ConsoleMethodList& list);
// The property commands of the animated bundle, antenna, item and item
// container templates, in their registration order.
void addItemTemplateCommands(io::ConsoleMethodList& list);
// The property commands of destroyable objects, window bundles, object
// spawners, kits, supply depots, supply objects and obstacles.
void addGameTemplateCommands(io::ConsoleMethodList& list);
// The area object template's triggerRadius and addLinePoint, the lines its
// save writes.
void addAreaObjectTemplateCommands(io::ConsoleMethodList& list);
// The property commands of the ladder, parachute, target, remote-controlled,
// ambient effect area, trigger and control point templates, in their
// registration order (after the player-controlled object's own commands).
void addGameObjectTemplateCommands(io::ConsoleMethodList& list);
// The start-up registration of the module's commands; once per process.
void runWorldTemplateRegistrations();

} // namespace game
