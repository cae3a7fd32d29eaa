/*
 * Turns live game data into a unit's stored strengths. update() runs a chain in which later steps
 * read what earlier ones stored: armament share, overall strength, clamping, then the per-type
 * arrays. The constructor sizes those arrays and runs the same chain once, so the getters have
 * values from the start. The forwarders store nothing; they look the game's unit up on each call
 * and have a fixed answer for when there is none.
 */
#include "AI/Main/UnitInformation.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/WeaponInformation.h"
#include "Scene/Object/IObject.h"

#include <algorithm>
#include <limits>

namespace ai {

namespace {

// The game keeps eight combat and two strategic strengths per unit.
constexpr int kCombatTypes = 8;
constexpr int kStrategicTypes = 2;

// Gives -1 both for a null object and for one without the AI extension, so callers can pass on
// what the game returns unchecked.
int handleOf(world::IObject* object, int side)
{
    auto* aiObject = object ? static_cast<IAIObject*>(object->getExtension(kIdAIObject, kIdAIObject)) : nullptr;
    return aiObject ? aiObject->getKnowledgeHandle(side) : -1;
}

} // namespace

// The share time starts at minus infinity so that the first request, at whatever finite time,
// computes the share.
UnitInformation::UnitInformation(ObjectInformation* owner)
    : InformationComponent(owner), m_armamentShareTime(-std::numeric_limits<double>::infinity())
{
    const double now = timeNow();
    getArmamentShareAt(now);
    m_overallStrength = 1.0f;
    int combat = kCombatTypes;
    int strategic = kStrategicTypes;
    if (auto* settings = AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings)) {
        // The setting can only lower the count: 12 becomes 8 and -1 becomes 0, which keeps the
        // cast to size_t below from wrapping.
        combat = std::clamp(settings->getConstantEight(), 0, kCombatTypes);
        strategic = std::clamp(settings->getConstantTwo(), 0, kStrategicTypes);
    }
    // The arrays must have their sizes before update(), which loops over them as they are. Its
    // share request has the same time as the one above and is answered from the store.
    m_strengthPerCombatType.assign(static_cast<std::size_t>(combat), 0.0f);
    m_strengthPerStrategicType.assign(static_cast<std::size_t>(strategic), 0.0f);
    update(now);
}

// Inline: every forwarder below reads through it.
inline IAIUnit* UnitInformation::gameUnit() const
{
    IAIObject* object = gameObject();
    return object ? object->getUnit() : nullptr;
}

float UnitInformation::getArmamentShareAt(double time)
{
    // An equal or earlier time gets the stored share, so ammunition spent since then shows only
    // once a later time is asked for.
    if (!(time > m_armamentShareTime))
        return m_armamentShare;
    m_armamentShareTime = time;
    ++m_armamentShareComputations;
    ObjectInformation* owner = getOwner();
    ArmamentInformation* armament = owner ? owner->getArmament() : nullptr;
    if (!armament)
        return 1.0f;
    WeaponInformationTable* holder = weaponInformationTable();
    // Wider than int, so that adding up many ammunition counts does not overflow.
    long long sum = 0;
    for (int handle : armament->getWeaponHandles()) {
        // Empty weapon slots and handles no longer in the table add nothing to the sum.
        if (handle == -1 || !holder)
            continue;
        auto* weapon = static_cast<WeaponInformation*>(holder->table().get(static_cast<std::uint32_t>(handle)));
        if (!weapon)
            continue;
        const int count = weapon->getAmmoCount();
        // A negative count marks unlimited ammunition, and one such weapon settles the answer for
        // the whole unit.
        if (count < 0)
            return 1.0f;
        sum += count;
    }
    IAIUnit* unit = gameUnit();
    const int reference = unit ? unit->getStrategicStrengthSum() : 0;
    // 30 rounds against a reference of 120 give 0.25. The share is not capped: 180 rounds give
    // 1.5.
    m_armamentShare = reference > 0 ? static_cast<float>(static_cast<double>(sum) / reference) : 1.0f;
    return m_armamentShare;
}

float UnitInformation::getArmamentShare()
{
    return getArmamentShareAt(timeNow());
}

