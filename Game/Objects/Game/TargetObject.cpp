/*
 * Runs a target through its life: taking an id, entering and leaving the target list, and
 * switching on and off. Initialization and a restore from the cache both schedule the start event,
 * and handleEvent then assigns the id and weighs the wreck and empty-vehicle rules. Its verdict
 * goes through switchActive, which keeps m_active, the list entry and the activation step in line
 * with each other. update ends the target when its time to live has run out. The register may be
 * absent, and its pointer is tested before each use.
 */
#include "Game/Objects/Game/TargetObject.h"
#include "Game/Objects/Game/SupplyTargets.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Game/TargetRegister.h"

#include "Core/SimulationClock.h"
#include "Game/Common/Networkable.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cstdint>

namespace game {

namespace {

constexpr int kTargetLastUniqueId = 10000;
constexpr int kTargetObjectNetworkableClass = 39018;
constexpr float kTargetLookAgainDelay = 2.0f;

// The player-controllable part of the tree with the lowest object id; null
// for none.
world::IPlayerControlObject* targetLowestControlPart(world::IObject* object, std::uint32_t& bestId)
{
    // bestId is shared by the whole recursion, so a part is returned only if its id is below all
    // those seen before. For a root with id 40 and children 12 and 25, the root sets 40, the first
    // child sets 12 and the second returns null. The caller starts with the largest value.
    world::IPlayerControlObject* best = nullptr;
    if (auto* control =
            static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))) {
        if (object->getObjectId() < bestId) {
            bestId = object->getObjectId();
            best = control;
        }
    }
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        if (world::IPlayerControlObject* found = targetLowestControlPart(child, bestId))
            best = found;
    return best;
}

} // namespace

TargetObject::TargetObject(TargetObjectTemplate* t) : Bundle(t), m_targetTemplate(t) {}

TargetObject::~TargetObject() = default;

void* TargetObject::queryInterface(int interfaceId)
{
    if (interfaceId == kIdTargetObject)
        return static_cast<ITargetObject*>(this);
    return Bundle::queryInterface(interfaceId);
}

bool TargetObject::isServerSide() const
{
    ITargetRegister* registry = getTargetRegister();
    // Without a register the object counts as not being on the server.
    return registry && registry->isServer();
}

int TargetObject::getTargetKind()
{
    return getTargetType();
}

int TargetObject::getTargetType()
{
    return m_targetTemplate->getTargetType();
}

bool TargetObject::getIsActive()
{
    world::IObject* root = world::getRoot(this);
    // The root's disabled flag only masks the answer; m_active keeps its value, so the target
    // counts as active again once the flag is cleared.
    return m_active && !(root && (root->getFlags() & world::OFIsDisabled));
}

void TargetObject::initialize()
{
    Bundle::initialize();
    // The first look is left to a timed event with zero delay; handleEvent does the work when the
    // event arrives.
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, kEventStart, 0.0f);
}

void TargetObject::onInitialize()
{
    world::IObjectTemplate* t = getTemplate();
    if (t && !t->getNetworkableInfo().empty())
        world::ObjectUtils::createNetworkable(this, kTargetObjectNetworkableClass);
}

void TargetObject::destroy(bool calledDirectly)
{
    // The target leaves the list before the base destroys it, so that the register does not keep a
    // pointer to a dead object.
    leaveTargetList();
    Bundle::destroy(calledDirectly);
}

void TargetObject::leaveTargetList()
{
    if (!m_registered)
        return;
    // The flag is cleared before the register is called, so a repeated call, such as destroy after
    // disableCachedObject, returns at once.
    m_registered = false;
    if (ITargetRegister* registry = getTargetRegister())
        registry->removeTarget(this);
}

void TargetObject::disableCachedObject()
{
    leaveTargetList();
    Bundle::disableCachedObject();
}

void TargetObject::restoreFromObjectCache()
{
    leaveTargetList();
    // An id of -1 makes assignTargetId choose afresh. Clearing m_stayOff lets an earlier forced
    // switch-off end with the old life.
    m_targetId = -1;
    m_active = false;
    m_stayOff = false;
    m_activationStep = 0;
    m_emptySince = 0;
    m_lastOccupant = -1;
    Bundle::restoreFromObjectCache();
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, kEventStart, 0.0f);
}

bool TargetObject::assignTargetId()
{
    // An id is kept once assigned, so repeated calls are harmless. As long as it is -1,
    // switchActive tries again.
    if (m_targetId != -1)
        return true;
    ITargetRegister* registry = getTargetRegister();
    if (NetworkableBase* own = networkableOf(this)) {
        m_targetId = own->id;
    } else {
        world::IObject* root = world::getRoot(this);
        if (NetworkableBase* rootNetworkable = root ? networkableOf(root) : nullptr)
            m_targetId = rootNetworkable->id;
        // Several targets on one vehicle share the root's id, so the next id not in the list is
        // taken: with root id 120 and targets 120 and 121 listed, this one gets 122. A target
        // already in the list skips the search.
        if (registry && !m_registered && m_targetId >= 0 && m_targetId < kTargetLastUniqueId)
            while (m_targetId < kTargetLastUniqueId && registry->findTarget(m_targetId))
                ++m_targetId;
    }
    // Reached when neither this object nor its root has a networkable. Without a register the id
    // stays -1 and the result is false.
    if (m_targetId == -1 && registry)
        m_targetId = registry->takeFallbackTargetId();
    return m_targetId != -1;
}

