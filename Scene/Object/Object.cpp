/*
 * Implements the base world object: a reference-counted node in a parent/child tree that carries
 * numbered extensions, flags, transformations and bounding volumes. Nearly all state changes go
 * through updateFlags, which compares old and new flags and keeps the manager's lists, the cullers
 * and the physics in step. Transformations and radii are worked out lazily: a change marks them
 * dirty, transformations downwards and radii upwards, and the next read computes them. Life runs
 * from the constructor, which registers the object, through initialize and destroy, which marks
 * and queues it, to releaseFromWorld, which drops the world's reference. Objects with a cache id
 * can instead be put to sleep by disableCachedObject and woken by restoreFromObjectCache.
 */
#include "Scene/Object/Object.h"

#include "Core/EventManager.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/ScriptNames.h"
#include "Scene/Object/WorldAssert.h"
#include "Scene/Object/WorldServices.h"
#include "memcore/memcore.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

namespace world {

namespace {

// True only while destroyQuietly runs; other code reads it through isDestroyingQuietly.
bool g_destroyingQuietly = false;

// The position in this list is the slot number: it indexes m_fixed and picks the bit in
// m_fixedRegistered. fixedSlotOf requires the length to equal kFixedExtensionCount.
constexpr int kFixedIds[] = {
    kExtAICounterpart, kExtGeometry, kExtArmor,   kExtCollision, kExtPhysicsNode, kExtResponse, kExtNetworkable,
    kExtTeamChange,    kExtWeapon1,  kExtWeapon2, kExtWeapon3,   kExtWeapon4,     kExtWeapon5,  kExtWeapon6,
    kExtWeapon7,       kExtWeapon8,  kExtAbility, kExtScript,    kExtRadio,       kExtWindAffector,
};

// The fixed slot of an id, found through the id's remainder by a modulus
// under which the fixed ids all differ: one division and one compare in
// place of a search through the list.
constexpr unsigned kSlotModulus = 73;
constexpr std::size_t kFixedCount = sizeof(kFixedIds) / sizeof(kFixedIds[0]);

// Maps a remainder to a slot, with -1 where no fixed id has that remainder. The flag distinct
// turns false if two ids share one.
struct SlotTable {
    signed char slotOf[kSlotModulus];
    bool distinct;
};

// Evaluated at compile time. For example, team change, id 50446, leaves remainder 3 (73 * 691 =
// 50443) and stands at index 7 of kFixedIds, so slotOf[3] becomes 7.
constexpr SlotTable makeSlotTable()
{
    SlotTable t{};
    // Zero is a valid slot, so the free entries need -1 and cannot stay as zero-initialised.
    for (unsigned i = 0; i < kSlotModulus; ++i)
        t.slotOf[i] = -1;
    t.distinct = true;
    for (std::size_t i = 0; i < kFixedCount; ++i) {
        const unsigned r = static_cast<unsigned>(kFixedIds[i]) % kSlotModulus;
        if (t.slotOf[r] >= 0)
            t.distinct = false;
        t.slotOf[r] = static_cast<signed char>(i);
    }
    return t;
}

constexpr SlotTable kSlotTable = makeSlotTable();
// A new id that collides with another stops the build here; the modulus then has to change until
// the remainders differ again.
static_assert(kSlotTable.distinct, "every fixed extension id needs its own remainder");

// A missing template gives an empty name, so the assertion and log messages can call this without
// a check.
std::string templateName(IObjectTemplate* t)
{
    return t ? t->getName() : std::string();
}

Object* impl(IObject* object)
{
    // Every world object of this program derives from Object.
    return static_cast<Object*>(object);
}

// Network channel 6, event 17: a networkable's object is destroyed.
constexpr int kEventNetworkableDestroyed = 17;

// The event carries the object pointer itself, so it has to be sent while the object and its
// networkable still exist. Nothing is sent for an object without a networkable or before there is
// an event manager.
void announceNetworkableDestroyed(IObject* object)
{
    if (object->getNetworkable() && core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryNetwork, kEventNetworkableDestroyed, object);
}

} // namespace

bool isDestroyingQuietly()
{
    return g_destroyingQuietly;
}

void sendNetworkableDestroyed(IObject* object)
{
    announceNetworkableDestroyed(object);
}

// The id is allocated before registration, and the template's components are created last, so that
// they meet an object that already has its flags, its id and its place in the manager.
Object::Object(IObjectTemplate* objectTemplate) : m_consoleSaveable(*this)
{
    m_flags = OFIsRoot | OFHasRootTransformation | OFIsActive;
    m_template = objectTemplate;
    if (m_template)
        m_template->addRef();
    markTransformationDirty();
    markBoundingRadiusDirty();
    m_manager = g_objectManager;
    if (m_manager) {
        m_objectId = m_manager->allocateObjectId();
        m_manager->registerObject(this);
    }
    // The bounding radius marking above queued the object before it was
    // registered; queue it again now that it has an id.
    if (m_manager && !isCullerUpdateQueued())
        m_manager->queueCullerUpdate(this);
    if (m_template) {
        m_template->createRuntimeComponents(this);
        if (m_template->getForcePreCacheObject())
            updateFlags(OFForcePreCache, 0);
    }
}

// Expects destroy to have run and the object to be outside the cache. The template is released at
// the very end because removeRuntimeComponents and the messages still use it.
Object::~Object()
{
    WORLD_ASSERT(!(m_flags & OFIsLocatedInObjectCache), "!(getFlags() & OFIsLocatedInObjectCache)");
    WORLD_ASSERT(m_objectCacheId == 0, "getObjectCacheID() == 0");
    WORLD_ASSERT(m_isObjectDestroyed, "m_isObjectDestroyed")
        << "object destructor called, but destroy() was never called -- this breaks a lot of things, template:"
        << templateName(m_template);
    // Never leave links to freed memory behind in a tree that still exists.
    if (m_parent)
        m_parent->removeChild(this);
    // removeChild moves m_firstChild on to the next sibling, which ends the loop. The children are
    // only unlinked, not released.
    while (m_firstChild)
        removeChild(m_firstChild);
    // Cleared through updateFlags and not by writing m_flags, so that the steps tied to these
    // flags run while the manager and the extensions are still there.
    updateFlags(0, 0x17C18);
    if (m_manager)
        m_manager->unregisterObject(this);
    if (m_template)
        m_template->removeRuntimeComponents(this);
    delete m_boundingBox;
    delete m_physicBoundingBox;
    delete m_inverseAbsolute;
    delete m_relative;
    // The map is emptied into a local one before anything is released, so a component that reaches
    // back into the object on its last release cannot change the map being walked.
    for (auto* maps : {&m_extensions, &m_objectExtensions}) {
        std::map<int, core::IRefCounted*> taken;
        taken.swap(*maps);
        for (auto& entry : taken)
            entry.second->release();
    }
    cutHandleLoose();
    vosk::zum::memory::qv_free(m_auxiliary);
    if (m_template)
        m_template->release();
}

int Object::addRef()
{
    return ++m_refCount;
}

int Object::getRefCount()
{
    return m_refCount;
}

// The count is copied first because the member no longer exists after delete. A result of 0 tells
// the caller that its pointer is dead.
int Object::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// Adds no reference. The pointer is cast to the exact interface before it becomes void*, and the
// caller must cast it back to that same type. The console interface is a member, so it lives only
// as long as the object.
void* Object::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdObject)
        return static_cast<IObject*>(this);
    if (interfaceId == kIdConsoleSaveable)
        return static_cast<IConsoleSaveable*>(&m_consoleSaveable);
    return nullptr;
}

