#pragma once
// The identifiers of the weapon template components: the family key under
// which a firearm or projectile template files each component, the abstract
// base class id every member of a firearm family answers, and the class id
// of each concrete component. The projectile families have no abstract
// bases.

namespace game {

// Interface answered by every weapon template component (besides 50379).
constexpr int kIdWeaponTemplateComponent = 50351;

// Family keys.
constexpr int kFamilyIdFireComp = 50417;
constexpr int kFamilyIdAmmoComp = 50420;
constexpr int kFamilyIdRecoilComp = 50424;
constexpr int kFamilyIdDeviationComp = 50428;
constexpr int kFamilyIdSoundComp = 50432;
constexpr int kFamilyIdAnimationComp = 50436;
constexpr int kFamilyIdZoomComp = 50440;
constexpr int kFamilyIdTargetComp = 50444;
constexpr int kFamilyIdGunSwayComp = 50535;

// Abstract family bases (never created by name). The sound family has none;
// the gun sway family's only member answers its own id alone.
constexpr int kClassIdFireComp = 38100;
constexpr int kClassIdAmmoComp = 38101;
constexpr int kClassIdDeviationComp = 38102;
constexpr int kClassIdRecoilComp = 38103;
constexpr int kClassIdZoomComp = 38104;
constexpr int kClassIdAnimationComp = 38105;
constexpr int kClassIdTargetComp = 38106;
constexpr int kClassIdGunSwayComp = 38133;

// Fire.
constexpr int kClassIdSingleFireComp = 38107;
constexpr int kClassIdMultiFireComp = 38108;
constexpr int kClassIdLPFireComp = 38109;
constexpr int kClassIdThrownFireComp = 38110;
constexpr int kClassIdExplosivesFireComp = 38111;
constexpr int kClassIdSpawnObjectFireComp = 38127;
constexpr int kClassIdThrownSpawnPointComp = 38131;
// Ammo.
constexpr int kClassIdDefaultAmmoComp = 38112;
constexpr int kClassIdReplenishingAmmoComp = 38125;
constexpr int kClassIdCamouflageAmmoComp = 38129;
constexpr int kClassIdActiveDefenseAmmoComp = 38130;
constexpr int kClassIdPulseMeterAmmoComp = 38132;
// Deviation.
constexpr int kClassIdSoldierDeviationComp = 38113;
constexpr int kClassIdSimpleDeviationComp = 38114;
constexpr int kClassIdTargetDeviationComp = 38126;
// Recoil.
constexpr int kClassIdSoldierBasedRecoilComp = 38115;
constexpr int kClassIdWeaponBasedRecoilComp = 38116;
// Zoom.
constexpr int kClassIdDefaultZoomComp = 38117;
constexpr int kClassIdToggleCameraComp = 38118;
// Sound.
constexpr int kClassIdDefaultSoundComp = 38119;
constexpr int kClassIdCountdownSoundComp = 38135;
// Animation.
constexpr int kClassIdDefaultAnimationComp = 38120;
constexpr int kClassIdThrownAnimationComp = 38121;
// Target.
constexpr int kClassIdMultiFireArmTargetComp = 38122;
constexpr int kClassIdLPTargetComp = 38123;
constexpr int kClassIdSimpleTargetComp = 38124;
constexpr int kClassIdParentTargetComp = 38128;
// Gun sway.
constexpr int kClassIdDefaultGunSwayComp = 38134;

// Interface answered by every projectile template component (in place of
// 50351).
constexpr int kIdProjectileTemplateComponent = 50503;

// Projectile family keys.
constexpr int kFamilyIdCollisionComp = 50507;
constexpr int kFamilyIdDetonationComp = 50511;
constexpr int kFamilyIdProjSoundComp = 50515;
constexpr int kFamilyIdSeekComp = 50519;
constexpr int kFamilyIdFollowComp = 50523;
constexpr int kFamilyIdRicochetComp = 50527;
constexpr int kFamilyIdPenetrateComp = 50531;

// Collision.
constexpr int kClassIdDefaultCollisionComp = 38202;
constexpr int kClassIdReplenishCollisionComp = 38212;
constexpr int kClassIdResurrectCollisionComp = 38213;
constexpr int kClassIdStickyCollisionComp = 38214;
// Detonation.
constexpr int kClassIdDefaultDetonationComp = 38203;
constexpr int kClassIdReplenishDetonationComp = 38215;
// Sound, ricochet, penetration.
constexpr int kClassIdDefaultProjSoundComp = 38204;
constexpr int kClassIdDefaultRicochetComp = 38205;
constexpr int kClassIdDefaultPenetrateComp = 38206;
// Seek.
constexpr int kClassIdSeekClosestTargetComp = 38208;
constexpr int kClassIdFixedTargetComp = 38209;
// Follow.
constexpr int kClassIdDefaultFollowComp = 38210;
constexpr int kClassIdPreDestinedFollowComp = 38211;

} // namespace game
