#pragma once
// A stand-in sound template kind (a module registering a plain simple
// object template under the sound template's class id), so that templates
// with sound children can make them in tests.

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Scene/Sound/SoundTemplate.h"

namespace templatetest {

class SoundKindStandIn : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override
    {
        return id == core::kIdRefCounted || id == core::kIdModule ? static_cast<core::IModule*>(this) : nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({sound::kClassIdSoundTemplate, "test.SoundTemplate",
                           &core::createInstance<world::SimpleObjectTemplate>});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

} // namespace templatetest
