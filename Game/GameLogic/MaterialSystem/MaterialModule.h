/*
 * Declares a reference-counted module that implements the class and singleton registration hooks.
 */
#pragma once
// The material module: the material manager class.

#include "Core/IModule.h"

namespace game {

class MaterialModule : public core::RefCounted<core::IModule> {
public:
    MaterialModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    // Protected, so outside code cannot delete the module directly and bypass its reference count.
    ~MaterialModule() override;
};

} // namespace game
