/*
 * Fills two static pointer arrays by asking the class manager for a singleton under each name,
 * position for position. The arrays are snapshots: a singleton registered or withdrawn later shows
 * only after another fetch, and clearing drops the pointers without touching the objects.
 */
#include "AI/AIInterface/AIInterfaceCache.h"

#include "AI/Interface/IAI.h"
#include "AI/Interface/ISingletonServerUpdater.h"
#include "Core/ClassManager.h"
#include "Game/Common/AISystem.h"

namespace ai {

namespace {

const char* const kFirstNames[AIInterfaceCache::kFirstBlockCount] = {
    QV_AI_SHARED_INTERFACES(QV_AI_INTERFACE_NAME)
};

// The order must match SecondName, because both the names and the fetched pointers are found by
// position.
const char* const kSecondNames[AIInterfaceCache::kSecondBlockCount] = {
    "IAIObjectUtils", "IDebugRenderer", "IDPAIObjectCreator", "IInformationFactory", "IAIEventCourier", "IAIPlayerCourier",
};

void* lookUp(const char* name)
{
    core::ClassManager* classes = core::g_classManager;
    // Without a class manager each lookup gives null, so a fetch at that time empties the table.
    return classes ? classes->getSimpleSingleton(name) : nullptr;
}

} // namespace

void* AIInterfaceCache::s_first[kFirstBlockCount] = {};
void* AIInterfaceCache::s_second[kSecondBlockCount] = {};

const char* AIInterfaceCache::name(Name entry)
{
    return kFirstNames[entry];
}

const char* AIInterfaceCache::name(SecondName entry)
{
    return kSecondNames[entry];
}

void AIInterfaceCache::fetchInterfaces()
{
    for (int i = 0; i < kFirstBlockCount; ++i)
        s_first[i] = lookUp(kFirstNames[i]);
}

void AIInterfaceCache::fetchAll()
{
    fetchInterfaces();
    for (int i = 0; i < kSecondBlockCount; ++i)
        s_second[i] = lookUp(kSecondNames[i]);
}

void AIInterfaceCache::refreshBothSides()
{
    // With no updater registered, only the game's own table is refetched.
    if (auto* updater = static_cast<ISingletonServerUpdater*>(lookUp("AISingletonServerUpdater")))
        updater->update();
    fetchAll();
}

void AIInterfaceCache::clear()
{
    for (void*& entry : s_first)
        entry = nullptr;
    for (void*& entry : s_second)
        entry = nullptr;
}

void fetchAIObject()
{
    game::setAIObject(static_cast<IAI*>(lookUp("AI")));
}

} // namespace ai