int Object::getClassId()
{
    return kClassIdObject;
}

// The handle is made on the first request. The reference added here belongs to the caller, who
// gives it back; the object's own one goes in cutHandleLoose.
ObjectHandle* Object::getHandle()
{
    if (!m_handle)
        m_handle = ObjectHandle::create(this);
    ++m_handle->refCount;
    return m_handle;
}

// The object pointer is cleared before the release because other holders may keep the handle
// alive, and they must read null from then on. A later getHandle makes a new handle, which the old
// holders do not see.
void Object::cutHandleLoose()
{
    if (!m_handle)
        return;
    m_handle->object = nullptr;
    ObjectHandle::release(m_handle);
    m_handle = nullptr;
}

// --- dirty marking ---------------------------------------------------------------

void Object::markTransformationDirty()
{
    // An object that was already dirty ends the walk: reading a child's transformation first
    // brings the parents it depends on up to date, so the parts that follow a dirty object are
    // dirty too. The two flags set before the test are raised on repeated calls as well.
    const bool wasDirty = (m_flags & OFTransformationIsDirty) != 0;
    m_flags |= OFVisualTransformationIsDirty | OFTransformationHasChanged;
    if (wasDirty)
        return;
    m_flags |= OFTransformationIsDirty | OFInvTransformationIsDirty;
    for (IObject* child = m_firstChild; child; child = child->getNextSibling())
        impl(child)->markTransformationDirty();
}

// A parent's radius takes in its children, so the marks go up to the root, and the root is then
// queued for its culler update.
void Object::markBoundingRadiusDirty()
{
    IObject* top = this;
    for (IObject* o = this; o; o = o->getParent()) {
        impl(o)->m_flags |= OFPhysicBoundingRadiusIsDirty | OFBoundingRadiusHasChanged | OFVisualBoundingRadiusIsDirty;
        top = o;
    }
    queueRootCullerUpdate(top);
}

// An id of 0 means the object has not been given its id yet, so it is not queued.
void Object::queueRootCullerUpdate(IObject* root)
{
    if (m_manager && root->getObjectId() != 0)
        m_manager->queueCullerUpdate(root);
}

void Object::tellRootResponseTreeChanged()
{
    // Whether or not this object has a response of its own: the root's chain
    // may run through its descendants, or through the response it just lost.
    IWorldPhysics* physics = getWorldPhysics();
    if (!physics)
        return;
    IObject* root = getRoot(this);
    if (void* rootResponse = root ? impl(root)->fixedMember(kExtResponse) : nullptr)
        physics->onTreeChanged(rootResponse);
}

// --- life --------------------------------------------------------------------------

void Object::initialize()
{
    // Without a template the rest is skipped: no visibility or grid flags, no onInitialize and no
    // start of the extensions.
    m_isObjectDestroyed = false;
    if (!m_template)
        return;
    const std::uint32_t templateFlags = m_template->getFlags();
    if (!(templateFlags & TFCreateInvisible))
        updateFlags(OFIsVisible, 0);
    if (!(templateFlags & TFCreateNotInGrid))
        updateFlags(OFIsInGrid, 0);
    if (templateFlags & TFCastsDynamicShadow)
        updateFlags(OFCastsDynamicShadow, 0);
    else
        updateFlags(0, OFCastsDynamicShadow);
    m_template->updateFlags(TFTemplateHasBeenUsed, 0);
    onInitialize();
    // A node history is made only on the server, and only for a networkable root whose physics
    // node can move.
    IWorldGame* game = getWorldGame();
    IWorldPhysics* physics = getWorldPhysics();
    void* node = fixedMember(kExtPhysicsNode);
    if (game && physics && game->isServer() && !m_parent && getNetworkable() && node && physics->isNodeMobile(node))
        physics->createNodeHistory(node);
    bool wantsUpdate = false;
    // Walks a copy of the list, since an extension's start may register or remove extensions and
    // so invalidate iterators into the map.
    std::vector<std::pair<int, core::IRefCounted*>> extensions(m_objectExtensions.begin(), m_objectExtensions.end());
    for (auto& entry : extensions) {
        auto* extension = static_cast<IObjectExtension*>(entry.second->queryInterface(kIdObjectExtension));
        if (!extension)
            continue;
        extension->start(this);
        if (extension->needsUpdate())
            wantsUpdate = true;
    }
    // Raised once after the loop, if at least one extension asked for updates. This is what puts
    // the object on the manager's update list.
    if (wantsUpdate)
        updateFlags(OFHasUpdate | OFHasExtensionUpdate, 0);
}

// Takes the object out of play but frees nothing. A direct call also unlinks it from its parent,
// destroys its descendants and queues it with the manager; the descendants get calledDirectly as
// false and do only the first half, staying linked to the tree that is queued as a whole.
void Object::destroy(bool calledDirectly)
{
    WORLD_ASSERT(m_objectCacheId == 0 && !(m_flags & OFIsLocatedInObjectCache),
                 "getObjectCacheID() == 0 && !(getFlags() & OFIsLocatedInObjectCache)")
        << "trying to destroy an cached objects: " << templateName(m_template);
    if (m_isObjectDestroyed)
        return;
    // Set before the extensions are stopped, so that a destroy called from one of their stop
    // methods returns at once.
    m_isObjectDestroyed = true;
    std::vector<std::pair<int, core::IRefCounted*>> extensions(m_objectExtensions.begin(), m_objectExtensions.end());
    for (auto& entry : extensions)
        if (auto* extension = static_cast<IObjectExtension*>(entry.second->queryInterface(kIdObjectExtension)))
            extension->stop();
    if (m_manager)
        m_manager->removeFromCullers(this);
    announceNetworkableDestroyed(this);
    if (!calledDirectly)
        return;
    if (m_parent)
        m_parent->removeChild(this);
    // The tree is gathered into a list before anything in it is destroyed. Entry 0 is this object,
    // so the loop starts at 1.
    std::vector<IObject*> descendants;
    collectObjectTree(m_firstChild ? this : nullptr, descendants, nullptr, nullptr);
    for (std::size_t i = 1; i < descendants.size(); ++i)
        if (!descendants[i]->isObjectDestroyed())
            descendants[i]->destroy(false);
    if (m_manager)
        m_manager->queueDestroy(this);
}

