/*
 * Turns a rotor with the engine named in its template. The first update looks the engine up and
 * then drops the update flag; from there updateVisual does the work, calling spin before the base
 * class. spin derives the rate from the engine, switches between sharp and blurred look and
 * rebuilds the transformation. The engine is remembered by object id and checked again at each
 * use.
 */
#include "Game/Objects/Vehicle/RotorObject.h"

#include "Game/Objects/Vehicle/EngineBase.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/RotorTemplate.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

constexpr float kRotorSpinDownTime = 3.0f;

world::IObject* rotorFindEngine(world::IObject* object, const std::string& name)
{
    if (!object)
        return nullptr;
    world::IObjectTemplate* t = object->getTemplate();
    // The search goes depth first and the first match wins, so of several engines with one name
    // the earliest in the tree drives the rotor.
    if (t && t->castToClass(kClassIdEngineTemplate) && t->getName() == name && dynamic_cast<EngineBase*>(object))
        return object;
    for (world::IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (world::IObject* found = rotorFindEngine(c, name))
            return found;
    return nullptr;
}

} // namespace

RotorObject::RotorObject(RotorTemplate* objectTemplate) : Bundle(objectTemplate), m_template(objectTemplate)
{
    updateFlags(world::OFHasUpdate | world::OFIsVisible | 0x1000, 0);
}

void RotorObject::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    m_angles[0] = m_angles[1] = m_angles[2] = 0.0f;
    m_lodState = -1;
    m_spinDownTimer = kRotorSpinDownTime;
    m_lastSpinRate = 0.0f;
}

void RotorObject::update(float dt, int flags)
{
    Bundle::update(dt, flags);
    if (m_needsEngineLookup) {
        getEngine();
        m_needsEngineLookup = false;
    }
    updateFlags(0, world::OFHasUpdate);
}

void RotorObject::updateVisual(float dt, int flags)
{
    spin(dt);
    Bundle::updateVisual(dt, flags);
}

EngineBase* RotorObject::getEngine()
{
    if (m_engineId >= 0 && world::g_objectManager) {
        world::IObject* o = world::g_objectManager->getObjectById(static_cast<std::uint32_t>(m_engineId));
        // The id counts only while the engine shares the rotor's root; otherwise it is forgotten
        // and the tree searched anew.
        if (o && world::getRoot(o) == world::getRoot(this))
            if (auto* engine = dynamic_cast<EngineBase*>(o))
                return engine;
        m_engineId = -1;
    }
    world::IObject* found = rotorFindEngine(world::getRoot(this), m_template->m_engineName);
    if (!found)
        return nullptr;
    m_engineId = static_cast<int>(found->getObjectId());
    return dynamic_cast<EngineBase*>(found);
}

void RotorObject::setLodLevel(int level)
{
    // One geometry here: the blurred look disables the sharp one.
    if (level == 1)
        updateFlags(world::OFIsDisabled, 0);
    else
        updateFlags(0, world::OFIsDisabled);
}

void RotorObject::spin(float dt)
{
    // After a lookup that found nothing, the tree is not searched again on every frame.
    EngineBase* engine = m_engineId >= 0 || m_needsEngineLookup ? getEngine() : nullptr;
    if (!engine || !(dt > 0.0f))
        return;
    const float steps = dt * 30.0f;
    float rate = engine->getRotation().z;
    if (!engine->isRunning()) {
        if (m_spinDownTimer > 0.0f) {
            m_spinDownTimer -= dt;
            // The rate runs down linearly over three seconds: with 1.5 left and a last rate of 30
            // it is 15.
            rate = m_spinDownTimer > 0.0f ? m_spinDownTimer * (1.0f / 3.0f) * m_lastSpinRate : 0.0f;
        } else {
            rate = 0.0f;
        }
    } else {
        m_spinDownTimer = kRotorSpinDownTime;
        m_lastSpinRate = rate;
    }
    const float rpm = engine->getRpm();
    const float half = m_template->getHalfTolerance();
    float modifier = m_template->m_rotationSpeedMod;
    if (m_lodState == 0) {
        // The tolerance keeps the look from flickering: with changeLodAt 0.5 and half 0.125 it
        // blurs at 0.625 and sharpens only at 0.375.
        if (m_template->m_changeLodAt + half <= rpm) {
            m_lodState = 1;
            setLodLevel(1);
        }
    } else if (m_lodState == 1) {
        modifier = m_template->m_rotationSpeedModBlur;
        if (m_template->m_changeLodAt - half >= rpm) {
            m_lodState = 0;
            setLodLevel(0);
        }
    } else {
        m_lodState = 0;
        setLodLevel(0);
    }
    float& angle = m_angles[m_template->getRotationAxle()];
    angle += rate * modifier * steps;
    if (!std::isfinite(angle))
        angle = 0.0f;
    // One wrap per call, so 190 becomes -170; a step has to stay below a full turn for the angle
    // to remain in range.
    if (angle > 180.0f)
        angle -= 360.0f;
    else if (angle < -180.0f)
        angle += 360.0f;
    math::Mat4 turn;
    turn.setRotationDegrees(-m_angles[2], -m_angles[1], -m_angles[0]);
    math::Mat4 local;
    // Starts from the child matrix each time, so rounding does not pile up in the transformation.
    local.multiplyAffine(turn, getChildMatrix());
    setTransformation(local);
}

} // namespace game
