#pragma once
// DestroyableWindow ("DestroyableWindow"): one window of a window bundle, a
// simple object whose index in the bundle is its template's geometry part
// (-1: none). A hit breaks it through its bundle; a broken window takes no
// hits and has no collision, and shows its break effect where its glass
// was.

#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"

namespace game {

constexpr int kClassIdDestroyableWindowTemplate = 50397;

class DestroyableWindowTemplate : public world::SimpleObjectTemplate {
public:
    DestroyableWindowTemplate() = default;

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

protected:
    ~DestroyableWindowTemplate() override = default;
};

class DestroyableWindow : public world::SimpleObject {
public:
    explicit DestroyableWindow(DestroyableWindowTemplate* objectTemplate);

    // A broken window ignores the hit; an intact one breaks through its
    // bundle, then the simple object's hit handling answers.
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;

    // The window's index in its bundle (-1: none).
    int getWindowIndex();
    bool isBroken() const { return m_broken; }
    // Breaking takes the collision away and shows the break effect;
    // mending gives the collision back.
    void setBroken(bool broken);

protected:
    ~DestroyableWindow() override = default;

private:
    void showBreakEffect();

    bool m_broken = false;
};

} // namespace game