// The earlier value is put back rather than false, so that a quiet destruction nested in another
// does not end the outer one's quiet state. The mark covers only what happens inside this call.
void Object::destroyQuietly()
{
    const bool previous = g_destroyingQuietly;
    g_destroyingQuietly = true;
    destroy(true);
    g_destroyingQuietly = previous;
}

bool Object::isObjectDestroyed()
{
    return m_isObjectDestroyed;
}

// Each child's own call unlinks it from this object, which ends the loop, so the tree is let go
// from the leaves up.
void Object::releaseFromWorld()
{
    if (m_parent)
        m_parent->removeChild(this);
    while (m_firstChild)
        m_firstChild->releaseFromWorld();
    WORLD_ASSERT(m_flags & OFIsActive, "obj->getFlags()&OFIsActive")
        << "Can not destroy an object twice! " << templateName(m_template);
    // Disabling takes the object off the update lists and out of the physics before its reference
    // is dropped.
    updateFlags(OFIsDisabled, 0x17E18);
    // Holders see null from the moment the world lets the object go.
    cutHandleLoose();
    // This may delete the object, so no member may be touched after it.
    release();
}

// Unregisters under the old id before a new one is allocated, and cuts the handle so that
// references to the old identity read null. The recursion covers children and following siblings;
// a root has no next sibling, so a call on a root renews just its own tree.
void Object::renewObjectId()
{
    if (m_manager) {
        m_manager->unregisterObject(this);
        m_objectId = m_manager->allocateObjectId();
        m_manager->registerObject(this);
    }
    cutHandleLoose();
    if (m_firstChild)
        m_firstChild->renewObjectId();
    if (m_nextSibling)
        m_nextSibling->renewObjectId();
}

// --- object cache ----------------------------------------------------------------

std::uint32_t Object::getObjectCacheID()
{
    return m_objectCacheId;
}

// A nonzero id also takes a snapshot of the flags for restoreFromObjectCache, and 0 drops it. The
// snapshot later goes into updateFlags as flags to set, where dirty flags are refused, so the mask
// has to leave those out. Going from one nonzero id to another without 0 between them trips the
// assertion.
void Object::setObjectCacheID(std::uint32_t id)
{
    m_objectCacheId = id;
    if (id != 0) {
        WORLD_ASSERT(m_originalFlags == 0, "m_originalFlags == 0");
        m_originalFlags = (m_flags & 0xCFC3FFDFu) | OFVisualTransformationIsDirty;
    } else {
        m_originalFlags = 0;
    }
}

// Puts the object to sleep in the cache with its tree. Parts that share its cache id stay; the
// others, which do not belong to the cached tree, are deleted.
void Object::disableCachedObject()
{
    WORLD_ASSERT(!(m_flags & OFIsLocatedInObjectCache) && m_objectCacheId > 0,
                 "!(getFlags() & OFIsLocatedInObjectCache) && getObjectCacheID() > 0");
    updateFlags(OFIsLocatedInObjectCache, 0);
    for (IObject* child = m_firstChild; child;) {
        // Read before the child is handled, since deleting the child may unlink it.
        IObject* next = child->getNextSibling();
        if (child->getObjectCacheID() == m_objectCacheId)
            child->disableCachedObject();
        else if (m_manager)
            m_manager->deleteObject(child);
        child = next;
    }
    // A copy is needed here because setExtension erases from the map being walked. Only the object
    // extensions are dropped; the entries of m_extensions stay with the sleeping object.
    std::vector<std::pair<int, core::IRefCounted*>> extensions(m_objectExtensions.begin(), m_objectExtensions.end());
    for (auto& entry : extensions) {
        if (auto* extension = static_cast<IObjectExtension*>(entry.second->queryInterface(kIdObjectExtension)))
            extension->stop();
        setExtension(entry.first, nullptr);
    }
    // Switches the object on again for a moment, so that the later setting of OFIsDisabled counts
    // as a change and updateFlags takes the object off the update lists and out of the physics.
    setDestroyedLook(false);
    vosk::zum::memory::qv_free(m_auxiliary);
    m_auxiliary = nullptr;
    if (!m_parent)
        m_absolute.setIdentity();
    if (IWorldPhysics* physics = getWorldPhysics()) {
        if (void* node = fixedMember(kExtPhysicsNode)) {
            physics->resetNode(node, true);
            physics->setNodeEnabled(node, true);
        }
        if (void* response = fixedMember(kExtResponse)) {
            physics->resetResponse(response);
            physics->setResponseEnabled(response, true);
        }
        if (void* collision = fixedMember(kExtCollision))
            physics->resetCollision(collision);
    }
    updateFlags(OFIsDisabled | OFVisualTransformationIsDirty, 0);
    updateVisualTransformation();
}

// Wakes an object put to sleep by disableCachedObject: flags first, then the template's
// components, then the start of the extensions. The recursion runs over children and following
// siblings, so a call on the root wakes the whole tree.
void Object::restoreFromObjectCache()
{
    IObject* root = getRoot(this);
    WORLD_ASSERT(m_flags & OFIsLocatedInObjectCache, "getFlags() & OFIsLocatedInObjectCache")
        << "Template name: " << templateName(m_template)
        << ", Root template name: " << templateName(root ? root->getTemplate() : nullptr);
    WORLD_ASSERT(m_objectCacheId > 0, "getObjectCacheID() > 0")
        << "Template name: " << templateName(m_template)
        << ", Root template name: " << templateName(root ? root->getTemplate() : nullptr);
    // OFIsDisabled is cleared only if the snapshot lacks it. Passed both as set and as clear, a
    // bit that is currently on would be switched off, and an object that was disabled before
    // caching would come back enabled.
    updateFlags(m_originalFlags, OFIsLocatedInObjectCache | ((m_originalFlags & OFIsDisabled) ? 0u : OFIsDisabled));
    // The object lives again: it was marked destroyed when it went into the
    // cache.
    m_isObjectDestroyed = false;
    // Must come before the start loop, because the object extensions were dropped on the way into
    // the cache and have to be created anew.
    if (m_template)
        m_template->createRuntimeComponents(this);
    std::vector<std::pair<int, core::IRefCounted*>> extensions(m_objectExtensions.begin(), m_objectExtensions.end());
    for (auto& entry : extensions)
        if (auto* extension = static_cast<IObjectExtension*>(entry.second->queryInterface(kIdObjectExtension)))
            extension->start(this);
    IWorldPhysics* physics = getWorldPhysics();
    // A negative rest state is raised to 0; other values are left alone.
    if (void* node = fixedMember(kExtPhysicsNode); node && physics && physics->getNodeRestState(node) < 0)
        physics->setNodeRestState(node, 0);
    WORLD_ASSERT((m_flags & OFIsDisabled) == (m_originalFlags & OFIsDisabled),
                 "(getFlags() & OFIsDisabled) == (m_originalFlags & OFIsDisabled)");
    if (m_firstChild)
        m_firstChild->restoreFromObjectCache();
    if (m_nextSibling)
        m_nextSibling->restoreFromObjectCache();
}

