/*
 * Sets off linked ambient effect areas when a weapon fires, something explodes or a living player
 * is within a radius. Events enter through onEvent and presence through periodicTest; both first
 * wait out the minimum time since the last firing, then draw a chance, and end in fire, which
 * restarts that time. linkAreas has to run before isUseful and fire, and scanObjects before
 * periodicTest, because they read the lists those two fill. A trigger is in the trigger manager
 * only between initialize, or its return from the object cache, and its caching or destruction.
 */
#include "Game/Objects/Game/Trigger.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "IO/Console/ConsoleTypes.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr std::int32_t kTriggerChanceSeedBase = 3793797;
constexpr float kTriggerMovingSpeed = 0.1f;

// The player occupying the object when it is a player-control object with
// a living player who is not auto-controlled.
world::IPlayer* triggerPresentPlayer(world::IObject* object)
{
    auto* control = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject));
    world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr;
    return player && player->isAlive() && !player->isAutoController() ? player : nullptr;
}

// Searches the object and its children depth first and stops at the first player found. The depth
// limit ends the descent, but an object at the limit is still tested itself.
bool triggerCarriesPlayer(world::IObject* object, int depth)
{
    if (triggerPresentPlayer(object))
        return true;
    if (depth >= world::BundleTemplate::kMaxTreeDepth)
        return false;
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        if (triggerCarriesPlayer(child, depth + 1))
            return true;
    return false;
}

class TriggerPresenceFilter final : public world::ObjectFilter {
public:
    bool test(world::IObject* object) override { return object && triggerCarriesPlayer(object, 0); }
};

bool triggerIsServer()
{
    world::IWorldGame* game = world::getWorldGame();
    return game && game->isServer();
}

void triggerFloatLine(std::string& text, const char* name, float value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    io::appendConsoleFloat(text, value);
    text += '\n';
}

} // namespace

// --------------------------------------------------------------- TriggerTemplate

void* TriggerTemplate::queryInterface(int interfaceId)
{
    if (interfaceId == kIdTriggerTemplateAccess)
        return static_cast<ITriggerTemplateAccess*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int TriggerTemplate::getClassId()
{
    return kClassIdTriggerTemplate;
}

world::IObjectTemplate* TriggerTemplate::castToClass(int classId)
{
    if (classId == kClassIdTriggerTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* TriggerTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Trigger(this);
}

// Leaves out a radius or chance of 0, an average time not above 0 and an unset per-player flag;
// the id, events and minimum time are written even when 0.
bool TriggerTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text = "ObjectTemplate.triggerId " + std::to_string(m_triggerId) + "\n";
    if (m_radius != 0.0f)
        triggerFloatLine(text, "radius", m_radius);
    text += "ObjectTemplate.events " + std::to_string(m_events) + "\n";
    if (m_averageTimeBetweenTests > 0.0f)
        triggerFloatLine(text, "averageTimeBetweenTests", m_averageTimeBetweenTests);
    if (m_triggerForEachActivatingPlayer)
        text += "ObjectTemplate.triggerForEachActivatingPlayer 1\n";
    if (m_chance != 0.0f)
        triggerFloatLine(text, "chance", m_chance);
    triggerFloatLine(text, "minimumTimeBetweenTriggering", m_minimumTimeBetweenTriggering);
    return world::writeConsoleText(stream, text);
}

TriggerTemplate* activeTriggerTemplate()
{
    return static_cast<TriggerTemplate*>(world::getActiveTemplate(kClassIdTriggerTemplate));
}

// ----------------------------------------------------------------------- Trigger

Trigger::Trigger(TriggerTemplate* t) : Bundle(t), m_triggerTemplate(t) {}

Trigger::~Trigger()
{
    leaveManager();
}

void Trigger::initialize()
{
    Bundle::initialize();
    joinManager();
}

// Leaves the manager before the bundle is disabled, and restoreFromObjectCache joins after the
// bundle is restored, so the manager does not hold a trigger that is half set up.
void Trigger::disableCachedObject()
{
    leaveManager();
    Bundle::disableCachedObject();
}

void Trigger::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    joinManager();
}

void Trigger::joinManager()
{
    TriggerManager* manager = g_triggerManager;
    if (manager && !m_inManager) {
        manager->addTrigger(this);
        m_inManager = true;
    }
}

void Trigger::destroy(bool calledDirectly)
{
    leaveManager();
    Bundle::destroy(calledDirectly);
}

// Can be called repeatedly, as when destroy is followed by the destructor: the flag lets only the
// first call reach the manager. It is cleared even if the manager has already gone.
void Trigger::leaveManager()
{
    if (m_inManager)
        if (TriggerManager* manager = g_triggerManager)
            manager->removeTrigger(this);
    m_inManager = false;
}

double Trigger::secondsSince(std::uint32_t step) const
{
    return static_cast<double>(core::getTick() - step) * core::getTickLength();
}

// The radius itself is outside: with a radius of 10, a point exactly 10 away is not in range.
bool Trigger::isInRange(const math::Vec3& position)
{
    const math::Vec3 at = getAbsolutePosition();
    const float dx = position.x - at.x;
    const float dy = position.y - at.y;
    const float dz = position.z - at.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < m_triggerTemplate->getRadius();
}

// Rebuilds the list from the areas registered under the template's trigger id. Handles are kept
// instead of pointers, so fire can tell when an area no longer exists.
void Trigger::linkAreas()
{
    m_allNetworked = true;
    m_linkedAreas.clear();
    std::vector<world::IObject*> areas;
    if (AmbientEffectAreaRegistry* registry = getAmbientEffectAreaRegistry())
        registry->collectByTriggerId(m_triggerTemplate->getTriggerId(), areas);
    for (world::IObject* area : areas) {
        m_linkedAreas.emplace_back(area->getHandle());
        if (!static_cast<AmbientEffectArea*>(area)->hasNetworkedEffects())
            m_allNetworked = false;
    }
}

