#pragma once
// The statistics module: the online-services classes and their console list.

#include "Core/EventManager.h"
#include "Core/IModule.h"

namespace io {
class ConsoleMethodList;
}

namespace game {

class StatsModule : public core::RefCounted<core::IModule>, public core::IEventHandler {
public:
    StatsModule();

    // Listens on event categories 10, 0 and 5 while initialised and ignores
    // every event.
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    bool isInitialized() const { return m_initialized; }

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    bool init() override;
    bool deinit() override;

protected:
    ~StatsModule() override;

private:
    bool m_initialized = false;
    bool m_listening = false;
};

// The module's console commands, filled by the start-up registrations and
// handed to the console registry in init.
io::ConsoleMethodList& statsCommandList();

} // namespace game
