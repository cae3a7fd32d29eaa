// The deviation, gun sway, zoom, recoil, animation, target and sound
// property commands (console object ObjectTemplate, access mask 2, category
// 16). Each acts on the active template's component of its family when that
// component is of the command's class; with none, the command is not active
// and the console answers that it knows no such command. A name shared by
// two classes (deviation.devModZoom, deviation.minDevModZoom) is registered
// once per class and reaches whichever the template holds.

#include "Game/Objects/Weapons/WeaponHandlingCommands.h"

#include "Game/Objects/Weapons/DeviationComponents.h"
#include "Game/Objects/Weapons/GunSwayComponent.h"
#include "Game/Objects/Weapons/RecoilComponents.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleBinding.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

std::string handlingActiveTemplateName()
{
    world::IObjectTemplate* t = world::getActiveTemplate(world::kClassIdObjectTemplate);
    return t ? t->getName() : std::string();
}

void handlingSetRecoilGraphFrameCount(int frames)
{
    SoldierBasedRecoilComp* c = activeWeaponComponent<SoldierBasedRecoilComp>();
    if (c && !c->setRecoilGraphFrameCount(frames))
        QV_LOG << "Error: ObjectTemplate.recoil.recoilGraphFrameCount: " << handlingActiveTemplateName() << ": "
               << frames << " frames refused, at least 1; the count stays " << c->getRecoilGraphFrameCount();
}

void addDeviationCommands(const io::ConsoleCommandBuilder& b)
{
    using D = DeviationComp;
    using Simple = SimpleDeviationComp;
    using Target = TargetDeviationComp;
    using Soldier = SoldierDeviationComp;
    auto any = b.on(&activeWeaponComponent<D>);
    any.method("deviation.setFireDev", &D::setFireDev);
    any.field("deviation.minDev", &D::m_minDev);
    any.field("deviation.subProjectileDev", &D::m_subProjectileDev);
    auto simple = b.on(&activeWeaponComponent<Simple>);
    simple.field("deviation.devModZoom", &Simple::m_devModZoom);
    simple.field("deviation.minDevModZoom", &Simple::m_minDevModZoom);
    b.on(&activeWeaponComponent<Target>).field("deviation.radius", &Target::m_radius);
    auto soldier = b.on(&activeWeaponComponent<Soldier>);
    soldier.method("deviation.setTurnDev", &Soldier::setTurnDev);
    soldier.method("deviation.setSpeedDev", &Soldier::setSpeedDev);
    soldier.method("deviation.setMiscDev", &Soldier::setMiscDev);
    soldier.field("deviation.devModStand", &Soldier::m_devModStand);
    soldier.field("deviation.devModCrouch", &Soldier::m_devModCrouch);
    soldier.field("deviation.devModLie", &Soldier::m_devModLie);
    soldier.field("deviation.devModZoom", &Soldier::m_devModZoom);
    soldier.field("deviation.minDevModZoom", &Soldier::m_minDevModZoom);
}

