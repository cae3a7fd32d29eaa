/*
 * Runs a light from its template's settings: the constructor copies and limits them, initialize
 * registers the light with the light manager, and destroy takes it out again. On and off switching
 * goes through setEnabled, which object events and the frame update call. Flicker rescales the
 * ranges on each frame update. The frustum and the world direction are computed on request,
 * guarded by dirty flags that the setters and transformation changes raise.
 */
#include "Game/Objects/Base/LightSourceObject.h"

#include "Core/ClassManager.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Game/Objects/Base/LightSourceTemplate.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>

namespace world {

namespace {

// The flag every light object carries.
constexpr std::uint32_t kLightObjectFlag = 0x8000000;
// 1 / 32767: turns a 15-bit draw into 0..1.
constexpr float kDrawScale = 3.0518509e-5f;

// One generator serves all lights, so the draws a light gets depend on how many others have drawn
// before it. It starts with seed 1 until seedLightFlicker sets another state.
math::RandomGenerator& flickerGenerator()
{
    static math::RandomGenerator generator(1);
    return generator;
}

ILightManager* findLightManager()
{
    if (!core::g_classManager)
        return nullptr;
    return static_cast<ILightManager*>(core::g_classManager->getSingletonInterface("LightManager", kIdLightManager));
}

bool transformationChanged(std::uint32_t flags)
{
    return (flags & (OFTransformationIsDirty | OFTransformationHasChanged)) != 0;
}

} // namespace

// The factor only dims. With flicker 0.25, draw 0 gives (0 - 1) x 0.25 + 1 = 0.75 and draw 32767
// gives about 1, so the result stays between 1 - flicker and 1.
float lightFlickerFactor(int draw, float flicker)
{
    const float r = static_cast<float>(draw) * kDrawScale;
    return (r - 1.0f) * flicker + 1.0f;
}

int nextLightFlickerDraw()
{
    return static_cast<int>(flickerGenerator().next() & 0x7FFF);
}

void seedLightFlicker(int seed)
{
    flickerGenerator().setState(seed);
}

LightSourceObject::LightSourceObject(LightSourceTemplate* t) : Object(t)
{
    m_direction = t->getDirection();
    m_direction.normalize();
    // The limits are applied again in this object's setters; only the upper end is cut, so a
    // negative value passes through.
    m_attenuationRange1 = std::min(t->getAttenuationRange1(), kMaxAttenuationRange);
    m_attenuationRange2 = std::min(t->getAttenuationRange2(), kMaxAttenuationRange);
    m_color = t->getColor();
    m_specColor = t->getSpecColor();
    m_HDRIntensity = t->getHDRIntensity();
    m_coneAngle1 = std::min(t->getConeAngle1(), kMaxLightAngle);
    m_coneAngle2 = std::min(t->getConeAngle2(), kMaxLightAngle);
    m_fov = std::min(t->getFov(), kMaxLightAngle);
    m_scale = t->getScale();
    // Gives the frustum a valid start. For lights that are not projectors getFrustum later
    // replaces only the far distance, the angle and the transformation, so the near distance
    // 0.0001 and the aspect 1 set here remain in use.
    m_frustum.setPerspective(1.0f, 1.0f, 0.0001f, 1.0f, math::Mat4::identity());
    updateFlags(kLightObjectFlag, 0);
}

LightSourceObject::~LightSourceObject()
{
    if (m_lightManager)
        m_lightManager->release();
}

LightSourceTemplate* LightSourceObject::lightTemplate() const
{
    return static_cast<LightSourceTemplate*>(m_template);
}

int LightSourceObject::getClassId()
{
    return kClassIdLightSourceObject;
}

void LightSourceObject::initialize()
{
    Object::initialize();
    ILightManager* manager = findLightManager();
    if (!manager)
        return;
    // A repeated initialize gives back the earlier reference before taking a new one, which keeps
    // the count balanced with the single release in the destructor.
    if (m_lightManager)
        m_lightManager->release();
    m_lightManager = manager;
    m_lightManager->addRef();
    m_lightManager->registerLight(this);
    const bool enabled = lightTemplate()->getEnabled();
    // Setting the opposite state first gets past the early return in setEnabled, so the flags and
    // the manager are brought in line even when the template starts the light off. In that case
    // deactivateLight is called without an earlier activateLight.
    m_isOn = !enabled;
    setEnabled(enabled);
}

void LightSourceObject::destroy(bool calledDirectly)
{
    // A light already marked as destroyed skips this, so it is not unregistered twice. The
    // reference to the manager is kept until the destructor.
    if (!isObjectDestroyed() && m_lightManager) {
        if (m_isOn)
            m_lightManager->deactivateLight(this);
        m_lightManager->unregisterLight(this);
    }
    Object::destroy(calledDirectly);
}

const math::Mat4& LightSourceObject::getAbsoluteTransformation()
{
    // The change flags are recorded before the base call, so getFrustum still learns of the move
    // if that call settles them.
    if (transformationChanged(getFlags()))
        m_transformDirty = true;
    return Object::getAbsoluteTransformation();
}

void LightSourceObject::setAbsoluteTransformation(const math::Mat4& transformation)
{
    Object::setAbsoluteTransformation(transformation);
    m_transformDirty = true;
    m_directionDirty = true;
}

void LightSourceObject::setTransformation(const math::Mat4& transformation)
{
    Object::setTransformation(transformation);
    m_transformDirty = true;
    m_directionDirty = true;
}

float LightSourceObject::getBoundingRadius()
{
    return (getFlags() & OFIsDisabled) ? 0.0f : m_attenuationRange2;
}

void LightSourceObject::setEnabled(bool on)
{
    if (on == m_isOn)
        return;
    LightSourceTemplate* t = lightTemplate();
    if (on) {
        // Frame updates are requested only for a template with flicker or a non-zero affecting
        // type; a plain steady light costs nothing per frame. The first argument of updateFlags
        // sets flags, the second clears them.
        if (t->getAffectingType() != 0 || t->getFlicker() > 0.0f)
            updateFlags(OFHasFrameUpdate, OFIsDisabled);
        else
            updateFlags(0, OFIsDisabled);
        if (m_lightManager)
            m_lightManager->activateLight(this);
    } else {
        updateFlags(OFIsDisabled, OFHasFrameUpdate);
        if (m_lightManager)
            m_lightManager->deactivateLight(this);
    }
    m_isOn = on;
}

// The affecting type decides which events count: type 1 goes on at event 0 and off at 1, types 2
// and 4 go on at 4 and off at 5, and the others toggle at 18.
void LightSourceObject::handleEvent(int event, int, int)
{
    switch (lightTemplate()->getAffectingType()) {
    case 1:
        if (event == 0) {
            setEnabled(true);
            // Restarts the flash count even if the light is already on, so a second event 0
            // prolongs the flash.
            m_flashFrames = 0;
        } else if (event == 1) {
            setEnabled(false);
        }
        break;
    case 2:
    case 4:
        if (event == 4)
            setEnabled(true);
        else if (event == 5)
            setEnabled(false);
        break;
    default:
        if (event == 18)
            setEnabled(!m_isOn);
        break;
    }
}

void LightSourceObject::handleFrameUpdate(float)
{
    LightSourceTemplate* t = lightTemplate();
    const float flicker = t->getFlicker();
    if (flicker > 0.0f) {
        const float h = lightFlickerFactor(nextLightFlickerDraw(), flicker);
        // Starts from the template's range, not the current one, so the factors do not pile up
        // from frame to frame: range 10, factor 0.8 and scale 0.5 give 4. A range set on the
        // object of a flickering light therefore lasts only until the next update.
        m_attenuationRange1 = h * t->getAttenuationRange1() * m_intensityScale;
        m_attenuationRange2 = h * t->getAttenuationRange2() * m_intensityScale;
        m_frustumDirty = true;
    }
    if (t->getAffectingType() == 1 && m_isOn) {
        ++m_flashFrames;
        // After event 0 the first update counts 1 and the light stays on; the second counts 2 and
        // switches it off.
        if (m_flashFrames > 1)
            setEnabled(false);
    }
}

void LightSourceObject::setDirection(const math::Vec3& value)
{
    m_direction = value;
    m_direction.normalize();
    m_frustumDirty = true;
    m_directionDirty = true;
}

math::Vec3 LightSourceObject::getWorldDirection()
{
    // The cached direction is reused until the local direction or the transformation changes. The
    // flags are tested too, because a pending move may not have gone through this object's
    // setters.
    if (m_directionDirty || transformationChanged(getFlags())) {
        getAbsoluteTransformation().rotateVector(m_direction, m_worldDirection);
        m_worldDirection.normalize();
        m_directionDirty = false;
    }
    return m_worldDirection;
}

void LightSourceObject::setAttenuationRange1(float value)
{
    // The frustum needs no refresh here, since getFrustum takes its reach from m_attenuationRange2
    // alone.
    m_attenuationRange1 = std::min(value, kMaxAttenuationRange);
}

void LightSourceObject::setAttenuationRange2(float value)
{
    m_attenuationRange2 = std::min(value, kMaxAttenuationRange);
    m_frustumDirty = true;
}

void LightSourceObject::setConeAngle1(float value)
{
    m_coneAngle1 = std::min(value, kMaxLightAngle);
}

void LightSourceObject::setConeAngle2(float value)
{
    m_coneAngle2 = std::min(value, kMaxLightAngle);
    m_frustumDirty = true;
}

void LightSourceObject::setFov(float value)
{
    // The frustum does not use this value: projectors take their angle from the template, other
    // lights from m_coneAngle2.
    m_fov = std::min(value, kMaxLightAngle);
}

void LightSourceObject::setScale(const math::Vec3& value)
{
    m_scale = value;
    m_frustumDirty = true;
}

const math::Frustum& LightSourceObject::getFrustum()
{
    if (m_frustumDirty) {
        LightSourceTemplate* t = lightTemplate();
        if (t->getLightType() == LTSpotProjector) {
            math::Mat4 transform;
            if (m_transformDirty) {
                transform = getAbsoluteTransformation();
                m_transformDirty = false;
            }
            m_frustum.setPerspective(t->getProjectorFov(), t->getProjectorAspect(), t->getProjectorNear(),
                                     t->getProjectorFar(), transform);
        } else {
            // The outer range and the outer cone angle bound the light, which is why their setters
            // mark the frustum dirty.
            m_frustum.setFar(m_attenuationRange2);
            m_frustum.setFov(m_coneAngle2);
        }
        m_frustumDirty = false;
    }
    // A move alone takes just this step: the shape is kept and the transformation replaced.
    if (m_transformDirty || transformationChanged(getFlags())) {
        m_frustum.setTransform(getAbsoluteTransformation());
        m_transformDirty = false;
    }
    return m_frustum;
}

math::Vec4 LightSourceObject::getProjectorMask()
{
    // The armor's mask values take part once armor components exist.
    const math::Vec3 mask = lightTemplate()->getProjectorMask();
    return math::Vec4(mask.x, mask.y, mask.z, 1.0f);
}

void LightSourceObject::setAsSkyLight()
{
    // Looks the manager up when initialize has not stored one; if there is none, the call does
    // nothing.
    ILightManager* manager = m_lightManager ? m_lightManager : findLightManager();
    if (manager)
        manager->setSkyLight(this);
}

void LightSourceObject::setIntensityScale(float value)
{
    // The comparison is false for a value that is not a number, so that gives 0 too.
    m_intensityScale = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    m_frustumDirty = true;
}

} // namespace world