bool TargetObject::switchActive(bool active, bool stayOff)
{
    // The id is settled before the target is added to the register, which looks targets up by id.
    if (m_targetId == -1)
        assignTargetId();
    m_stayOff = stayOff;
    ITargetRegister* registry = getTargetRegister();
    if (active) {
        if (!m_registered) {
            m_registered = true;
            if (registry)
                registry->addTarget(this);
        }
        // The step is stamped on every switch to active, even if the target was active already, so
        // such a call restarts the time to live. Updates are requested only when there is a time
        // to live to watch.
        if (isServerSide()) {
            m_activationStep = core::getTick();
            if (m_targetTemplate->getTimeToLive() != -1.0f)
                updateFlags(world::OFHasUpdate, 0);
        }
    } else {
        if (m_registered) {
            m_registered = false;
            if (registry)
                registry->removeTarget(this);
        }
        if (m_targetTemplate->getDisableWhenEmptyVehicle() || m_targetTemplate->getDisableWhenWreck())
            updateFlags(0, world::OFHasUpdate);
    }
    m_active = active;
    // Either change ends the current empty period, so a later one is counted from its own start.
    m_emptySince = 0;
    return m_active;
}

void TargetObject::update(float dt, int flags)
{
    Bundle::update(dt, flags);
    const float ttl = m_targetTemplate->getTimeToLive();
    // -1 means no expiry, and the negated comparison treats zero and other negative times the same
    // way.
    if (ttl == -1.0f || !(ttl > 0.0f) || !m_active)
        return;
    // Two seconds give 61 steps, so a target activated at tick 1000 has its expiry at 1061 and
    // goes off at the first update from tick 1062. It is switched off to stay off, or an occupied
    // vehicle would bring it back.
    const unsigned expiry = m_activationStep + static_cast<unsigned>(m_targetTemplate->getTimeToLiveSteps());
    if (expiry < core::getTick())
        switchActive(false, true);
}

void TargetObject::handleEvent(int event, int a, int)
{
    if (event == kEventStart)
        assignTargetId();
    // Off the server, a target with networkable info takes its id but leaves the on/off decision
    // alone; one without that info decides locally.
    if (!isServerSide() && !m_targetTemplate->getNetworkableInfo().empty())
        return;
    // The code below still runs, but m_active is now false and m_stayOff true, so the final test
    // cannot switch the target on again.
    if (event == kEventSwitchOff)
        switchActive(false, true);
    bool keep = true;
    if (m_targetTemplate->getDisableWhenWreck()) {
        if (world::IArmorComponent* armor = supplyArmorOf(this); armor && armor->getDamageState() == 1)
            keep = false;
    }
    if (keep && m_targetTemplate->getDisableWhenEmptyVehicle()) {
        std::uint32_t lowest = UINT32_MAX;
        world::IObject* root = world::getRoot(this);
        // Only the occupant of the controllable part with the lowest object id counts; players in
        // other seats do not keep the target on.
        world::IPlayerControlObject* part = root ? targetLowestControlPart(root, lowest) : nullptr;
        world::IPlayer* occupant = part ? part->getOccupingPlayer() : nullptr;
        const unsigned now = core::getTick();
        if (!part) {
            // A tree without a controllable part cannot be empty in this sense, so the rule does
            // not switch the target off.
            m_emptySince = 0;
        } else if (occupant && !(event == kEventPlayerLeaves && a == occupant->getIndex())) {
            m_emptySince = 0;
            if (event == kEventPlayerEnters || event == kEventPlayerLeaves)
                m_lastOccupant = a;
        } else if (!m_active) {
            // A target that is already off needs no delay and simply stays off.
            keep = false;
        } else {
            // Zero stands for "not empty", so the tick is stored only at the first empty look and
            // later looks measure from it.
            if (m_emptySince == 0)
                m_emptySince = now;
            // A dedicated server has no local player, so the delay always
            // counts in full.
            const float delaySteps = m_targetTemplate->getDisableWhenEmptyVehicleDelay() * 30.0f;
            // A delay of 5 gives 150 steps: empty since tick 900, the limit is 1050 and the target
            // goes off at a look after that tick. The sum is made in double so that it cannot wrap
            // like an unsigned one. Even a zero delay survives the first look, since now is then
            // equal to the limit.
            const double limit = static_cast<double>(m_emptySince) + static_cast<double>(delaySteps);
            if (static_cast<double>(now) > limit) {
                keep = false;
            } else if (world::g_objectManager) {
                world::g_objectManager->addTimedCallback(this, kEventLookAgain, kTargetLookAgainDelay);
            }
        }
    }
    // Acts only on a change, so an active target is not restarted by every event. Going off here
    // passes false for stayOff, which lets a new occupant switch the target on again.
    if (keep != m_active && (m_active || !m_stayOff))
        switchActive(keep, false);
}

} // namespace game
