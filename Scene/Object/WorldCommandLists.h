#pragma once
// The console command lists of the world modules and the start-up
// registration that fills them: each module hands its list to the console
// registry in its init and takes it back in its deinit.
//
//   world scene module      WindManager.*, ObjectManager.*, the Object.*
//                           properties, the ObjectTemplate.* manager commands
//                           and flags, Player.*
//   world module            empty
//   portal module           empty
//   object template module  ObjectTemplate.networkableInfo, cullRadiusScale
//   world edit module       Object.create, active, list, forceStart,
//                           forceStop; ObjectTemplate.active, activeSafe,
//                           delete, list, save

#include <string>

namespace io {
class ConsoleMethodList;
template <class T>
class ConsoleBuilder;
using ConsoleCommandBuilder = ConsoleBuilder<void>;
} // namespace io

namespace world {

class IObjectTemplate;

io::ConsoleMethodList& worldSceneCommandList();
io::ConsoleMethodList& worldCommandList();
io::ConsoleMethodList& portalCommandList();
io::ConsoleMethodList& objectTemplateCommandList();
io::ConsoleMethodList& worldEditCommandList();

// Builds the lists above, in their order, and enters the value types their
// commands use. Once per process, before any of the modules' init.
void runWorldStartupRegistrations();

// The groups of commands, each opened by its console-object switch.
void addWindManagerCommands(const io::ConsoleCommandBuilder& builder);
void addObjectManagerCommands(const io::ConsoleCommandBuilder& builder);
void addObjectPropertyCommands(const io::ConsoleCommandBuilder& builder);
void addObjectEditCommands(const io::ConsoleCommandBuilder& builder);
void addTemplateManagerCommands(const io::ConsoleCommandBuilder& builder);
void addTemplateFlagCommands(const io::ConsoleCommandBuilder& builder);
void addTemplateValueCommands(const io::ConsoleCommandBuilder& builder);
void addTemplateEditCommands(const io::ConsoleCommandBuilder& builder);
void addPlayerCommands(const io::ConsoleCommandBuilder& builder);

// The template save that ObjectTemplate.save runs (the template and its
// folder prefix); the command is inactive while none is set.
using TemplateSaveFunction = bool (*)(IObjectTemplate* objectTemplate, const std::string& folder);
void setTemplateSaveFunction(TemplateSaveFunction save);

// The display names of the object and template type names (twelve aliases).
void addWorldTypeAliases();

} // namespace world
