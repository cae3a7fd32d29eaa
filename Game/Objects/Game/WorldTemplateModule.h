#pragma once
// The game templates module: the game object template and component classes,
// the console constants c_True, c_False and c_CG*, and the console types of
// the template enumerations (TemplateEnumerations.h), registered at init.

#include "Core/IModule.h"

namespace game {

class WorldTemplateModule : public core::RefCounted<core::IModule> {
public:
    WorldTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~WorldTemplateModule() override;
};

} // namespace game
