#pragma once
// The AI library's one module: registered with the program's class manager
// while the library is loaded. Its init hands the library's console
// commands to the program's console registry and makes the AI object; its
// deinit takes both back.

#include "Core/IModule.h"

namespace ai {

class AILibraryModule final : public core::IModule {
public:
    AILibraryModule() = default;

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override;
    // Itself for the interface ids 1, 40000 and 40003.
    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>&) override {}
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override;
    bool deinit() override;

private:
    ~AILibraryModule() override = default;

    int m_refCount = 1;
};

// The library's module list: null-terminated, filled by fillModuleList.
core::IModule** moduleList();
// Makes the library's module and puts it in the list when the list is empty.
void fillModuleList();
// The number of modules up to the terminator, counted once and kept until
// the list is emptied.
int moduleCount();
// Clears the list's entry and, when the list is empty, forgets the count.
void clearModuleEntry(int index);

} // namespace ai
