/*
 * Saves the look-at template's settings and turns its objects toward their target. An object is
 * registered for ticks on construction; its first update with a parent records where it sits in
 * the parent's axes, and a tick then rebuilds its position from that offset and its rotation from
 * the line to the target. The target is searched for once, on the first enabled tick, and kept.
 * Going into the object cache ends the ticks, and coming back resets the state and registers
 * again.
 */
#include "Game/Objects/Base/LookAtObject.h"

#include "Core/Math/Matrix.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

namespace world {

namespace {

constexpr int kEventDisable = 24;
constexpr int kEventEnable = 25;

} // namespace

// --- the template ---------------------------------------------------------------------

LookAtObjectTemplate::LookAtObjectTemplate() = default;
LookAtObjectTemplate::~LookAtObjectTemplate() = default;

int LookAtObjectTemplate::getClassId()
{
    return kClassIdLookAtObjectTemplate;
}

IObjectTemplate* LookAtObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdLookAtObjectTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

IObject* LookAtObjectTemplate::createObject()
{
    prepareMaterials();
    return new LookAtObject(this);
}

bool LookAtObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    if (!m_nameToLookAt.empty()) {
        text += "ObjectTemplate.nameToLookAt ";
        text += m_nameToLookAt;
        text += '\n';
    }
    if (m_offsetToLookAt != math::Vec3::zero()) {
        text += "ObjectTemplate.offsetToLookAt ";
        const float values[3] = {m_offsetToLookAt.x, m_offsetToLookAt.y, m_offsetToLookAt.z};
        io::appendConsoleFloats(text, values, 3);
        text += '\n';
    }
    return writeConsoleText(stream, text);
}

// --- the object -----------------------------------------------------------------------

LookAtObject::LookAtObject(LookAtObjectTemplate* t) : SimpleObject(t), m_lookAtTemplate(t)
{
    if (g_objectManager)
        g_objectManager->registerTickObject(this);
    // The flag has to be read before the next line sets it, or update could not tell whether the
    // object wanted updates anyway.
    m_hadUpdateFlag = (getFlags() & OFHasUpdate) != 0;
    updateFlags(OFHasUpdate, 0);
}

LookAtObject::~LookAtObject()
{
    if (g_objectManager)
        g_objectManager->unregisterTickObject(this);
}

void* LookAtObject::queryInterface(int interfaceId)
{
    if (interfaceId == kIdTickObject)
        return static_cast<ITickObject*>(this);
    return SimpleObject::queryInterface(interfaceId);
}

void LookAtObject::resetTarget()
{
    m_targetDirty = true;
    m_target = nullptr;
    m_offsetDirty = true;
    m_enabled = true;
}

void LookAtObject::initialize()
{
    resetTarget();
    SimpleObject::initialize();
}

void LookAtObject::disableCachedObject()
{
    if (g_objectManager)
        g_objectManager->unregisterTickObject(this);
    SimpleObject::disableCachedObject();
}

void LookAtObject::restoreFromObjectCache()
{
    resetTarget();
    if (g_objectManager)
        g_objectManager->registerTickObject(this);
    SimpleObject::restoreFromObjectCache();
}

void LookAtObject::update(float dt, int flags)
{
    IObject* parent = getParent();
    if (m_offsetDirty && parent) {
        math::Mat4 inverse;
        // Undoes the parent's rotation, so the offset is kept in the parent's axes. This inverse
        // holds only for a transformation without scale. With an unrotated parent at (10, 0, 0)
        // and the object at (10, 2, 0) the offset is (0, 2, 0).
        inverse.setInverseOrthonormal(parent->getAbsoluteTransformation());
        inverse.rotateVector(getAbsolutePosition() - parent->getAbsolutePosition(), m_localOffset);
        m_offsetDirty = false;
        // Updates were switched on only to take this one measurement, so they go off again unless
        // the object had them before.
        if (!m_hadUpdateFlag)
            updateFlags(0, OFHasUpdate);
    }
    SimpleObject::update(dt, flags);
}

void LookAtObject::handleEvent(int event, int a, int b)
{
    if (event == kEventDisable)
        m_enabled = false;
    else if (event == kEventEnable)
        m_enabled = true;
    SimpleObject::handleEvent(event, a, b);
}

void LookAtObject::tick()
{
    if (!m_enabled)
        return;
    if (m_targetDirty) {
        m_target = ObjectUtils::findObjectByTemplateName(getRoot(this), m_lookAtTemplate->getNameToLookAt());
        m_targetDirty = false;
    }
    if (!m_target) {
        // Without a target the object gives up its ticks, so a failed search is not repeated;
        // restoreFromObjectCache registers it again.
        if (g_objectManager)
            g_objectManager->unregisterTickObject(this);
        return;
    }
    IObject* parent = getParent();
    if (!parent)
        return; // placed without a parent: nothing to turn relative to
    const math::Mat4& targetTransform = m_target->getAbsoluteTransformation();
    math::Vec3 targetPoint;
    // The offset turns with the target. For an unrotated target at (5, 0, 0), an offset of (0, 2,
    // 0) gives the point (5, 2, 0).
    targetTransform.rotateVector(m_lookAtTemplate->getOffsetToLookAt(), targetPoint);
    targetPoint += m_target->getAbsolutePosition();

    const math::Mat4& parentTransform = parent->getAbsoluteTransformation();
    math::Vec3 position;
    parentTransform.rotateVector(m_localOffset, position);
    position += parent->getAbsolutePosition();

    math::Vec3 direction = targetPoint - position;
    // A nonzero answer means no direction could be made, as when both points coincide; +Y stands
    // in.
    if (direction.normalize() != 0)
        direction = math::Vec3(0.0f, 1.0f, 0.0f);

    // Starting from the parent's matrix leaves its rotation in place if no basis can be built
    // below; its up row is also the starting up for that basis.
    math::Mat4 result = parentTransform;
    math::Vec3 up = result.getRow(1);
    math::Vec3 side = result.getRow(0);
    math::Vec3 forward = direction;
    // up = forward x side, side = up x forward, forward = side x up.
    if (up.makeOrthonormalBasis(forward, side) == 0) {
        result.setRow(0, side);
        result.setRow(1, up);
        result.setRow(2, forward);
    }
    result.setTranslation(position);
    setAbsoluteTransformation(result);
}

} // namespace world
