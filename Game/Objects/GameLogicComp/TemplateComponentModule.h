#pragma once
// The template component module: the template component classes (radio,
// Python, ability and others).

#include "Core/IModule.h"

namespace game {

class TemplateComponentModule : public core::RefCounted<core::IModule> {
public:
    TemplateComponentModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~TemplateComponentModule() override;
};

} // namespace game