// --- culler entries ----------------------------------------------------------------

void Object::setCullerObject(ICullerObject* entry)
{
    // The object only remembers the entry; it does not free it in its destructor.
    m_cullerObject = entry;
}

ICullerObject* Object::getCullerObject()
{
    return m_cullerObject;
}

void Object::setLatencyCullerObject(ICullerObject* entry)
{
    m_latencyCullerObject = entry;
}

ICullerObject* Object::getLatencyCullerObject()
{
    return m_latencyCullerObject;
}

// --- extensions ------------------------------------------------------------------

int Object::fixedSlotOf(int id)
{
    // The limit of 32 comes from m_fixedRegistered, where a slot is one bit of an unsigned word.
    static_assert(kFixedCount == kFixedExtensionCount && kFixedExtensionCount <= 32);
    // The cast keeps the index in 0 to 72 even for a negative id. The compare is needed because
    // other ids share remainders: 50519 also leaves 3, but slot 7 holds 50446, so the result is
    // -1.
    const int slot = kSlotTable.slotOf[static_cast<unsigned>(id) % kSlotModulus];
    return slot >= 0 && kFixedIds[slot] == id ? slot : -1;
}

// Null for an id outside the fixed list as well as for an empty slot. No reference is added.
void* Object::fixedMember(int id) const
{
    const int slot = fixedSlotOf(id);
    return slot < 0 ? nullptr : m_fixed[slot];
}

// Registers an extension under an id, replaces the one there, or removes it when given null. The
// object takes its own reference. An id stands in at most one of the two maps: m_objectExtensions
// if the extension answers to kIdObjectExtension, otherwise m_extensions.
void Object::setExtension(int id, core::IRefCounted* extension)
{
    IObjectExtension* objectExtension = nullptr;
    if (extension) {
        objectExtension = static_cast<IObjectExtension*>(extension->queryInterface(kIdObjectExtension));
        if (objectExtension)
            objectExtension->setObject(this);
    }
    const int slot = fixedSlotOf(id);
    if (slot >= 0) {
        // The pointer is kept as the id's own interface, which saves the query on later reads. It
        // may be null for a registered extension that does not answer to its id; getExtension then
        // goes on to the maps.
        m_fixed[slot] = extension ? extension->queryInterface(id) : nullptr;
        // The radius and the box are worked out from the collision, so replacing it makes the
        // stored radii stale.
        if (id == kExtCollision || id == kExtGeometry)
            markBoundingRadiusDirty();
        else if (id == kExtResponse)
            tellRootResponseTreeChanged();
    }
    // Taken before the previous one is released: setting the same extension again moves its count
    // from 1 to 2 and back to 1, where the other order would delete it.
    if (extension)
        extension->addRef();
    core::IRefCounted* previous = nullptr;
    // Both maps are searched because the replacement may be of the other kind than the extension
    // it replaces.
    for (auto* map : {&m_extensions, &m_objectExtensions}) {
        auto it = map->find(id);
        if (it != map->end()) {
            previous = it->second;
            map->erase(it);
        }
    }
    if (extension)
        (objectExtension ? m_objectExtensions : m_extensions)[id] = extension;
    if (slot >= 0) {
        if (extension)
            m_fixedRegistered |= 1u << slot;
        else
            m_fixedRegistered &= ~(1u << slot);
    }
    // Left to the end, so that if this deletes the old extension and its destructor calls back,
    // the maps and slots already show the new state.
    if (previous)
        previous->release();
}

// Tries the cheapest way first: the registered bit, then the stored pointer, then the maps. No
// reference is added for the caller.
void* Object::getExtension(int id, int interfaceId)
{
    const int slot = fixedSlotOf(id);
    if (slot >= 0) {
        // A fixed id with nothing registered needs no search of the maps.
        if (!(m_fixedRegistered & (1u << slot)))
            return nullptr;
        // The stored pointer is the interface named by the id itself, so it only answers when the
        // same number is asked for as interface.
        if (m_fixed[slot] && id == interfaceId)
            return m_fixed[slot];
    }
    for (auto* map : {&m_extensions, &m_objectExtensions}) {
        auto it = map->find(id);
        if (it != map->end())
            return it->second->queryInterface(interfaceId);
    }
    return nullptr;
}

// Extensions registered during the pass wait for the next one. The object itself is not held here,
// so the caller must make sure that it outlives the pass.
void Object::updateObjectExtensions(float dt)
{
    // Held for the pass: an extension's step may take the object out of
    // the game, which releases its extensions.
    // An object carries a few extensions: they are held on the stack, and
    // only a longer list takes a heap block.
    constexpr std::size_t kOnStack = 16;
    core::IRefCounted* onStack[kOnStack];
    std::vector<core::IRefCounted*> onHeap;
    const std::size_t count = m_objectExtensions.size();
    core::IRefCounted** held = onStack;
    if (count > kOnStack) {
        onHeap.resize(count);
        held = onHeap.data();
    }
    std::size_t n = 0;
    for (auto& entry : m_objectExtensions) {
        entry.second->addRef();
        held[n++] = entry.second;
    }
    // The destroyed mark is tested anew for each extension: once it is set the remaining ones are
    // not stepped, but their references are still given back.
    for (std::size_t i = 0; i < n; ++i) {
        core::IRefCounted* counted = held[i];
        if (!m_isObjectDestroyed)
            if (auto* extension = static_cast<IObjectExtension*>(counted->queryInterface(kIdObjectExtension)))
                extension->onObjectUpdate(dt);
        counted->release();
    }
}

// Indexes without a check, which holds only as long as kExtNetworkable stays in kFixedIds;
// otherwise the slot would be -1.
void* Object::getNetworkable()
{
    return m_fixed[fixedSlotOf(kExtNetworkable)];
}

// --- flags -----------------------------------------------------------------------

