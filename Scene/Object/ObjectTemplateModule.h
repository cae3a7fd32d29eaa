#pragma once
// The object template module: the object template manager class.

#include "Core/IModule.h"

namespace world {

class ObjectTemplateModule : public core::RefCounted<core::IModule> {
public:
    ObjectTemplateModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~ObjectTemplateModule() override;
};

} // namespace world
