/*
 * Loads the AI library, holds its "AI" object while it is loaded and takes both down again, in an
 * object that deletes itself when its reference count reaches zero. load begins with unload and
 * the destructor ends with it, so there is one path for giving a library back.
 */
#include "AI/AIInterface/Connection/AIConnection.h"

#include "AI/Interface/IAI.h"
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/PluginLoader.h"

namespace ai {

AIConnection::AIConnection() = default;

AIConnection::~AIConnection()
{
    unload();
}

int AIConnection::release()
{
    // The count is copied to a local because the member no longer exists after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* AIConnection::queryInterface(int interfaceId)
{
    // No reference is added here, and the void pointer holds an IAIConnection, so it must be cast
    // back to that type.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdAIConnection)
        return static_cast<IAIConnection*>(this);
    return nullptr;
}

std::string AIConnection::libraryName(const std::string& fileName)
{
    std::string name = fileName;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // Runs after the backslashes are converted, so one test catches both kinds: "\mods\ai.dll"
    // becomes "mods/ai.dll".
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    return name;
}

bool AIConnection::load(const std::string& fileName)
{
    // A copy still loaded goes first: one handle at a time.
    unload();
    const std::string name = libraryName(fileName);
    std::string reason;
    m_library = name.empty() ? nullptr : core::loadLibraryModule(name.c_str(), &reason);
    if (m_library) {
        core::ClassManager* classes = core::g_classManager;
        m_ai = classes ? static_cast<IAI*>(classes->getSimpleSingleton("AI")) : nullptr;
    } else if (!fileName.empty()) {
        // The assertion report exists only in diagnostic builds; the log
        // line always.
        const bool inFilenameEmpty = false;
        QV_ASSERT(inFilenameEmpty) << "Failed to load ai dll " << fileName;
        QV_LOG << "Failed to load ai dll " << fileName;
        QV_LOG << reason;
    }
    return m_library && m_ai;
}

bool AIConnection::unload()
{
    if (m_ai) {
        // The AI object comes from the library, so it must shut down while the library is still
        // loaded.
        m_ai->shutdown();
        m_ai = nullptr;
    }
    if (m_library) {
        core::unloadLibraryModule(m_library, "AI");
        m_library = nullptr;
    }
    return true;
}

void* createAIConnection(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(new AIConnection(), interfaceId);
}

} // namespace ai