void Object::disableStep(bool disabled)
{
    // updateFlags calls this before it stores the new flags, so m_flags still shows the old state
    // here and the direction comes in as the parameter.
    if (!m_parent)
        queueRootCullerUpdate(this);
    markBoundingRadiusDirty();
    tellRootResponseTreeChanged();
    IWorldPhysics* physics = getWorldPhysics();
    if (!physics)
        return;
    void* node = fixedMember(kExtPhysicsNode);
    if (disabled) {
        if (node)
            physics->removeNode(node);
        physics->removeResponseObject(this);
    } else {
        if (node)
            physics->addNode(node);
        physics->addResponseObject(this);
    }
}

// The one place where flags change together with what depends on them. The steps look at newly and
// gone, the bits that really change, while m_flags keeps the old state until it is stored near the
// end. Code that writes m_flags directly skips all of these effects.
void Object::updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags)
{
    WORLD_ASSERT(!(setFlags & kObjectDirtyFlags),
                 "!(setFlags & (OFBoundingRadiusHasChanged | OFVisualBoundingRadiusIsDirty | "
                 "OFPhysicBoundingRadiusIsDirty | OFTransformationHasChanged | OFTransformationIsDirty | "
                 "OFInvTransformationIsDirty))")
        << "Shouldn't use updateFlags() set for OFBoundingRadiusIsDirty | OFTransformationHasChanged | "
           "OFTransformationIsDirty | OFInvTransformationIsDirty";
    // With flags 0110, set 0011 and clear 0100, newly is 0001 and gone is 0100, which ends in
    // 0011. A bit passed in both arguments flips, since it counts as new when it was off and as
    // gone when it was on.
    const std::uint32_t newly = setFlags & ~m_flags;
    std::uint32_t gone = clearFlags & m_flags;
    if (!newly && !gone)
        return;

    // The object leaves the lists but keeps OFHasUpdate and OFHasFrameUpdate, which is how
    // enabling it later knows where to put it back.
    if (newly & OFIsDisabled) {
        if (m_manager && (m_flags & OFHasUpdate))
            m_manager->removeUpdateObject(this);
        if (m_manager && (m_flags & OFHasFrameUpdate))
            m_manager->removeFrameUpdateObject(this);
        disableStep(true);
    } else if (gone & OFIsDisabled) {
        // The flags as they will be after this call, so that an update flag raised together with
        // the enabling also gets its list entry.
        const std::uint32_t result = (m_flags | newly) & ~gone;
        if (m_manager && (result & OFHasUpdate) && !(gone & OFHasUpdate))
            m_manager->addUpdateObject(this);
        if (m_manager && (result & OFHasFrameUpdate) && !(gone & OFHasFrameUpdate))
            m_manager->addFrameUpdateObject(this);
        // The update lists of a disabled object are not touched when only its update flags change;
        // that is why the next branch tests for it.
        disableStep(false);
    } else if (!(m_flags & OFIsDisabled) && m_manager) {
        if (newly & OFHasFrameUpdate)
            m_manager->addFrameUpdateObject(this);
        else if (gone & OFHasFrameUpdate)
            m_manager->removeFrameUpdateObject(this);
        if (newly & OFHasUpdate)
            m_manager->addUpdateObject(this);
        else if (gone & OFHasUpdate)
            m_manager->removeUpdateObject(this);
    }

    // The manager is called with the name already in m_name, so setName has to store it before
    // raising OFIsNamed.
    if (m_manager) {
        if (newly & OFIsNamed)
            m_manager->registerObjectName(this);
        else if (gone & OFIsNamed)
            m_manager->unregisterObjectName(this);
    }

    // A root has no parent to take a transformation from, so the clearing is cancelled for it.
    // addChild therefore sets the parent first and clears the flag afterwards.
    if (gone & OFHasRootTransformation) {
        markTransformationDirty();
        if (!m_parent)
            gone &= ~OFHasRootTransformation;
    } else if (newly & OFHasRootTransformation) {
        markTransformationDirty();
    }

    if (newly & OFIsDynamic) {
        for (IObject* c = m_firstChild; c; c = c->getNextSibling())
            c->updateFlags(OFHasDynamicParent, 0);
    } else if (gone & OFIsDynamic) {
        for (IObject* c = m_firstChild; c; c = c->getNextSibling())
            c->updateFlags(0, OFHasDynamicParent);
    }

    // Hands the mark on down the tree. Clearing stops at an object that is dynamic itself, because
    // its children still have a dynamic parent: if the top of three nested objects stops being
    // dynamic while the middle one is, the lowest keeps its mark.
    if (newly & OFHasDynamicParent) {
        for (IObject* c = m_firstChild; c; c = c->getNextSibling())
            c->updateFlags(OFHasDynamicParent, 0);
    } else if ((gone & OFHasDynamicParent) && !(m_flags & OFIsDynamic)) {
        for (IObject* c = m_firstChild; c; c = c->getNextSibling())
            c->updateFlags(0, OFHasDynamicParent);
    }

    // Only roots are entered in or taken out of the cullers here; parts are skipped.
    if (!m_parent && m_manager) {
        if (newly & OFIsInGrid)
            m_manager->onObjectMoved(this);
        else if (gone & OFIsInGrid)
            m_manager->removeFromCullers(this);
    }

    // Uses m_flags as it is now, not as at the start, so that dirty bits raised by the steps above
    // are kept.
    m_flags = (m_flags | newly) & ~gone;

    // Comes after the store, unlike the steps above, so code called from here that reads the flags
    // sees the new ones.
    if ((newly | gone) & OFHasCollision) {
        if (IWorldPhysics* physics = getWorldPhysics()) {
            if (newly & OFHasCollision)
                physics->addResponseObject(this);
            else
                physics->removeResponseObject(this);
        }
        tellRootResponseTreeChanged();
    }
}

// Changes the children and everything below them, but not this object. The next sibling is read
// first in case a flag change unlinks the child.
void Object::updateDescendantFlags(std::uint32_t setFlags, std::uint32_t clearFlags)
{
    for (IObject* c = m_firstChild; c;) {
        IObject* next = c->getNextSibling();
        c->updateFlags(setFlags, clearFlags);
        c->updateDescendantFlags(setFlags, clearFlags);
        c = next;
    }
}

// --- name ------------------------------------------------------------------------

const std::string& Object::getName()
{
    return m_name;
}

// A named object is unregistered while m_name still holds the old name, then registered under the
// new one. The first name goes through OFIsNamed, which registers it in updateFlags; an empty
// string raises the flag too.
void Object::setName(const std::string& name)
{
    if ((m_flags & OFIsNamed) && m_manager) {
        m_manager->unregisterObjectName(this);
        m_name = name;
        m_manager->registerObjectName(this);
        return;
    }
    m_name = name;
    updateFlags(OFIsNamed, 0);
}

// --- transformations -------------------------------------------------------------

