/*
 * Hands out particle objects from a reference-counted template: createObject builds a fresh object
 * tied to this template and flags it dynamic before returning it. The count starts at 1, and the
 * private destructor leaves release to end the template.
 */
#include "Scene/Effects/SpriteParticle.h"

#include "Scene/Object/ObjectFlags.h"

namespace world {

SpriteParticle::SpriteParticle()
{
    updateFlags(TFPreCacheObject, 0);
}

SpriteParticle::~SpriteParticle() = default;

int SpriteParticle::addRef()
{
    return ++m_refCount;
}

int SpriteParticle::getRefCount()
{
    return m_refCount;
}

int SpriteParticle::release()
{
    // Kept in a local, because the member is gone once delete has run.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int SpriteParticle::getClassId()
{
    return kClassIdSpriteParticle;
}

IObjectTemplate* SpriteParticle::castToClass(int classId)
{
    return classId == kClassIdSpriteParticle || classId == kClassIdObjectTemplate ? this : nullptr;
}

IObject* SpriteParticle::createObject()
{
    auto* object = new SpriteParticleObject(this);
    object->updateFlags(OFIsDynamic, 0);
    return object;
}

SpriteParticleObject::SpriteParticleObject(IObjectTemplate* objectTemplate) : Object(objectTemplate) {}

void SpriteParticleObject::update(float, int) {}

} // namespace world
