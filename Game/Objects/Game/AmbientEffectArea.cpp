/*
 * Implements an area that plays effects when triggered, along with its template. For networked
 * effects the server side of playEffect chooses an entry of the linked container and an offset
 * from the area, then sends both to all as an event. On receipt, playReceivedAmbientEffect finds
 * the area by its index in the registry and spawnEffect creates the effect and hangs it under an
 * attach object or the area. The area keeps handles to its live effects so that it can limit them
 * and delete them on leaving the level. Registry membership follows the area's life: it joins on
 * initialize or on return from the object cache, and leaves on destroy or on entering the cache.
 */
#include "Game/Objects/Game/AmbientEffectArea.h"

#include "Core/SimulationClock.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "IO/Console/ConsoleTypes.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>

namespace game {

namespace {

constexpr std::int32_t kAreaEffectSeedBase = 92993;

// Without a world game the answer is false, so an area with networked effects then plays nothing.
bool ambientAreaIsServer()
{
    world::IWorldGame* game = world::getWorldGame();
    return game && game->isServer();
}

// Returns 0 for a null container, one without a template, or one of another kind. The effect
// bundle is tested first, so a template that answers to both class ids counts as an effect bundle.
int ambientAreaContainerClass(world::IObject* container)
{
    world::IObjectTemplate* t = container ? container->getTemplate() : nullptr;
    if (!t)
        return 0;
    if (t->castToClass(world::kClassIdEffectBundleTemplate))
        return world::kClassIdEffectBundleTemplate;
    if (t->castToClass(world::kClassIdBundleTemplate))
        return world::kClassIdBundleTemplate;
    return 0;
}

// Entry number index of the tree in pre-order (the root is 0); null past
// its end. Counts down through index.
world::IObject* ambientAreaTreeEntry(world::IObject* object, int& index)
{
    if (index == 0)
        return object;
    // index is shared by the whole recursion, so each visited object uses up one step. For a root
    // with children A and B, where A has a child A1, index 3 drops to 2 at the root, 1 at A and 0
    // at A1, and B is returned.
    --index;
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        if (world::IObject* found = ambientAreaTreeEntry(child, index))
            return found;
    return nullptr;
}

// Through the object manager, which parks an object of the object cache
// rather than destroying it.
void ambientAreaDeleteEffect(world::IObject* effect)
{
    if (world::IObjectManager* objects = world::g_objectManager)
        objects->deleteObject(effect);
    else
        effect->destroy(true);
}

// A live effect hangs under its attach object; a deleted one was taken off,
// destroyed or parked in the object cache.
bool ambientAreaEffectGone(world::IObject* effect)
{
    // The null test has to come first, as the others call through the pointer.
    return !effect || effect->isObjectDestroyed() || !effect->getParent() ||
           (effect->getFlags() & world::OFIsLocatedInObjectCache);
}

// A single infinite or NaN component is enough to fail. Both the sending and the spawning side use
// this test.
bool ambientAreaFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// ----------------------------------------------------- AmbientEffectAreaTemplate

void* AmbientEffectAreaTemplate::queryInterface(int interfaceId)
{
    // The result travels as void*, which loses its type, so the cast must first select the exact
    // base the caller will convert back to.
    if (interfaceId == kIdAmbientEffectAreaTemplateAccess)
        return static_cast<IAmbientEffectAreaTemplateAccess*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int AmbientEffectAreaTemplate::getClassId()
{
    return kClassIdAmbientEffectAreaTemplate;
}

world::IObjectTemplate* AmbientEffectAreaTemplate::castToClass(int classId)
{
    if (classId == kClassIdAmbientEffectAreaTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* AmbientEffectAreaTemplate::createObject()
{
    // A tree that is not admitted yields null before anything is allocated, so callers must expect
    // to get no object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new AmbientEffectArea(this);
}

bool AmbientEffectAreaTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Most settings are written only when they differ from zero, off or empty. projectOnHeightmap
    // is the reverse, written only when off, and triggerId is written in each case.
    if (m_radius != 0.0f) {
        text += "ObjectTemplate.radius ";
        io::appendConsoleFloat(text, m_radius);
        text += '\n';
    }
    text += "ObjectTemplate.triggerId " + std::to_string(m_triggerId) + "\n";
    if (m_playAtEventPosition)
        text += "ObjectTemplate.playAtEventPosition 1\n";
    if (m_numNetworkedEffects > 0)
        text += "ObjectTemplate.numNetworkedEffects " + std::to_string(m_numNetworkedEffects) + "\n";
    if (!m_projectOnHeightmap)
        text += "ObjectTemplate.projectOnHeightmap 0\n";
    if (!m_linkedEffectContainer.empty())
        text += "ObjectTemplate.linkedEffectContainer " + m_linkedEffectContainer + "\n";
    return world::writeConsoleText(stream, text);
}

AmbientEffectAreaTemplate* activeAmbientEffectAreaTemplate()
{
    return static_cast<AmbientEffectAreaTemplate*>(world::getActiveTemplate(kClassIdAmbientEffectAreaTemplate));
}

// ------------------------------------------------------------- AmbientEffectArea

AmbientEffectArea::AmbientEffectArea(AmbientEffectAreaTemplate* t)
    : Bundle(t), m_areaTemplate(t), m_areaIndex(takeAmbientEffectAreaIndex())
{
}

// Covers an area deleted while still registered; after leaveLevel the flag is false and nothing is
// removed twice.
AmbientEffectArea::~AmbientEffectArea()
{
    if (m_registered)
        if (AmbientEffectAreaRegistry* registry = getAmbientEffectAreaRegistry())
            registry->remove(this);
}

void AmbientEffectArea::initialize()
{
    Bundle::initialize();
    joinRegistry();
}

void AmbientEffectArea::restoreFromObjectCache()
{
    Bundle::restoreFromObjectCache();
    joinRegistry();
}

void AmbientEffectArea::joinRegistry()
{
    AmbientEffectAreaRegistry* registry = getAmbientEffectAreaRegistry();
    // The flag makes repeated calls harmless. Without a registry it stays false, so a later call
    // can still add the area.
    if (registry && !m_registered) {
        registry->add(this);
        m_registered = true;
    }
}

void AmbientEffectArea::destroy(bool calledDirectly)
{
    // The test keeps a second destroy from repeating the departure. Leaving comes before the base
    // class call, while the area is still intact.
    if (!isObjectDestroyed())
        leaveLevel();
    Bundle::destroy(calledDirectly);
}

void AmbientEffectArea::disableCachedObject()
{
    leaveLevel();
    Bundle::disableCachedObject();
}

void AmbientEffectArea::leaveLevel()
{
    std::vector<world::ObjectHandlePtr> effects;
    // The member list is emptied before any effect is deleted, so code that reaches back to this
    // area during a deletion cannot alter the list being walked.
    effects.swap(m_liveEffects);
    for (const world::ObjectHandlePtr& effect : effects)
        if (world::IObject* object = effect.get(); !ambientAreaEffectGone(object))
            ambientAreaDeleteEffect(object);
    if (m_registered)
        if (AmbientEffectAreaRegistry* registry = getAmbientEffectAreaRegistry())
            registry->remove(this);
    // Cleared even when no registry was found, so that restoreFromObjectCache can join again.
    m_registered = false;
}

// Passing null clears the link: playEffect then keeps effect index 0 and spawnEffect refuses.
void AmbientEffectArea::setEffectContainer(world::IObject* container)
{
    m_container = world::ObjectHandlePtr(container ? container->getHandle() : nullptr);
}

// Drops handles of effects that are gone before counting, so the call changes m_liveEffects and
// invalidates iterators into it.
std::size_t AmbientEffectArea::countLiveEffects()
{
    std::erase_if(m_liveEffects,
                  [](const world::ObjectHandlePtr& effect) { return ambientAreaEffectGone(effect.get()); });
    return m_liveEffects.size();
}

// Flag 0 plays the effect; other flags are ignored.
void AmbientEffectArea::trigger(int flag, const TriggerActivator& activator, const math::Vec3& eventPosition)
{
    if (flag == 0)
        playEffect(activator, eventPosition);
}

void AmbientEffectArea::playEffect(const TriggerActivator& activator, const math::Vec3& eventPosition)
{
    const int networked = m_areaTemplate->getNumNetworkedEffects();
    const bool server = ambientAreaIsServer();
    // 1.
    if (networked >= 1 && !server)
        return;
    // 2.
    int effectIndex = 0;
    world::IObject* container = m_container.get();
    if (ambientAreaContainerClass(container) == world::kClassIdBundleTemplate) {
        // Reseeds from the low ten bits of the tick: tick 2050 gives 2 + 92993 = 92995. The random
        // offset further down continues from this state. With an effect bundle there is no
        // reseeding.
        m_random.setState(static_cast<std::int32_t>(core::getTick() & 1023u) + kAreaEffectSeedBase);
        // The draw starts at 1 because entry 0 is the container itself. The cast cuts off the
        // fraction, so with four networked effects a draw of 2.7 selects entry 2.
        effectIndex = static_cast<int>(m_random.uniform(1.0f, static_cast<float>(networked)));
    }
    // 3.
    const math::Vec3 at = getAbsolutePosition();
    const float radius = m_areaTemplate->getRadius();
    math::Vec3 offset;
    world::IObject* attach = nullptr;
    const bool hasActivator = activator.player || activator.object;
    // With an activator, the place comes from its vehicle or attached object, and eventPosition is
    // not used. If neither exists, offset keeps its initial value and attach stays null.
    if (hasActivator && m_areaTemplate->getPlayAtEventPosition()) {
        world::IObject* vehicle =
            activator.player ? activator.player->getVehicle() : activator.object->getAttachedObject();
        if (m_areaTemplate->getAttachToActivator())
            attach = vehicle;
        else if (vehicle) {
            const math::Vec3 v = vehicle->getAbsolutePosition();
            offset = math::Vec3(v.x - at.x, 0.0f, v.z - at.z);
        }
    } else if (!m_areaTemplate->getPlayAtEventPosition()) {
        // Picks a point in a disc: u is the x share and s = sqrt(1 - u * u) bounds the z share.
        // With radius 10 and u = 0.6, s is 0.8, so x is 6 and z lies between -8 and 8.
        const float u = m_random.uniform(-1.0f, 1.0f);
        const float s = std::sin(std::acos(u));
        const float w = m_random.uniform(-s, s);
        offset = math::Vec3(u * radius, 0.0f, w * radius);
    } else {
        offset = math::Vec3(eventPosition.x - at.x, 0.0f, eventPosition.z - at.z);
    }
    // 4.
    if (m_areaTemplate->getProjectOnHeightmap())
        if (physics::IHeightmapCluster* terrain = physics::g_heightmapCluster)
            offset.y = terrain->getHeight(at.x + offset.x, at.z + offset.z) - at.y;
    // Stored before the checks below, so these hold the latest choice even when no event is sent.
    m_lastEffectIndex = effectIndex;
    m_lastOffset = offset;
    // 5. An offset that is not finite (a radius or place out of range) is
    // not sent: clients would refuse it.
    if (networked < 1 || !server || !ambientAreaFinite(offset))
        return;
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return;
    // Stays 0 when there is nothing to attach to or the attach object has no networkable.
    int attachId = 0;
    if (attach && m_areaTemplate->getAttachToActivator())
        if (NetworkableBase* networkable = networkableOf(attach))
            attachId = networkable->id;
    // The area index is cut to 16 bits and the effect index to 8, so area index 65538 would be
    // sent as 2.
    auto* event = new AmbientEffectAreaEvent(static_cast<int>(m_areaIndex & 0xFFFFu), effectIndex & 0xFF, attachId,
                                             offset);
    services->sendEventToAll(event);
    // Gives up this function's hold on the event, so it must be the last use of it here.
    event->release();
}

bool AmbientEffectArea::spawnEffect(const math::Vec3& offset, int effectIndex, world::IObject* attach)
{
    if (!ambientAreaFinite(offset) || effectIndex < 0)
        return false;
    // 1. A container that is neither an effect bundle nor a bundle, or
    // none, refuses the spawn.
    world::IObject* container = m_container.get();
    const int containerClass = ambientAreaContainerClass(container);
    world::IObjectTemplate* effectTemplate = nullptr;
    if (containerClass == world::kClassIdEffectBundleTemplate) {
        effectTemplate = container->getTemplate();
    } else if (containerClass == world::kClassIdBundleTemplate) {
        // A copy, because ambientAreaTreeEntry counts its argument down. An index past the end of
        // the tree gives no entry, and the spawn is refused below.
        int index = effectIndex;
        world::IObject* entry = ambientAreaTreeEntry(container, index);
        effectTemplate = entry ? entry->getTemplate() : nullptr;
    }
    world::IObjectManager* objects = world::g_objectManager;
    if (!effectTemplate || !objects)
        return false;
    // 2.
    if (!attach)
        attach = this;
    // 3.
    world::IObject* effect = objects->createObject(effectTemplate, 0, nullptr);
    if (!effect)
        return false;
    // 4. Past the limit the new effect is not started, and not kept either.
    if (countLiveEffects() > kMaxLiveEffects) {
        // The new effect is not in the list yet and the test is "greater than", so one more is
        // still accepted when the count equals kMaxLiveEffects. A refused effect has no parent or
        // handle here, so it is deleted at once.
        ambientAreaDeleteEffect(effect);
        return false;
    }
    // 5. The effect's lifetime comes with the effects subsystem; until then
    // none is sampled.
    m_liveEffects.emplace_back(effect->getHandle());
    // Until it has a parent the effect counts as gone, and countLiveEffects would drop its handle.
    // It is attached and placed before the event, so it starts in the right spot.
    attach->addChild(effect);
    effect->setPosition(offset);
    effect->handleEvent(0, 0, 0);
    return true;
}

// Returns false without a registry, for an unknown area, or when spawnEffect refuses. The sign is
// tested before the cast, which would turn -1 into a huge index.
bool playReceivedAmbientEffect(int areaIndex, int effectIndex, world::IObject* attach, const math::Vec3& offset)
{
    AmbientEffectAreaRegistry* registry = getAmbientEffectAreaRegistry();
    AmbientEffectArea* area =
        registry && areaIndex >= 0 ? registry->find(static_cast<std::uint32_t>(areaIndex)) : nullptr;
    return area && area->spawnEffect(offset, effectIndex, attach);
}

} // namespace game