const math::Mat4& Object::getAbsoluteTransformation()
{
    // Computed on demand, asking up through the parents as far as needed. A part at (0, 2, 0)
    // under an unrotated parent at (10, 0, 0) comes out at (10, 2, 0). An object with
    // OFHasRootTransformation keeps m_absolute as it was set.
    if ((m_flags & OFTransformationIsDirty) && !(m_flags & OFHasRootTransformation) && m_parent)
        m_absolute.multiplyAffine(m_relative ? *m_relative : math::Mat4::identity(),
                                  m_parent->getAbsoluteTransformation());
    m_flags &= ~OFTransformationIsDirty;
    return m_absolute;
}

math::Vec3 Object::getAbsolutePosition()
{
    return getAbsoluteTransformation().getTranslation();
}

// The matrix is allocated on first use and kept until the destructor. The method used is for a
// rotation with a translation, without scale. The reference stays good, but its contents change
// with the object.
const math::Mat4& Object::getInvAbsoluteTransformation()
{
    if (!m_inverseAbsolute) {
        m_inverseAbsolute = new math::Mat4();
        m_flags |= OFInvTransformationIsDirty;
    }
    if (m_flags & OFInvTransformationIsDirty) {
        m_inverseAbsolute->setInverseOrthonormal(getAbsoluteTransformation());
        m_flags &= ~OFInvTransformationIsDirty;
    }
    return *m_inverseAbsolute;
}

const math::Mat4& Object::getRenderTransformation()
{
    return getAbsoluteTransformation();
}

// For a part, the world position is turned into the parent's space: (12, 0, 0) under an unrotated
// parent at (10, 0, 0) is stored as (2, 0, 0). m_relative exists whenever there is a parent;
// setParent sees to that.
void Object::setAbsolutePosition(const math::Vec3& position)
{
    if (m_parent) {
        math::Vec3 local;
        m_parent->getInvAbsoluteTransformation().transformPoint(position, local);
        m_relative->setTranslation(local);
        // A parent's radius includes the distance to its parts, so moving a part makes it stale.
        // Moving a root changes no radius.
        markBoundingRadiusDirty();
    } else {
        m_absolute.setTranslation(position);
    }
    markTransformationDirty();
    if (!m_parent)
        queueRootCullerUpdate(this);
}

void Object::setAbsoluteTransformation(const math::Mat4& transformation)
{
    if (m_parent) {
        const math::Vec3 before = m_relative->getTranslation();
        m_relative->multiplyAffine(transformation, m_parent->getInvAbsoluteTransformation());
        // The limit is on the squared length, so shifts of up to 0.01 leave the radii alone.
        // Rotation alone does not count, since tellRadius uses only a child's distance and radius.
        if (math::Vec3::vectorTo(before, m_relative->getTranslation()).lengthSquared() > 0.0001f)
            markBoundingRadiusDirty();
    } else {
        m_absolute = transformation;
    }
    markTransformationDirty();
    if (!m_parent)
        queueRootCullerUpdate(this);
}

void Object::zeroTransformation()
{
    m_absolute = math::Mat4::zero();
    markTransformationDirty();
    if (!m_parent)
        queueRootCullerUpdate(this);
}

math::Vec3 Object::getPosition()
{
    return m_parent ? m_relative->getTranslation() : m_absolute.getTranslation();
}

const math::Mat4& Object::getTransformation()
{
    return m_parent ? *m_relative : m_absolute;
}

// Does nothing on a root, which is placed with setAbsolutePosition. The distance is compared
// before the write because it needs the old translation.
void Object::setPosition(const math::Vec3& position)
{
    if (!m_parent)
        return;
    if (math::Vec3::vectorTo(m_relative->getTranslation(), position).lengthSquared() > 0.0001f)
        markBoundingRadiusDirty();
    m_relative->setTranslation(position);
    markTransformationDirty();
}

void Object::setTransformation(const math::Mat4& transformation)
{
    if (!m_parent)
        return;
    if (math::Vec3::vectorTo(m_relative->getTranslation(), transformation.getTranslation()).lengthSquared() > 0.0001f)
        markBoundingRadiusDirty();
    *m_relative = transformation;
    markTransformationDirty();
}

const math::Vec3& Object::getAbsolutePositionSecondary()
{
    return m_positionSecondary;
}

void Object::setAbsolutePositionSecondary(const math::Vec3& position)
{
    m_positionSecondary = position;
}

const math::Vec3& Object::getRotationSecondary()
{
    return m_rotationSecondary;
}

void Object::setRotationSecondary(const math::Vec3& rotation)
{
    m_rotationSecondary = rotation;
}

void Object::updateVisualTransformation()
{
    // The geometry is the drawing side's; the server has none to update.
}

// --- hierarchy -------------------------------------------------------------------

IObject* Object::getFirstChild()
{
    return m_firstChild;
}

void Object::addChild(IObject* child)
{
    // A null child, or one that is already here, is ignored.
    if (!child || child->getParent() == this)
        return;
    // An object never becomes a part of its own tree.
    for (IObject* o = this; o; o = o->getParent()) {
        if (o == child) {
            QV_LOG << "Object: " << templateName(child->getTemplate()) << " cannot become a child of its own part "
                   << templateName(m_template);
            return;
        }
    }
    for (IObject* o = this; o; o = o->getParent())
        WORLD_ASSERT(o->getTemplate() != child->getTemplate(), "parent->getTemplate() != child->getTemplate()")
            << "Trying to add parent as child!! Check naming in maya! (Parent name:)" << templateName(o->getTemplate());
    WORLD_ASSERT(!m_isObjectDestroyed, "!isObjectDestroyed()")
        << "don't add children to objects that are queued for destruction";
    IWorldPhysics* physics = getWorldPhysics();
    // Only a tree's root stands as a response object of its own; removeChild adds the child back
    // when it leaves.
    if (physics)
        physics->removeResponseObject(child);
    // Has to come before the child is linked in, because setParent takes it out of its old
    // parent's chain and clears its m_nextSibling.
    child->setParent(this);
    if (m_firstChild) {
        m_firstChild->appendSibling(child);
    } else {
        m_firstChild = child;
        updateFlags(OFHasChildren, 0);
    }
    if (m_flags & OFIsDynamic)
        child->updateFlags(OFHasDynamicParent, 0);
    // Has to follow setParent, which reports a child with OFIsInGrid to the manager as moved; as a
    // part it must not keep an entry of its own.
    if ((child->getFlags() & OFIsInGrid) && m_manager)
        m_manager->removeFromCullers(child);
    child->updateFlags(0, OFHasRootTransformation);
    // The child starts at the parent's origin whatever its place in the world was, so a caller
    // sets its position after adding it.
    child->setTransformation(math::Mat4::identity());
    markBoundingRadiusDirty();
    tellRootResponseTreeChanged();
    if (physics) {
        if (void* node = impl(child)->fixedMember(kExtPhysicsNode))
            physics->resetNode(node, true);
        if (void* response = impl(child)->fixedMember(kExtResponse))
            physics->resetResponse(response);
    }
}