bool UnitInformation::setHealthShare(float share)
{
    const float before = m_overallStrength;
    // Reads the stored armament share, so that must be brought up to date first, as update() does.
    // Curve samples of 1 and 1 give 0.25 + 0.5 + 0.25 = 1; samples of 0 and 0 leave the floor of
    // 0.25.
    m_overallStrength = 0.25f * PredefinedCurves::sampleThird(share) +
                        0.5f * PredefinedCurves::sampleThird(m_armamentShare) + 0.25f;
    return m_overallStrength != before;
}

void UnitInformation::update(double now)
{
    getArmamentShareAt(now);
    ObjectInformation* owner = getOwner();
    // Without a Physical part the overall strength keeps its previous value.
    if (PhysicalInformation* physical = owner ? owner->getPhysical() : nullptr)
        setHealthShare(physical->getHealthShare());
    // Must come before the loops, which multiply by this value; setHealthShare() itself does not
    // clamp.
    m_overallStrength = std::clamp(m_overallStrength, 0.0f, 1.0f);
    IAIUnit* unit = gameUnit();
    // Without the game's unit the strengths become 0 rather than keeping old values. A battle
    // strength of 8 at an overall strength of 0.75 is stored as 6.
    for (std::size_t i = 0; i < m_strengthPerCombatType.size(); ++i)
        m_strengthPerCombatType[i] = (unit ? unit->getBattleStrength(static_cast<int>(i)) : 0.0f) * m_overallStrength;
    for (std::size_t j = 0; j < m_strengthPerStrategicType.size(); ++j)
        m_strengthPerStrategicType[j] =
            static_cast<float>(unit ? unit->getStrategicStrength(static_cast<int>(j)) : 0) * m_overallStrength;
}

int UnitInformation::getPlayerId() const
{
    IAIUnit* unit = gameUnit();
    return unit ? unit->getDriverIndex() : -1;
}

int UnitInformation::getEquipmentType() const
{
    IAIUnit* unit = gameUnit();
    return unit ? unit->equipmentType() : 777;
}

bool UnitInformation::getUseNoPathfindingToGetToObject() const
{
    IAIUnit* unit = gameUnit();
    return unit && unit->useNoPathfindingToGetToObject();
}

bool UnitInformation::getHasExposedSoldier() const
{
    IAIUnit* unit = gameUnit();
    return unit && unit->hasExposedSoldier();
}

bool UnitInformation::getExtraUnitFlag() const
{
    IAIUnit* unit = gameUnit();
    return unit && unit->exposedSoldierFlag();
}

float UnitInformation::getCullDistanceSquared() const
{
    IAIUnit* unit = gameUnit();
    // The fallback is squared like the real value, so it stands for a distance of 1000.
    return unit ? unit->cullDistanceSquared() : 1000000.0f;
}

int UnitInformation::getSelectKey() const
{
    IAIUnit* unit = gameUnit();
    return unit ? unit->selectKey() : 23;
}

int UnitInformation::getSeatsTaken() const
{
    IAIUnit* unit = gameUnit();
    return unit ? unit->countSeatsTaken() : 0;
}

bool UnitInformation::isInactive() const
{
    IAIUnit* unit = gameUnit();
    // Also false without the game's Unit data, so false does not prove that someone is in the
    // unit.
    return unit && unit->isEmpty();
}

int UnitInformation::getLockCount() const
{
    IAIUnit* unit = gameUnit();
    return unit ? unit->getLockCount() : 0;
}

void UnitInformation::setLockCount(int count)
{
    if (IAIUnit* unit = gameUnit())
        unit->setLockCount(count);
}

double UnitInformation::getValueByType(int side) const
{
    IAIUnit* unit = gameUnit();
    // The side is checked before the call, so getSideTime() is asked only for 1 or 2.
    return unit && (side == 1 || side == 2) ? unit->getSideTime(side) : -1000.0;
}

bool UnitInformation::isOpenToSide(int side) const
{
    const ObjectInformation* owner = getOwner();
    // A record without an owner counts as team 0 and is therefore open to either side.
    const int team = owner ? owner->getSide() : 0;
    return team == 0 || team == side;
}

int UnitInformation::getLinkedUnitHandleA(int side) const
{
    IAIUnit* unit = gameUnit();
    // -1 covers both a missing unit and a unit without a driver.
    return unit ? handleOf(unit->getDriverData(), side) : -1;
}

int UnitInformation::getLinkedUnitHandleB(int side) const
{
    IAIUnit* unit = gameUnit();
    return unit ? handleOf(unit->getRootData(), side) : -1;
}

} // namespace ai
