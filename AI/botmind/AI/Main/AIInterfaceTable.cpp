/*
 * Looks up each interface name in the class manager's registry and keeps the pointers in a static
 * array, so that other code can read them by index.
 */
#include "AI/Main/AIInterfaceTable.h"

#include "AI/Interface/ISingletonServerUpdater.h"
#include "Core/ClassManager.h"
#include "Core/DllModule/EngineServices.h"

namespace ai {

namespace {

// The order must follow the Name enumerators, because one index selects both the name here and the
// pointer in s_entries.
const char* const kNames[AIInterfaceTable::kCount] = {
    QV_AI_SHARED_INTERFACES(QV_AI_INTERFACE_NAME)
    "IAIInformationEnvironment",
    "IAIStrategicEnvironment",
    "IDPDynamicCreator",
};

} // namespace

void* AIInterfaceTable::s_entries[AIInterfaceTable::kCount] = {};

const char* AIInterfaceTable::name(Name entry)
{
    return entry >= 0 && entry < kCount ? kNames[entry] : "";
}

void AIInterfaceTable::fetch()
{
    core::ClassManager* classes = classManager();
    for (int i = 0; i < kCount; ++i)
        s_entries[i] = classes ? classes->getSimpleSingleton(kNames[i]) : nullptr;
}

void AIInterfaceTable::refresh()
{
    if (core::ClassManager* classes = classManager()) {
        if (auto* updater = static_cast<ISingletonServerUpdater*>(classes->getSimpleSingleton("QVSingletonServerUpdater")))
            updater->update();
    }
    fetch();
}

void AIInterfaceTable::clear()
{
    for (void*& entry : s_entries)
        entry = nullptr;
}

} // namespace ai