// Unlinks the child, which becomes a root and keeps its place in the world. It is not released;
// its references stay as they are.
void Object::removeChild(IObject* child)
{
    if (!child || child->getParent() != this)
        return;
    // Called while the link still stands, because afterwards getRoot would return the child itself
    // and the old root would not be told.
    impl(child)->tellRootResponseTreeChanged();
    if (child == m_firstChild) {
        // Read before setParent, which clears the child's m_nextSibling; in the other order the
        // remaining children would be lost.
        m_firstChild = child->getNextSibling();
        child->setParent(nullptr);
        if (!m_firstChild)
            updateFlags(0, OFHasChildren);
    } else if (m_firstChild) {
        m_firstChild->removeSibling(child);
    }
    if (IWorldPhysics* physics = getWorldPhysics()) {
        physics->addResponseObject(child);
        if (void* node = impl(child)->fixedMember(kExtPhysicsNode))
            physics->resetNode(node, true);
        if (void* response = impl(child)->fixedMember(kExtResponse))
            physics->resetResponse(response);
    }
}

// Appends at the end, so children keep the order in which they were added. The cost grows with the
// number of siblings.
void Object::appendSibling(IObject* object)
{
    IObject* last = this;
    while (last->getNextSibling())
        last = last->getNextSibling();
    impl(last)->m_nextSibling = object;
}

// Searches only behind this object, so removeChild handles the first child itself. The chain is
// closed over the object before setParent clears its link.
void Object::removeSibling(IObject* object)
{
    for (IObject* prev = this; prev; prev = prev->getNextSibling()) {
        if (prev->getNextSibling() == object) {
            impl(prev)->m_nextSibling = object->getNextSibling();
            object->setParent(nullptr);
            return;
        }
    }
}

void Object::setParent(IObject* parent)
{
    // Changes only the child's side of the link; addChild and removeChild keep the parent's chain
    // of children. The absolute transformation is brought up to date below while the old parent
    // and m_relative still exist, since it is what a new root goes on with.
    if (parent == m_parent)
        return;
    // A part that leaves its parent keeps its place in the world.
    if (m_parent)
        getAbsoluteTransformation();
    // removeChild comes back into this method with null, so from here on the object is a root and
    // is then attached to the new parent.
    if (m_parent && parent)
        m_parent->removeChild(this);
    m_parent = parent;
    m_nextSibling = nullptr;
    if (parent) {
        if (!m_relative)
            m_relative = new math::Mat4();
        else
            m_relative->setIdentity();
        m_flags &= ~OFIsRoot;
    } else {
        delete m_relative;
        m_relative = nullptr;
        m_flags |= OFIsRoot;
    }
    // Safe from spilling over to the old siblings because m_nextSibling has just been cleared:
    // only this object and what is below it lose their cached root.
    clearRootCache();
    vosk::zum::memory::qv_free(m_auxiliary);
    m_auxiliary = nullptr;
    if (!parent)
        updateFlags(OFHasRootTransformation, OFHasDynamicParent);
    markTransformationDirty();
    if (!parent)
        queueRootCullerUpdate(this);
    if ((m_flags & OFIsInGrid) && m_manager)
        m_manager->onObjectMoved(this);
    markBoundingRadiusDirty();
}

// Goes below an object only if it had a cached root, so it relies on no part holding one under a
// parent that has none.
void Object::clearRootCache()
{
    if (m_nextSibling)
        m_nextSibling->clearRootCache();
    if (m_cachedRoot) {
        m_cachedRoot = nullptr;
        if (m_firstChild)
            m_firstChild->clearRootCache();
    }
}

// --- bounding volumes ------------------------------------------------------------

float Object::tellRadius(bool physic)
{
    // One body serves both radii, which have their own dirty flag and stored value.
    const std::uint32_t dirtyFlag = physic ? OFPhysicBoundingRadiusIsDirty : OFVisualBoundingRadiusIsDirty;
    float& cached = physic ? m_physicBoundingRadius : m_boundingRadius;
    // A disabled object counts as 0 but stays dirty, so the real radius is computed once it is
    // enabled again.
    if (m_flags & OFIsDisabled) {
        cached = 0.0f;
        m_flags |= dirtyFlag;
        return 0.0f;
    }
    if (!(m_flags & dirtyFlag))
        return cached;
    float r = 0.0f;
    void* collision = fixedMember(kExtCollision);
    IWorldPhysics* physics = getWorldPhysics();
    if (collision && physics)
        r = physics->getCollisionRadius(collision);
    // Without a collision the visual radius would come from the geometry,
    // which only the drawing side has.
    r += getExtraBoundingRadius();
    for (IObject* c = m_firstChild; c; c = c->getNextSibling()) {
        if (!physic && c->getClassId() == kClassIdLightSourceObject)
            continue;
        const float childRadius = physic ? c->getPhysicBoundingRadius() : c->getBoundingRadius();
        // With an own radius of 2 and a child of radius 1 at distance 4, the result is max(2, 1 +
        // 4) = 5. A child of radius 0 adds nothing, however far away it is.
        if (childRadius > 0.0f)
            r = std::max(r, childRadius + c->getPosition().length());
    }
    // Differences of up to 0.0001 keep the stored value, so rounding does not count as a change.
    if (std::fabs(r - cached) > 0.0001f) {
        m_flags |= OFBoundingRadiusHasChanged;
        cached = r;
    }
    m_flags &= ~dirtyFlag;
    return cached;
}

float Object::getBoundingRadius()
{
    return tellRadius(false);
}

float Object::getPhysicBoundingRadius()
{
    return tellRadius(true);
}

float Object::getExtraBoundingRadius()
{
    return 0.0f;
}

// Builds the box in the object's own space from its collision and, recursively, its children's
// boxes. box.valid tells the level above whether there was anything to include.
void Object::computeBox(BoundingBox& box, bool physic)
{
    bool have = false;
    void* collision = fixedMember(kExtCollision);
    IWorldPhysics* physics = getWorldPhysics();
    // For the physic box, a part's own collision counts only if its template is a spring; a root's
    // always does. The children of a skipped part are still visited.
    const bool useOwn = !physic || !m_parent || (m_template && m_template->getClassId() == kClassIdSpringTemplate);
    if (collision && physics && useOwn)
        have = physics->getCollisionBox(collision, box.min, box.max);
    for (IObject* c = m_firstChild; c; c = c->getNextSibling()) {
        BoundingBox childBox;
        impl(c)->computeBox(childBox, physic);
        if (!childBox.valid)
            continue;
        math::Vec3 corners[2];
        const math::Mat4& t = c->getTransformation();
        t.transformPoint(childBox.min, corners[0]);
        t.transformPoint(childBox.max, corners[1]);
        for (const math::Vec3& p : corners) {
            if (!have) {
                box.min = p;
                box.max = p;
                have = true;
                continue;
            }
            // Rotation can swap which corner is the smaller on an axis, so both corners go through
            // both min and max.
            box.min = math::Vec3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
            box.max = math::Vec3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
        }
    }
    box.valid = have ? 1 : 0;
}

