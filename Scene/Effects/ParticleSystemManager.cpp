/*
 * Looks up the particle-system manager by its registered name on every call, keeping no pointer
 * between calls.
 */
#include "Scene/Effects/ParticleSystemManager.h"

#include "Core/ClassManager.h"

namespace world {

IParticleSystemManager* findParticleSystemManager()
{
    return core::g_classManager
               ? static_cast<IParticleSystemManager*>(core::g_classManager->getSingleton("ParticleSystemManager"))
               : nullptr;
}

} // namespace world
