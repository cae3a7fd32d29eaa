/*
 * Implements what direct and perceived records share: ownership of the component parts, questions
 * passed on to the game object, and ground clearance read from the aerial height map. The
 * game-object queries answer a neutral value when there is no game object, so callers need no test
 * of their own. Vehicle occupants are walked with a cursor, through which a vehicle's refresh
 * reaches the records of those it carries. Derived records drive the refresh: they call
 * updateComponents and updateHealth, which end in updateParts and passHealthShare here.
 */
#include "AI/Main/ObjectInformation.h"

#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/PhysicalInformation.h"
#include "AI/Main/UnitInformation.h"

#include <cmath>

namespace ai {

ObjectInformation::ObjectInformation(IAIObject* gameObject, std::uint32_t types, float basicTemp,
                                     float allowedTimeDiff)
    : m_types(types), m_allowedTimeDiff(allowedTimeDiff), m_basicTemp(basicTemp), m_temperature(basicTemp),
      m_gameObject(gameObject)
{
}

ObjectInformation::~ObjectInformation()
{
    // Parts that were never attached are null, and deleting null does nothing.
    delete m_physical;
    delete m_mobile;
    delete m_armament;
    delete m_unit;
    delete m_controlInfo;
}

float ObjectInformation::getCollisionRadius() const
{
    return m_physical ? m_physical->getCollisionRadius() : 0.0f;
}

float ObjectInformation::getHeightAboveGround() const
{
    // The game offers no terrain queries to the library: both kinds read
    // the level's aerial height map.
    const AerialHeightMap* map = aerialHeightMap();
    return map ? map->getHeightAboveGround(getPosition()) : 0.0f;
}

float ObjectInformation::getLowestClearance(const math::Vec3& vector) const
{
    const AerialHeightMap* map = aerialHeightMap();
    if (!map)
        return 0.0f;
    float lowest = 0.0f;
    lowestClearances(*map, getPosition(), &vector, 1, &lowest);
    return lowest;
}

// For a vector of length 10, tenth is 1 and the distance runs 1, 2, ... 9, giving nine samples at
// 0.2 to 1.0 of the vector. A vector of length zero gives none, so its result is the clearance at
// the start. The lowest array needs no initial values, since the first block read fills it.
void ObjectInformation::lowestClearances(const AerialHeightMap& map, const math::Vec3& start,
                                         const math::Vec3* vectors, int count, float* lowest)
{
    if (count <= 0)
        return;
    // Every walk's first sample is the start: it leads the first block,
    // and its clearance is where each walk's lowest begins. The further
    // samples of all the walks follow, with the walk each belongs to, a
    // block at a time, their ground read for the block in one lookup.
    constexpr int kBlock = 32;
    float xs[kBlock];
    float ys[kBlock];
    float zs[kBlock];
    float grounds[kBlock];
    int walkOf[kBlock];
    xs[0] = start.x;
    ys[0] = start.y;
    zs[0] = start.z;
    int n = 1;
    bool startRead = false;
    // Reads the ground for the n samples gathered so far, folds them into lowest and empties the
    // block. The first call also handles the start in entry 0, which belongs to no walk: its
    // walkOf is never set, so k must begin at 1 there.
    const auto take = [&] {
        map.getHeights(xs, zs, n, grounds);
        int k = 0;
        if (!startRead) {
            const float atStart = ys[0] - grounds[0];
            for (int w = 0; w < count; ++w)
                lowest[w] = atStart;
            startRead = true;
            k = 1;
        }
        // A walk's samples lie together: its lowest is carried in a local
        // over them.
        while (k < n) {
            const int w = walkOf[k];
            // A walk can be split over two blocks, so its lowest is picked up from where the
            // previous block left it.
            float walkLowest = lowest[w];
            for (; k < n && walkOf[k] == w; ++k) {
                const float sample = ys[k] - grounds[k];
                walkLowest = sample < walkLowest ? sample : walkLowest;
            }
            lowest[w] = walkLowest;
        }
        n = 0;
    };
    for (int w = 0; w < count; ++w) {
        // The samples at 0.2, 0.3, ... of the vector: the point steps a
        // tenth of it at a time while the distance walked (a tenth of the
        // length at a time) stays below the length.
        const math::Vec3& vector = vectors[w];
        const float length = std::sqrt(vector.lengthSquared());
        const float tenth = 0.1f * length;
        const math::Vec3 step = vector * 0.1f;
        // The point begins one step ahead and moves again before it is stored, which is why 0.1 of
        // the vector is not sampled.
        math::Vec3 point = start + step;
        for (float distance = tenth; distance < length; distance += tenth) {
            point += step;
            xs[n] = point.x;
            ys[n] = point.y;
            zs[n] = point.z;
            walkOf[n] = w;
            if (++n == kBlock)
                take();
        }
    }
    // Reads the last, partly filled block. When no vector gave a sample, n is still 1 and this
    // call is what writes the start's clearance to every result.
    if (n > 0 || !startRead)
        take();
}

int ObjectInformation::getSoldierPose() const
{
    return m_gameObject ? m_gameObject->getSoldierPose() : 0;
}

int ObjectInformation::getPlayerId() const
{
    return m_gameObject ? m_gameObject->getOccupantIndex() : -1;
}

IAIPlayer* ObjectInformation::getPlayer() const
{
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    const int id = getPlayerId();
    // The id is -1 for an object without a player and must not reach the factory.
    return factory && id >= 0 ? factory->getAIPlayer(id) : nullptr;
}

bool ObjectInformation::isVehicle() const
{
    // Only a primary object keeps parts.
    return m_gameObject && m_gameObject->hasChildren();
}

int ObjectInformation::getVehicleHandle(int side) const
{
    if (!m_gameObject)
        return -1;
    if (isVehicle())
        return m_gameObject->getKnowledgeHandle(side);
    // An object can be its own primary object, so that case is excluded. The carrier must also
    // have children here, a condition getOwnerVehicleHandle does not set.
    IAIObject* carrier = m_gameObject->getPrimaryObject();
    if (carrier && carrier != m_gameObject && carrier->hasChildren())
        return carrier->getKnowledgeHandle(side);
    return -1;
}

int ObjectInformation::beginOccupants() const
{
    // The -1 makes forEachOccupant stop before its first step, and the two calls below refuse it
    // as well.
    return isVehicle() ? 0 : -1;
}

int ObjectInformation::firstOccupantHandle(int& cursor, int side) const
{
    if (cursor == -1 || !m_gameObject)
        return -1;
    IAIObject* occupant = m_gameObject->firstChild2(cursor);
    // A -1 answer alone does not end the walk: forEachOccupant goes by the cursor and merely skips
    // a handle that resolves to no record.
    return occupant ? occupant->getKnowledgeHandle(side) : -1;
}

int ObjectInformation::nextOccupantHandle(int& cursor, int side) const
{
    if (cursor == -1 || !m_gameObject)
        return -1;
    IAIObject* occupant = m_gameObject->nextChild2(cursor);
    return occupant ? occupant->getKnowledgeHandle(side) : -1;
}

int ObjectInformation::getOwnerVehicleHandle(int side) const
{
    IAIObject* carrier = m_gameObject ? m_gameObject->getPrimaryObject() : nullptr;
    return carrier && carrier != m_gameObject ? carrier->getKnowledgeHandle(side) : -1;
}

std::string ObjectInformation::getTemplateName() const
{
    return m_gameObject ? m_gameObject->getTemplateName() : std::string();
}

bool ObjectInformation::getCarrierStateFlag() const
{
    return m_gameObject && m_gameObject->getControllerFlag();
}

bool ObjectInformation::isTopOfHierarchy() const
{
    // Without a game object there is no parent to ask about, so the record counts as top.
    return !m_gameObject || m_gameObject->isFreeStanding();
}

int ObjectInformation::getOwnHandle() const
{
    ObjectHandleTableHolder* holder = objectInformationTable();
    if (!m_gameObject || !holder)
        return -1;
    // The table entry is compared with this record because the object's handle for a side may name
    // another record. If both sides name this one, the handle of side 1 is returned.
    for (int side : {1, 2}) {
        const int handle = m_gameObject->getKnowledgeHandle(side);
        if (holder->table().get(static_cast<std::uint32_t>(handle)) == this)
            return handle;
    }
    return -1;
}

void ObjectInformation::setClaim(int playerId)
{
    m_claimed = true;
    m_claimingPlayer = playerId;
}

void ObjectInformation::clearClaim()
{
    m_claimed = false;
    // isClaimedBy compares the number alone, so it has to be reset along with the flag or the
    // former player would still match.
    m_claimingPlayer = -1;
}

namespace {

// The cast guards against a component whose class does not fit the kind it reports. On false the
// slot is unchanged and the caller still owns the component.
template <class T>
bool place(T*& slot, InformationComponent* component)
{
    T* typed = dynamic_cast<T*>(component);
    if (!typed || slot)
        return false;
    slot = typed;
    return true;
}

} // namespace

bool ObjectInformation::attachComponent(InformationComponent* component)
{
    if (!component)
        return false;
    switch (component->getKind()) {
    case ICKPhysical: return place(m_physical, component);
    case ICKMobile: return place(m_mobile, component);
    case ICKUnit: return place(m_unit, component);
    case ICKArmament: return place(m_armament, component);
    case ICKControlInfo: return place(m_controlInfo, component);
    }
    return false;
}

void ObjectInformation::updateParts(double now)
{
    // 1.
    if (m_armament) {
        // Both conditions are asked before Physical and Unit are refreshed further down. A
        // perceived record runs updateHealth first, so with both parts present the wreck test
        // follows a Physical refresh.
        const bool inactive = m_unit && m_unit->isInactive();
        const bool disabled = m_physical && m_physical->isWreck();
        if (!inactive && !disabled)
            m_armament->update(now);
    }
    // 2.
    if (m_controlInfo)
        m_controlInfo->update(now);
    if (m_mobile)
        m_mobile->update(now);
    if (m_physical)
        m_physical->update(now);
    if (m_unit)
        m_unit->update(now);
}

// Both parts must exist, which updateHealth checks before calling. Physical is refreshed first so
// that the Unit receives the share from this refresh.
void ObjectInformation::passHealthShare(double now)
{
    m_physical->update(now);
    m_unit->setHealthShare(m_physical->getHealthShare());
}

void ObjectInformation::updateOccupants(double now)
{
    // The action is the occupant's own virtual update, so each occupant applies its own rules on
    // whether a refresh is due.
    forEachOccupant(getSide(), [now](ObjectInformation& occupant) { occupant.update(now); });
}

} // namespace ai