// The box is computed on the first call and afterwards only when refresh is asked for; the dirty
// flags play no part. The object owns it, and a refresh rewrites it in place.
const BoundingBox* Object::getBoundingBox(bool refresh)
{
    if (!m_boundingBox) {
        m_boundingBox = new BoundingBox();
        refresh = true;
    }
    if (refresh) {
        computeBox(*m_boundingBox, false);
        m_boundingBox->valid = 1;
    }
    return m_boundingBox;
}

// Computed once and then kept for the object's life, whatever changes later.
const BoundingBox* Object::getPhysicBoundingBox()
{
    if (!m_physicBoundingBox) {
        m_physicBoundingBox = new BoundingBox();
        computeBox(*m_physicBoundingBox, true);
        m_physicBoundingBox->valid = 1;
    }
    return m_physicBoundingBox;
}

// --- plain members and hooks -----------------------------------------------------

void Object::updateVisual(float, int) {}
void Object::handleFrameUpdate(float) {}
void Object::update(float, int) {}
void Object::handleEvent(int, int, int) {}
// Called by initialize after the template's flags are applied and before the extensions start.
void Object::onInitialize() {}

bool Object::onHit(IObject*, const math::Vec3&, const math::Vec3&, const math::Vec3&, int, int,
                   const CollisionHit*, const CollisionHit*)
{
    return true;
}

int Object::getPhysicsFrequency()
{
    return m_physicsFrequency;
}

int Object::getUpdateGroup()
{
    return m_updateGroup;
}

void Object::setUpdateGroup(int group)
{
    m_updateGroup = group;
}

int Object::getGeometryPart()
{
    return 0;
}

bool Object::hasCollisionOfType(int type)
{
    void* collision = fixedMember(kExtCollision);
    IWorldPhysics* physics = getWorldPhysics();
    return collision && physics && physics->collisionHasType(collision, type);
}

int Object::getMaterial()
{
    return 0;
}

// Since it works through OFIsDisabled, the destroyed look also takes the object off the update
// lists and out of the physics, and its radius reads as 0.
bool Object::setDestroyedLook(bool destroyed)
{
    // Without a geometry of two looks the destroyed look is the object
    // switched off.
    if (destroyed)
        updateFlags(OFIsDisabled, 0);
    else
        updateFlags(0, OFIsDisabled);
    markBoundingRadiusDirty();
    return true;
}

IObject* Object::getAttachedObject()
{
    return nullptr;
}

std::uint8_t Object::getInheritedValue()
{
    return m_inheritedValue;
}

void Object::setInheritedValue(std::uint8_t value)
{
    m_inheritedValue = value;
}

std::uint8_t Object::getChildIndex()
{
    return m_childIndex;
}

void Object::setChildIndex(std::uint8_t index)
{
    m_childIndex = index;
}

void Object::setIntAttribute(int value)
{
    m_intAttribute = value;
}

int Object::getIntAttribute()
{
    return m_intAttribute;
}

void Object::setIsOvergrowth(bool value)
{
    m_isOvergrowth = value;
}

bool Object::getIsOvergrowth()
{
    return m_isOvergrowth;
}

// Setting this in one of the three modes named below destroys the object at once, as a direct
// call. Setting it to false only stores the value.
void Object::setNotInAI(bool value)
{
    m_notInAI = value;
    if (!value)
        return;
    IWorldGame* game = getWorldGame();
    if (!game)
        return;
    const std::string mode = game->getGameModeName();
    if (mode == "sp1" || mode == "gpm_sp" || mode == "gpm_coop")
        destroy(true);
}

bool Object::getNotInAI()
{
    return m_notInAI;
}

void Object::setLightSourceMask(int)
{
    // Forwarded to a geometry; the server has none.
}

int Object::getLightSourceMask()
{
    return 7;
}

bool Object::getDisableChildren()
{
    return m_disableChildren;
}

// Reaches the direct children only, and only those present at the time of the call.
void Object::setDisableChildren(bool value)
{
    m_disableChildren = value;
    for (IObject* c = m_firstChild; c; c = c->getNextSibling())
        if (value)
            c->updateFlags(OFIsDisabled, 0);
        else
            c->updateFlags(0, OFIsDisabled);
}

std::string Object::getDebugText()
{
    return std::string();
}

void Object::appendValue(int value)
{
    m_valueList.push_back(value);
}

const std::vector<int>& Object::getValueList()
{
    return m_valueList;
}

std::uint8_t Object::getByteAttribute()
{
    return m_byteAttribute;
}

void Object::setByteAttribute(std::uint8_t value)
{
    m_byteAttribute = value;
}

// --- console text ----------------------------------------------------------------

bool Object::saveConsoleLines(std::ostream& stream)
{
    // The lines are gathered here and written to the stream at the end, so a skipped object leaves
    // nothing half written. The classic locale keeps the decimal sign a point, as in 1.5, whatever
    // the program's locale is.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // Names are written as script words; an object whose name or template
    // name cannot be written safely is left out of the file.
    std::string create = "Object.create ";
    std::string name = "Object.name ";
    if (!appendScriptName(create, templateName(m_template)) || (!m_name.empty() && !appendScriptName(name, m_name))) {
        QV_LOG << "Object " << m_objectId << " is left out of the saved script: its name or its template's name "
               << "holds a quote or a control character";
        // Returns true as for a written object, so the caller cannot tell that this one was
        // skipped.
        return true;
    }
    text << create << " \n";
    if (!m_name.empty())
        text << name << "\n";
    // World coordinates, for a part as well. The stream's default precision is six significant
    // digits, so 1234.567 is written as 1234.57.
    const math::Vec3 p = getAbsolutePosition();
    text << "Object.absolutePosition " << p.x << "/" << p.y << "/" << p.z << "\n";
    math::Vec3 angles;
    getAbsoluteTransformation().getRotation(angles);
    const float a = angles.x;
    const float b = angles.y;
    const float c = angles.z;
    // The spacing of float values at 1. An object whose three angles are all within it gets no
    // rotation line.
    constexpr float kEpsilon = 1.1920929e-7f;
    if (std::fabs(a) > kEpsilon || std::fabs(b) > kEpsilon || std::fabs(c) > kEpsilon)
        text << "Object.rotation " << a << "/" << b << "/" << c << "\n";
    stream << text.str();
    return true;
}

} // namespace world