// The server needs only a linked area. Elsewhere at least one area must have effects that are not
// networked, since otherwise there is nothing to start locally.
bool Trigger::isUseful()
{
    if (m_linkedAreas.empty())
        return false;
    return triggerIsServer() || !m_allNetworked;
}

// Refills m_inside from scratch, so every early return leaves it empty and not with the results of
// an earlier scan.
bool Trigger::scanObjects()
{
    m_inside.clear();
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects)
        return false;
    // A radius that is no positive finite number holds nothing.
    const float radius = m_triggerTemplate->getRadius();
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return false;
    TriggerPresenceFilter filter;
    objects->querySphere(getAbsolutePosition(), radius, m_inside, &filter, false);
    return !m_inside.empty();
}

// A probability of 1 or more passes without a draw, and 0 fails.
bool Trigger::chanceTest(float probability)
{
    if (probability >= 1.0f)
        return true;
    // The state is set anew from the low ten bits of the step, so calls in the same step draw the
    // same number, and the seeds repeat after 1024 steps: steps 1 and 1025 both give 3793798.
    m_random.setState(static_cast<std::int32_t>(core::getTick() & 1023u) + kTriggerChanceSeedBase);
    return probability > m_random.uniform(0.0f, 1.0f);
}

// A shot fills in only the activator and an explosion only the position. Other kinds, and an
// explosion without a source, do nothing; a shot without a source goes on with a null activator
// object.
void Trigger::onEvent(int kind, world::IObject* source)
{
    // 1.
    if (secondsSince(m_lastFireStep) < m_triggerTemplate->getMinimumTimeBetweenTriggering())
        return;
    // 2. A shot's activator is whoever holds the weapon: the nearest
    // player-control object above it.
    TriggerActivator activator;
    math::Vec3 position;
    if (kind == TEKWeaponFired)
        activator.object = source ? world::findPlayerControlAncestor(source->getParent()) : nullptr;
    else if (kind == TEKExplosion && source)
        position = source->getAbsolutePosition();
    else
        return;
    // 3.
    if (chanceTest(m_triggerTemplate->getChance()))
        fire(activator, position);
}

// Returning early for the minimum time leaves m_lastTestStep alone, so the waiting time counts in
// the next probability.
void Trigger::periodicTest()
{
    // A last test step of 0 means no test yet. It is then set to this step, so probabilityTest
    // sees no elapsed time and the first pass only starts the clock.
    const std::uint32_t now = core::getTick();
    // 1.
    if (m_lastTestStep == 0)
        m_lastTestStep = now;
    // 2.
    if (secondsSince(m_lastFireStep) < m_triggerTemplate->getMinimumTimeBetweenTriggering())
        return;
    // 3. Firing can end objects: the list is walked as a copy, and what is
    // gone by then is skipped.
    const bool movement = (m_triggerTemplate->getEvents() & TEKPeriodicB) != 0;
    const std::vector<world::IObject*> inside = m_inside;
    for (world::IObject* object : inside) {
        if (object->isObjectDestroyed())
            continue;
        if (movement) {
            physics::IPhysicsNode* node = physics::getPhysicsNode(object);
            if (!node)
                continue;
            const math::Vec3& v = node->getVelocity();
            // Written as a negated comparison so that a speed that is not a number is skipped as
            // well.
            if (!(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > kTriggerMovingSpeed))
                continue;
        }
        // The scan also accepts an object for a player in one of its children; here the player
        // must occupy the object itself and still be alive.
        world::IPlayer* player = triggerPresentPlayer(object);
        if (!player)
            continue;
        TriggerActivator activator;
        activator.player = player;
        probabilityTest(activator, object->getAbsolutePosition());
        // Without the per-player flag the first suitable player ends the walk, whether or not the
        // draw succeeded.
        if (!m_triggerTemplate->getTriggerForEachActivatingPlayer())
            break;
    }
    // 4.
    m_lastTestStep = now;
}

// Makes the chance depend on elapsed time and not on how often tests run. With chance 0.5, average
// time 10 and 2 seconds elapsed, each second has 0.05 and the result is 1 - 0.95 x 0.95 = 0.0975,
// the same as for two tests one second apart.
void Trigger::probabilityTest(const TriggerActivator& activator, const math::Vec3& position)
{
    if (core::getTick() - m_lastTestStep < 1)
        return;
    // Average times below 1 second count as 1, which also keeps the division away from zero.
    const float each = m_triggerTemplate->getChance() / std::max(m_triggerTemplate->getAverageTimeBetweenTests(), 1.0f);
    // A long gap counts as at most 100 seconds.
    const float t = static_cast<float>(std::clamp(secondsSince(m_lastTestStep), 0.0, 100.0));
    if (chanceTest(1.0f - std::pow(1.0f - each, t)))
        fire(activator, position);
}

void Trigger::fire(const TriggerActivator& activator, const math::Vec3& position)
{
    // An area's effect may end objects, this trigger's areas among them.
    const std::vector<world::ObjectHandlePtr> areas = m_linkedAreas;
    // Areas that are gone, destroyed or parked in the object cache are passed over.
    for (const world::ObjectHandlePtr& handle : areas)
        if (world::IObject* area = handle.get();
            area && !area->isObjectDestroyed() && !(area->getFlags() & world::OFIsLocatedInObjectCache))
            static_cast<AmbientEffectArea*>(area)->trigger(0, activator, position);
    // Set even if no area was triggered, so the minimum time starts again after each firing.
    m_lastFireStep = core::getTick();
}

} // namespace game
