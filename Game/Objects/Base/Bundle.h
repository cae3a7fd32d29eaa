#pragma once
// Bundle: the runtime object of a bundle template. It creates its child
// parts from the template, gives parts without collision of their own
// collision cut from its mesh, passes events and inherited values down to its
// parts. DynamicBundle is a bundle that is dynamic from its construction.

#include "Core/Math/Matrix.h"
#include "Game/Objects/Base/SimpleObject.h"

namespace world {

class BundleTemplate;

class Bundle : public SimpleObject {
public:
    explicit Bundle(BundleTemplate* objectTemplate);

    void initialize() override;
    void restoreFromObjectCache() override;
    void update(float dt, int flags) override;
    void setInheritedValue(std::uint8_t value) override;
    // Every child first; on the wreck event (24) a part whose template
    // explodes it breaks away once its armor is destroyed.
    void handleEvent(int event, int a, int b) override;
    // Leaves the parent, thrown away from the root.
    void breakAway();

    // Runs the bundle animation (none without a skeleton).
    void updateAnimation(float dt);
    // The animation system instance; null without bundle animation.
    void* getAnimationSystem() { return nullptr; }
    // The matrix of this object's entry in its parent's bundle template.
    const math::Mat4& getChildMatrix() const { return *m_childMatrix; }

protected:
    ~Bundle() override = default;

    BundleTemplate* getBundleTemplate() const;

    const math::Mat4* m_childMatrix;

private:
    // A root tells the AI its tree is complete (IWorldAI).
    void completeAIObjectTree();
};

class DynamicBundle : public Bundle {
public:
    explicit DynamicBundle(BundleTemplate* objectTemplate);

protected:
    ~DynamicBundle() override = default;
};

} // namespace world
