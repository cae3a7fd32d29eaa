#pragma once
// A module: one library part of the program, bringing its classes and
// singletons to the class manager and initialised by the module manager.

#include "Core/ClassManager.h"

#include <vector>

namespace core {

class IModule : public IRefCounted {
public:
    // Append the module's classes / singletons.
    virtual void registerClasses(std::vector<ClassInfo>& classes) = 0;
    virtual void registerSingletons(std::vector<SingletonInfo>& singletons) = 0;
    virtual bool init() = 0;
    virtual bool deinit() = 0;

protected:
    ~IModule() override = default;
};

} // namespace core
