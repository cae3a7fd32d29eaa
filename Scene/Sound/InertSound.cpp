/*
 * Supplies the bodies that need the shared objects or an interface check. Calls chain from the
 * manager to the sound system, on to sound data and to a sound, and the sound leads back to the
 * data, so a caller following that path does not meet null. No state is kept between calls.
 */
#include "Scene/Sound/InertSound.h"

namespace sound {

// The function-local static is built on the first call, so its use does not depend on the start-up
// order of other globals.
InertSound& inertSound()
{
    static InertSound instance;
    return instance;
}

InertSoundData& inertSoundData()
{
    static InertSoundData instance;
    return instance;
}

InertSoundSystem& inertSoundSystem()
{
    static InertSoundSystem instance;
    return instance;
}

void* InertSound::queryInterface(int interfaceId)
{
    // The cast fixes which base the untyped pointer stands for; a caller must cast it back to
    // IRefCounted. Other ids get null.
    return interfaceId == core::kIdRefCounted ? static_cast<core::IRefCounted*>(this) : nullptr;
}

ISoundData* InertSound::getSoundData()
{
    return &inertSoundData();
}

void* InertSoundData::queryInterface(int interfaceId)
{
    return interfaceId == core::kIdRefCounted ? static_cast<core::IRefCounted*>(this) : nullptr;
}

const char* const* InertSoundData::getFileNames(int* count)
{
    // A caller that passes no count still gets the null list.
    if (count)
        *count = 0;
    return nullptr;
}

namespace {

// Shared by the volume and pitch getters. Clears each output that was given and skips null ones,
// so a caller never reads leftovers; the null result means there is no envelope.
const float* noEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count)
{
    for (float* f : {a, b, c, d})
        if (f)
            *f = 0.0f;
    if (flag)
        *flag = false;
    if (count)
        *count = 0;
    return nullptr;
}

} // namespace

const float* InertSoundData::getVolumeEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count)
{
    return noEnvelope(a, b, c, d, flag, count);
}

const float* InertSoundData::getPitchEnvelope(float* a, float* b, float* c, float* d, bool* flag, unsigned* count)
{
    return noEnvelope(a, b, c, d, flag, count);
}

ISound* InertSoundData::createSound()
{
    return &inertSound();
}

ISoundData* InertSoundSystem::createSoundData()
{
    return &inertSoundData();
}

void* InertSoundManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdSoundManager)
        return static_cast<ISoundManager*>(this);
    return nullptr;
}

ISound* InertSoundManager::createSound(ISoundData*, world::IObject*)
{
    return &inertSound();
}

ISoundSystem* InertSoundManager::getSoundSystem()
{
    return &inertSoundSystem();
}

} // namespace sound
