// The soldier's hands on a vehicle: the grip object it finds in the vehicle
// it sits in (the first part whose template carries inverse-kinematics
// targets), and the third-person arms bent so that the hands rest on that
// part's two grip points while the vehicle allows it.

#include "Game/Objects/Game/Soldier.h"

#include "Animation/BoneAnimation/AnimationSystemInstance.h"
#include "Animation/BoneAnimation/Skeleton.h"
#include "Game/Objects/Base/IkComponent.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

// The arm chains of the third-person skeleton: the left hand (with the
// bone after it) and the right hand.
constexpr int kGripLeftBone = 18;
constexpr int kGripLeftEndBone = 19;
constexpr int kGripRightBone = 34;

world::IkComponent* gripComponentOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? static_cast<world::IkComponent*>(t->getComponent(world::kFamilyIdIk)) : nullptr;
}

// The first object of the tree below and including object whose template
// has grip targets; another vehicle or a parachute ends its branch.
world::IObject* gripFindIn(world::IObject* object, bool isStart)
{
    for (world::IObject* o = object; o; o = isStart ? nullptr : o->getNextSibling()) {
        const int templateClass = world::templateClassOf(o);
        if (!isStart &&
            (templateClass == world::kClassIdPlayerControlTemplate || templateClass == world::kClassIdParachuteTemplate))
            continue;
        if (gripComponentOf(o))
            return o;
        if (world::IObject* found = gripFindIn(o->getFirstChild(), false))
            return found;
    }
    return nullptr;
}

// A grip point of the component in the soldier's object space.
math::Mat4 gripTarget(const math::Mat4& rotation, const math::Vec3& position, const math::Mat4& gripToSoldier)
{
    math::Mat4 local = rotation;
    local.setTranslation(position);
    math::Mat4 out;
    out.multiplyAffine(local, gripToSoldier);
    return out;
}

} // namespace

void Soldier::findGripObject(IObject* vehicle)
{
    IObject* found = gripFindIn(vehicle, true);
    m_gripObject = found ? world::ObjectHandlePtr(found->getHandle()) : world::ObjectHandlePtr();
}

void Soldier::setGripSuppressed(bool suppressed)
{
    if (suppressed && m_animation3P)
        m_animation3P->reset();
    m_gripSuppressed = suppressed;
}

void Soldier::placeHandsOnGrip(anim::Skeleton& skeleton)
{
    IObject* grip = m_gripSuppressed ? nullptr : m_gripObject.get();
    world::IkComponent* component = gripComponentOf(grip);
    if (!component || kGripRightBone >= skeleton.getBoneCount()) {
        if (!skeleton.getIKTargets().empty())
            skeleton.clearIKTargets();
        return;
    }
    math::Mat4 soldierInverse;
    soldierInverse.setInverseOrthonormal(getAbsoluteTransformation());
    math::Mat4 gripToSoldier;
    gripToSoldier.multiplyAffine(grip->getAbsoluteTransformation(), soldierInverse);
    if (!math::isFiniteVector(gripToSoldier.getTranslation())) {
        skeleton.clearIKTargets();
        return;
    }
    math::Vec3 poleLeft, poleRight;
    gripToSoldier.rotateVector(component->getPoleVectorLeft(), poleLeft);
    gripToSoldier.rotateVector(component->getPoleVectorRight(), poleRight);
    skeleton.setIKTarget(kGripLeftBone, kGripLeftEndBone, poleLeft,
                         gripTarget(component->getRotationLeftMatrix(), component->getPositionLeft(), gripToSoldier));
    skeleton.setIKTarget(kGripRightBone, kGripRightBone, poleRight,
                         gripTarget(component->getRotationRightMatrix(), component->getPositionRight(), gripToSoldier));
}

} // namespace game
