#pragma once
// The connection to the AI library: loads it by file name through the
// program's plug-in loader, fetches its object "AI", and unloads it again
// (shutting the AI object down first). Created by the class manager as the
// singleton "AIConnection" when the AI interface module is registered.

#include "Core/IRefCounted.h"

#include <string>

namespace ai {

class IAI;

constexpr int kIdAIConnection = 9990030;
constexpr int kClassIdAIConnection = 9990031;
constexpr const char* kClassNameAIConnection = "vosk.qv7.ai.AIConnection";

class IAIConnection : public core::IRefCounted {
public:
    virtual bool load(const std::string& fileName) = 0;
    virtual bool unload() = 0;
    virtual IAI* getAI() = 0;

protected:
    ~IAIConnection() override = default;
};

class AIConnection final : public IAIConnection {
public:
    AIConnection();

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override;
    void* queryInterface(int interfaceId) override;

    // True when the library loaded and registered "AI". A library that
    // loaded without "AI" stays loaded until unload or the destructor.
    bool load(const std::string& fileName) override;
    // Shuts the AI object down, then gives the library its deinitDll and
    // frees it. Always true.
    bool unload() override;
    IAI* getAI() override { return m_ai; }

    // The library file tried for a configured name: beside the program,
    // a leading "/" or "\" dropped and "\" read as "/".
    static std::string libraryName(const std::string& fileName);

private:
    ~AIConnection() override;

    int m_refCount = 1;
    void* m_library = nullptr;
    IAI* m_ai = nullptr;
};

// The class manager's factory: null for an outer object or an interface the
// connection does not answer (the new object is then freed).
void* createAIConnection(int interfaceId, core::IRefCounted* outer);

} // namespace ai