void addGunSwayCommands(const io::ConsoleCommandBuilder& b)
{
    using S = DefaultGunSwayComp;
    auto sway = b.on(&activeWeaponComponent<S>);
    sway.field("sway.gunSwayUseZoom", &S::m_gunSwayUseZoom);
    sway.field("sway.gunSwayZoomModifier", &S::m_gunSwayZoomModifier);
    sway.field("sway.gunSwayPitchSteps", &S::m_gunSwayPitchSteps);
    sway.field("sway.gunSwayPitchFactor", &S::m_gunSwayPitchFactor);
    sway.field("sway.gunSwayPitchMax", &S::m_gunSwayPitchMax);
    sway.field("sway.gunSwayPitchUpdateRate", &S::m_gunSwayPitchUpdateRate);
    sway.field("sway.gunSwayPitchDirModifier", &S::m_gunSwayPitchDirModifier);
    sway.field("sway.gunSwayPitchDirThreshold", &S::m_gunSwayPitchDirThreshold);
    sway.field("sway.gunSwayPitchRandomMin", &S::m_gunSwayPitchRandomMin);
    sway.field("sway.gunSwayPitchRandomMax", &S::m_gunSwayPitchRandomMax);
    sway.field("sway.gunSwayLrDirModifier", &S::m_gunSwayLrDirModifier);
    sway.field("sway.gunSwayLrDirThreshold", &S::m_gunSwayLrDirThreshold);
    sway.field("sway.gunSwayLrSteps", &S::m_gunSwayLrSteps);
    sway.field("sway.gunSwayLrFactor", &S::m_gunSwayLrFactor);
    sway.field("sway.gunSwayLrMax", &S::m_gunSwayLrMax);
    sway.field("sway.gunSwayLrUpdateRate", &S::m_gunSwayLrUpdateRate);
    sway.field("sway.gunSwayLrRandomMin", &S::m_gunSwayLrRandomMin);
    sway.field("sway.gunSwayLrRandomMax", &S::m_gunSwayLrRandomMax);
    sway.field("sway.gunSwayPitchSmoothFactor", &S::m_gunSwayPitchSmoothFactor);
    sway.field("sway.gunSwayPitchSmoothMax", &S::m_gunSwayPitchSmoothMax);
    sway.field("sway.gunSwayPitchSmoothThreshold", &S::m_gunSwayPitchSmoothThreshold);
    sway.field("sway.gunSwayLrSmoothFactor", &S::m_gunSwayLrSmoothFactor);
    sway.field("sway.gunSwayLrSmoothMax", &S::m_gunSwayLrSmoothMax);
    sway.field("sway.gunSwayLrSmoothThreshold", &S::m_gunSwayLrSmoothThreshold);
    sway.field("sway.stabilityRecoverTime", &S::m_stabilityRecoverTime);
    sway.field("sway.stabilityDuration", &S::m_stabilityDuration);
    sway.field("sway.stabilityTime", &S::m_stabilityTime);
    sway.field("sway.stabilityDurationRecoverTime", &S::m_stabilityDurationRecoverTime);
}

void addRecoilCommands(const io::ConsoleCommandBuilder& b)
{
    using S = SoldierBasedRecoilComp;
    using W = WeaponBasedRecoilComp;
    auto soldier = b.on(&activeWeaponComponent<S>);
    soldier.field("recoil.hasRecoilForce", &S::m_hasRecoilForce);
    soldier.field("recoil.goBackOnRecoil", &S::m_goBackOnRecoil);
    soldier.field("recoil.recoilForceUp", &S::m_recoilForceUp);
    soldier.field("recoil.recoilForceLeftRight", &S::m_recoilForceLeftRight);
    soldier.field("recoil.zoomModifier", &S::m_zoomModifier);
    soldier.property("recoil.recoilGraphFrameCount", &S::getRecoilGraphFrameCount, &handlingSetRecoilGraphFrameCount);
    soldier.property("recoil.recoilGraphExponent", &S::getRecoilGraphExponent, &S::setRecoilGraphExponent)
        .range(0.0, S::kMaxGraphExponent);
    soldier.field("recoil.recoilGraphTotalMovement", &S::m_recoilGraphTotalMovement);
    auto weapon = b.on(&activeWeaponComponent<W>);
    weapon.field("recoil.recoilSize", &W::m_recoilSize);
    weapon.property("recoil.recoilSpeed", &W::getRecoilSpeed, &W::setRecoilSpeed);
    weapon.property("recoil.recoilSpeedGB", &W::getRecoilSpeedGB, &W::setRecoilSpeedGB);
    weapon.field("recoil.recoilForce", &W::m_recoilForce);
    weapon.field("recoil.cameraRecoilSpeed", &W::m_cameraRecoilSpeed);
    weapon.field("recoil.cameraRecoilSize", &W::m_cameraRecoilSize);
}

} // namespace

void addWeaponHandlingCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, 16);
    addDeviationCommands(b);
    addGunSwayCommands(b);
    addRecoilCommands(b);
}

} // namespace game
