#pragma once
// The sprite particle template (type "SpriteParticle"): a particle template
// without settings of its own, and its world object, a plain object with a
// fixed bounding radius. The template makes a new object whenever it is
// asked; its first pre-cache makes one, which marks the template used.

#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectTemplate.h"

namespace world {

constexpr int kClassIdSpriteParticle = 38016;

class SpriteParticle final : public ObjectTemplate {
public:
    SpriteParticle();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    int getClassId() override;
    IObjectTemplate* castToClass(int classId) override;
    // A new SpriteParticleObject, each call.
    IObject* createObject() override;
    std::uint32_t getDefaultFlags() const override { return TFPreCacheObject; }

private:
    ~SpriteParticle() override;

    int m_refCount = 1;
};

class SpriteParticleObject final : public Object {
public:
    explicit SpriteParticleObject(IObjectTemplate* objectTemplate);

    // The radius it was given (1), never a computed one.
    float getBoundingRadius() override { return m_boundingRadius; }
    // A sprite particle does nothing of its own per frame.
    void update(float dt, int flags) override;

private:
    float m_boundingRadius = 1.0f;
};

} // namespace world
