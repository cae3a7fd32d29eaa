/*
 * Registers, withdraws and looks up named objects in the engine's class manager; without a class
 * manager, publishing fails, withdrawing does nothing and a lookup gives null.
 */
#include "AI/Main/PublishedInterface.h"

#include "Core/ClassManager.h"
#include "Core/DllModule/EngineServices.h"

namespace ai::published {

bool publish(const char* name, void* pointer)
{
    core::ClassManager* classes = classManager();
    if (!classes || classes->getSimpleSingleton(name))
        return false;
    return classes->registerSimpleSingleton(name, pointer);
}

void withdraw(const char* name, void* pointer)
{
    core::ClassManager* classes = classManager();
    // An object whose publish was refused must not remove the name of the one that holds it.
    if (classes && classes->getSimpleSingleton(name) == pointer)
        classes->unregisterSimpleSingleton(name);
}

void* find(const char* name)
{
    core::ClassManager* classes = classManager();
    return classes ? classes->getSimpleSingleton(name) : nullptr;
}

} // namespace ai::published
