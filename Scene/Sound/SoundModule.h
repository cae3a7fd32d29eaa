#pragma once
// The sound module: the sound template class and the "Sound" singleton.

#include "Core/IModule.h"

namespace world {

class SoundModule : public core::RefCounted<core::IModule> {
public:
    SoundModule();

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~SoundModule() override;
};

} // namespace world
