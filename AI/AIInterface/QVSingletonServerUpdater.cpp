/*
 * Offers the refresh of the AI interface cache under a singleton name for as long as the
 * registered object lives.
 */
#include "AI/AIInterface/QVSingletonServerUpdater.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "Core/ClassManager.h"

namespace ai {

QVSingletonServerUpdater::QVSingletonServerUpdater()
{
    core::ClassManager* classes = core::g_classManager;
    if (classes && !classes->getSimpleSingleton(kName))
        classes->registerSimpleSingleton(kName, static_cast<ISingletonServerUpdater*>(this));
}

QVSingletonServerUpdater::~QVSingletonServerUpdater()
{
    core::ClassManager* classes = core::g_classManager;
    // An updater that found the name taken must not remove the other one's registration when it is
    // destroyed.
    if (classes && classes->getSimpleSingleton(kName) == static_cast<ISingletonServerUpdater*>(this))
        classes->unregisterSimpleSingleton(kName);
}

void QVSingletonServerUpdater::update()
{
    AIInterfaceCache::fetchAll();
}

} // namespace ai
