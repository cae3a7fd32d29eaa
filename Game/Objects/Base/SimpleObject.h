#pragma once
// SimpleObject: the runtime object of a simple object template and the base
// of almost every object of the game. It adds to Object what its template
// describes: physics node, response and collision, glowing and animated
// texture coordinates.

#include "Core/Math/Vector.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectConsoleSettings.h"

#include <cstdint>

namespace world {

class SimpleObjectTemplate;

// The animated texture-coordinate state of one object.
struct AnimatedUVState {
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float angle = 0.0f; // radians
    math::Vec3 lastAbsolutePosition;
    IObject* rotateAsObject = nullptr;
    bool rotateAsLookedUp = false;
    bool firstUpdate = true;

    // Moves the offsets and the angle by a distance travelled along the
    // object's forward axis, with the template's settings.
    void advance(const SimpleObjectTemplate& t, float distance);
};

// Keeps value within [0, max) for a positive max, within (max, 0] for a
// negative one; 0 for a max of 0.
float wrapUVOffset(float value, float max);

class SimpleObject : public Object, public IObjectGlow {
public:
    explicit SimpleObject(SimpleObjectTemplate* objectTemplate);

    // Object's initialisation, then the AI counterpart when the object has
    // none yet.
    void initialize() override;
    // The AI counterpart when the object has none (nor AI weapon
    // information), then Object's restore.
    void restoreFromObjectCache() override;
    // The AI counterpart goes, then Object's.
    void disableCachedObject() override;
    void destroy(bool calledDirectly) override;
    void onInitialize() override;
    void update(float dt, int flags) override;
    void updateVisual(float dt, int flags) override;
    bool onHit(IObject* other, const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
               int material, int otherMaterial, const CollisionHit* hit, const CollisionHit* otherHit) override;
    int getGeometryPart() override;
    int getMaterial() override;
    IObject* getAttachedObject() override;
    void handleEvent(int event, int a, int b) override;
    std::string getDebugText() override;

    // Glow: forced, else by the effective frequency, type and offset (the
    // object's own, or the template's where the object holds -1) at time s.
    bool isGlowing(double seconds);
    bool isGlowing();
    // The object's own glow values (the console's Object.glow* commands).
    bool getHasGlow() override { return m_hasGlow; }
    void setHasGlow(bool value) override { m_hasGlow = value; }
    float getGlowFrequency() override { return m_glowFrequency; }
    void setGlowFrequency(float value) override { m_glowFrequency = value; }
    int getGlowType() override { return m_glowType; }
    void setGlowType(int value) override { m_glowType = value; }
    float getGlowOffset() override { return m_glowOffset; }
    void setGlowOffset(float value) override { m_glowOffset = value; }
    void setGlowForced(bool value) { m_glowForced = value; }
    bool isGlowApplied() const { return m_glowApplied; }
    const AnimatedUVState* getAnimatedUVState() const { return m_animatedUV; }
    SimpleObjectTemplate* getSimpleTemplate() const;
    // The AI counterpart (extension 9990001) of the AI template the object
    // template names, made and started while an AI library serves the level.
    void attachAIObject();

    // The team of the vehicle that carries the object (a spawned vehicle
    // held on a carrier's deck), 0 when nothing carries it.
    std::uint8_t getCarrierTeam() const { return m_carrierTeam; }
    void setCarrierTeam(std::uint8_t team) { m_carrierTeam = team; }

protected:
    ~SimpleObject() override;

    AnimatedUVState* m_animatedUV = nullptr;
    IObject* m_attachedObject = nullptr;
    bool m_hasGlow = false;
    float m_glowFrequency = -1.0f;
    int m_glowType = -1;
    float m_glowOffset = -1.0f;
    bool m_glowApplied = false;
    bool m_glowForced = false;
    std::uint8_t m_carrierTeam = 0;
};

} // namespace world
