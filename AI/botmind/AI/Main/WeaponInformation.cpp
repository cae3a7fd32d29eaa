/*
 * Answers weapon queries in two ways: the base class passes each one to the game's weapon object,
 * and the cached variant serves ammunition, flags, value and rating from its own copy. The cached
 * object copies once when it is made, and afterwards only when update() is called and the copy is
 * old enough. Its certainty is worked out from the copy's age, so the copy and its time stamp have
 * to change together. Template values and live state bypass the copy in both variants.
 */
#include "AI/Main/WeaponInformation.h"

#include "AI/Interface/IAIWeaponInformation.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/PredefinedCurves.h"

namespace ai {

namespace {

// Gives 0.0 while the interface table has no timer. A copy made then is stamped 0.0, so the first
// update() after a timer reports more than 1 s takes a new one.
double timeNow()
{
    auto* timer = AIInterfaceTable::timer();
    return timer ? timer->getGameTime() : 0.0;
}

} // namespace

// --- the copied state: the direct variant asks the game -----------------------------

int WeaponInformation::getClipAmmo(int index) const { return m_gameWeapon->firearmQuery41(index); }
int WeaponInformation::getAmmoCount() const { return m_gameWeapon->firearmQuery35(); }
int WeaponInformation::getClipAmmoTotal() const { return m_gameWeapon->getTotalAmmo(); }
// A game answer of -1 for unlimited ammunition passes through here, while the cached variant
// answers 0 in that case because it copied no clips.
int WeaponInformation::getClipCount() const { return m_gameWeapon->getMagazineValue(); }
bool WeaponInformation::getWeaponFlagA() const { return m_gameWeapon->firearmQuery11(); }
bool WeaponInformation::getWeaponFlagB() const { return m_gameWeapon->firearmQuery36(); }
double WeaponInformation::getWeaponRating() const { return m_gameWeapon->getLastAimTime(); }
float WeaponInformation::getWeaponValueA() const { return m_gameWeapon->firearmQuery9(); }
bool WeaponInformation::getWeaponValueB() const { return m_gameWeapon->firearmQuery12(); }

// Not virtual itself, but it calls the virtual getCertaintyAt: a direct record gives 1 at any
// time, a cached one gives a value that falls with the age of its copy.
float WeaponInformation::getCertainty() const
{
    return getCertaintyAt(timeNow());
}

// --- template values ----------------------------------------------------------------

bool WeaponInformation::isIndirect() const { return m_gameWeapon->isIndirect(); }
int WeaponInformation::getMagazineSize() const { return m_gameWeapon->getWeaponValueC(); }
float WeaponInformation::getProjectileDrag() const { return m_gameWeapon->getProjectileDrag(); }
float WeaponInformation::getMinRange() const { return m_gameWeapon->getMinRange(); }
float WeaponInformation::getMaxRange() const { return m_gameWeapon->getMaxRange(); }
float WeaponInformation::getExplosionRadius() const { return m_gameWeapon->getExplosionRadius(); }
float WeaponInformation::getProjectileVelocity() const { return m_gameWeapon->getProjectileVelocity(); }
float WeaponInformation::getProjectileGravityModifier() const { return m_gameWeapon->getProjectileGravityModifier(); }
float WeaponInformation::getStrength(int targetType) const { return m_gameWeapon->getStrength(targetType); }
float WeaponInformation::getAllowedDeviation() const { return m_gameWeapon->getAllowedDeviation(); }
bool WeaponInformation::firesThroughTransparent() const { return m_gameWeapon->firesThroughTransparent(); }
int WeaponInformation::getActivateInput() const { return m_gameWeapon->getActivateInput(); }
int WeaponInformation::getFireInput() const { return m_gameWeapon->getFireInput(); }
int WeaponInformation::getZoomInput() const { return m_gameWeapon->getZoomInput(); }
int WeaponInformation::getWeaponType() const { return m_gameWeapon->getWeaponType(); }
int WeaponInformation::getWeaponKind() const { return m_gameWeapon->getWeaponKind(); }
int WeaponInformation::getTemplateIntA() const { return m_gameWeapon->getFireRate(); }
int WeaponInformation::getPreferredPose() const { return m_gameWeapon->getFiringPose(); }
int WeaponInformation::getTemplateIntC() const { return m_gameWeapon->getFireComponentInput(); }
float WeaponInformation::getTemplateFloatA() const { return m_gameWeapon->getOptimalRangePercentage(); }
bool WeaponInformation::isEmpWeapon() const { return m_gameWeapon->isEmpWeapon(); }
bool WeaponInformation::getTemplateFlagB() const { return m_gameWeapon->explodesOnImpact(); }
bool WeaponInformation::isAutoAiming() const { return m_gameWeapon->getSpareFlag(); }
bool WeaponInformation::isUsableItem() const { return m_gameWeapon->getShouldRearm(); }
int WeaponInformation::getAmmoCapacity() const { return m_gameWeapon->getWeaponValueB(); }

// --- the weapon's live state --------------------------------------------------------

math::Mat4 WeaponInformation::getAimTransform() const { return m_gameWeapon->getAimTransform(); }
math::Mat4 WeaponInformation::getFireData() const { return m_gameWeapon->getFireData(); }
// Reduces the game's answer to exactly 1 or 0, so callers can't tell different non-zero states
// apart.
int WeaponInformation::getWeaponStatus() const { return m_gameWeapon->getWeaponStatus() ? 1 : 0; }
bool WeaponInformation::isWeaponModeTwo() const { return m_gameWeapon->isWeaponModeTwo(); }
bool WeaponInformation::isReadyToFire() const { return m_gameWeapon->isReady(); }
bool WeaponInformation::isThrown() const { return m_gameWeapon->isThrown(); }
int WeaponInformation::getReplenishingAmmoValue() const { return m_gameWeapon->getReplenishingAmmoValue(); }
int WeaponInformation::getWeaponValueC() const { return m_gameWeapon->firearmQuery96(); }
float WeaponInformation::getWeaponValueD() const { return m_gameWeapon->firearmQuery49(); }
bool WeaponInformation::isFireInhibited() const { return m_gameWeapon->firearmQuery82(); }
int WeaponInformation::getDetonatorState() const { return m_gameWeapon->firearmQuery94(); }
bool WeaponInformation::isZoomed() const { return m_gameWeapon->isReady(); }
float WeaponInformation::getHeat() const { return m_gameWeapon->firearmQuery9(); }
int WeaponInformation::getMagazineCount() const { return m_gameWeapon->getMagazineValue(); }
// Same game query as getClipAmmo, but not virtual: on a cached record this gives the live count,
// while getClipAmmo gives the copied one. The same holds for getTotalAmmo beside getClipAmmoTotal.
int WeaponInformation::getMagazineAmmo(int index) const { return m_gameWeapon->firearmQuery41(index); }
int WeaponInformation::getTotalAmmo() const { return m_gameWeapon->getTotalAmmo(); }
IAIObject* WeaponInformation::getLockedObject() const { return m_gameWeapon->getTargetAIObject(); }
bool WeaponInformation::isSelectable() const { return m_gameWeapon->firearmQuery92(); }

// Can be const because only the game's weapon is handed values; the record's own pointer and any
// cached copy stay as they are.
float WeaponInformation::prepareShot(float precision, double since, float spread) const
{
    return m_gameWeapon->applyAimDeviation(precision, since, spread);
}

// --- the cached variant -------------------------------------------------------------

CachedWeaponInformation::CachedWeaponInformation(IAIWeaponInformation* gameWeapon) : WeaponInformation(gameWeapon)
{
    // Filling the copy here means the getters never answer with the members' default zeros, even
    // if update() is never called.
    copy(timeNow());
}

bool CachedWeaponInformation::update()
{
    const double now = timeNow();
    // The limit is strict: with a copy from 10.0, a call at 11.0 keeps it and a call at 11.1
    // replaces it. If the game time jumps backwards, the old copy stays until the time passes its
    // stamp by a second.
    if (!(now > m_copyTime + 1.0))
        return true;
    copy(now);
    return true;
}

void CachedWeaponInformation::copy(double now)
{
    // The reference alone would not avoid the overrides, since the getters are virtual. The
    // qualified WeaponInformation:: calls below do that; without them each member would be
    // assigned its own old value.
    const WeaponInformation& game = static_cast<const WeaponInformation&>(*this);
    m_ammoCount = game.WeaponInformation::getAmmoCount();
    m_clipAmmoTotal = game.WeaponInformation::getClipAmmoTotal();
    m_flagA = game.WeaponInformation::getWeaponFlagA();
    m_flagB = game.WeaponInformation::getWeaponFlagB();
    m_valueA = game.WeaponInformation::getWeaponValueA();
    m_rating = game.WeaponInformation::getWeaponRating();
    m_copyTime = now;
    // Emptied first because the clips are appended; otherwise each refresh would lengthen the list
    // and getClipCount would grow with it.
    m_clipAmmo.clear();
    // A count of -1 or 0 skips the loop and leaves the list empty, so every clip index then reads
    // as 0.
    const int clips = game.WeaponInformation::getClipCount();
    for (int i = 0; i < clips; ++i)
        m_clipAmmo.push_back(game.WeaponInformation::getClipAmmo(i));
}

int CachedWeaponInformation::getClipAmmo(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_clipAmmo.size())
        return 0;
    return m_clipAmmo[static_cast<std::size_t>(index)];
}

float CachedWeaponInformation::getCertaintyAt(double time) const
{
    // The factor 0.2 maps 5 seconds onto the curve's range of 0 to 1: an age of 2.5 s samples at
    // 0.5. The subtraction is done in double before narrowing, so a long game time doesn't cost
    // the age its precision.
    return 1.0f - PredefinedCurves::sampleThird(static_cast<float>((time - m_copyTime) * 0.2));
}

} // namespace ai
