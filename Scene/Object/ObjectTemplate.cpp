/*
 * Keeps the state common to templates and manages the components that extend the objects made from
 * them. The component map holds one reference to each component, taken in setComponent and given
 * back on replacement, removal or destruction. createComponent and deleteComponent build a
 * component by class name and go through setComponent, so the reference rule lives in one place.
 * createRuntimeComponents and removeRuntimeComponents carry the map's contents over to a single
 * object. write and read share one little-endian record. Several property methods are plain
 * defaults here: their setters do nothing and their getters return a fixed value.
 */
#include "Scene/Object/ObjectTemplate.h"

#include "Core/ClassManager.h"
#include "IO/File/Stream.h"
#include "IO/File/StreamReading.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldServices.h"

#include <vector>

namespace world {

namespace {

const char* const kComponentClassPrefix = "vosk.zum.world.TemplateComponent.";

// The caller receives a reference it must release. Null comes back without a class manager, and
// both callers then do nothing.
ITemplateComponent* makeComponent(const std::string& name)
{
    if (!core::g_classManager)
        return nullptr;
    return static_cast<ITemplateComponent*>(
        core::g_classManager->createObjectByName(kComponentClassPrefix + name, kIdTemplateComponent));
}

// Lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00. readU32 puts the
// bytes together in the same order, so the two must change together.
void putU32(std::uint8_t* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A short read returns false and leaves value as it was.
bool readU32(io::IStream& stream, std::uint32_t& value)
{
    std::uint8_t bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
            std::uint32_t(bytes[3]) << 24;
    return true;
}

} // namespace

ObjectTemplate::ObjectTemplate() = default;

ObjectTemplate::~ObjectTemplate()
{
    // The map is emptied before the first release, so a component that looks back at its template
    // while it goes finds no entries instead of half-released ones.
    TemplateComponentMap components;
    components.swap(m_components);
    for (auto& entry : components)
        entry.second->release();
}

void* ObjectTemplate::queryInterface(int interfaceId)
{
    // The pointer is cast to the interface before it turns into void*, because callers cast it
    // straight back with no adjustment. No reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdObjectTemplate)
        return static_cast<IObjectTemplate*>(this);
    if (interfaceId == kIdConsoleSaveable)
        return static_cast<IConsoleSaveable*>(&m_consoleSaveable);
    return nullptr;
}

int ObjectTemplate::getClassId()
{
    return kClassIdObjectTemplate;
}

void ObjectTemplate::postCreate() {}

bool ObjectTemplate::write(io::IStream& stream)
{
    // The record is the name's length, the name and the flags, built whole so that it goes out in
    // one write. A name of 3 characters makes 11 bytes, with the flags at offset 7.
    std::vector<std::uint8_t> bytes(8 + m_networkableInfo.size());
    putU32(bytes.data(), static_cast<std::uint32_t>(m_networkableInfo.size()));
    std::copy(m_networkableInfo.begin(), m_networkableInfo.end(), bytes.begin() + 4);
    putU32(bytes.data() + 4 + m_networkableInfo.size(), m_flags);
    return stream.write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size();
}

bool ObjectTemplate::read(io::IStream& stream)
{
    std::uint32_t length = 0;
    if (!readU32(stream, length))
        return false;
    m_networkableInfo.clear();
    // A signed length below 1 is an empty name.
    if (static_cast<std::int32_t>(length) > 0) {
        if (length > stream.getAvailableBytes()) {
            // The record ends early: nothing of it is taken.
            stream.skip(stream.getAvailableBytes());
            // The length is checked before any space is set aside for the name, so a huge value in
            // a damaged record costs no memory. The rest of the stream is consumed as well,
            // leaving it at its end.
            return false;
        }
        // The length is only as good as the stream's declared size.
        std::string text;
        if (!io::readExactly(stream, length, text))
            return false;
        m_networkableInfo = std::move(text);
    }
    // The flags go through a local, so a record that stops inside them leaves m_flags unchanged.
    std::uint32_t flags = 0;
    if (!readU32(stream, flags))
        return false;
    m_flags = flags;
    return true;
}

void ObjectTemplate::setName(const std::string& name)
{
    m_name = name;
}

const std::string& ObjectTemplate::getName()
{
    return m_name;
}

void ObjectTemplate::setTemplateId(int id)
{
    m_templateId = id;
}

int ObjectTemplate::getTemplateId()
{
    return m_templateId;
}

std::uint32_t ObjectTemplate::getFlags()
{
    return m_flags;
}

void ObjectTemplate::updateFlags(std::uint32_t setFlags, std::uint32_t clearFlags)
{
    // Clearing comes last, so a bit given in both arguments ends up cleared: flags 1 with set 6
    // and clear 4 become 7 and then 3.
    m_flags = (m_flags | setFlags) & ~clearFlags;
}

IObjectTemplate* ObjectTemplate::castToClass(int classId)
{
    return classId == kClassIdObjectTemplate ? this : nullptr;
}

// --- components ------------------------------------------------------------------

void ObjectTemplate::setComponent(int familyId, core::IRefCounted* component)
{
    // A null component empties the family's slot. The entry is erased before the release, so code
    // run by the release no longer finds the component in the map.
    if (!component) {
        auto it = m_components.find(familyId);
        if (it != m_components.end()) {
            ITemplateComponent* previous = it->second;
            m_components.erase(it);
            previous->release();
        }
        return;
    }
    // An object that is not a template component is ignored, and the family keeps what it had.
    auto* templateComponent = static_cast<ITemplateComponent*>(component->queryInterface(kIdTemplateComponent));
    if (!templateComponent)
        return;
    templateComponent->setOwnerTemplate(this);
    // The new reference is taken before the old one is given back. When the same component is set
    // again, the opposite order could free it while it is being stored.
    templateComponent->addRef();
    ITemplateComponent*& slot = m_components[familyId];
    ITemplateComponent* previous = slot;
    slot = templateComponent;
    if (previous)
        previous->release();
}

ITemplateComponent* ObjectTemplate::getComponent(int familyId)
{
    auto it = m_components.find(familyId);
    return it == m_components.end() ? nullptr : it->second;
}

ITemplateComponent* ObjectTemplate::getComponentByClassId(int classId)
{
    for (auto& entry : m_components)
        if (entry.second->getClassId() == classId)
            return entry.second;
    return nullptr;
}

void ObjectTemplate::createComponent(const std::string& name)
{
    ITemplateComponent* component = makeComponent(name);
    if (!component)
        return;
    // setComponent takes a reference of its own, so the one from creation is given back
    // afterwards. If the component was not accepted, that release drops the creation reference all
    // the same.
    setComponent(component->getFamilyId(), component);
    component->release();
}

void ObjectTemplate::deleteComponent(const std::string& name)
{
    // The component is made only to learn its family id and is released once that slot has been
    // emptied.
    ITemplateComponent* component = makeComponent(name);
    if (!component)
        return;
    setComponent(component->getFamilyId(), nullptr);
    component->release();
}

const TemplateComponentMap& ObjectTemplate::getComponents()
{
    return m_components;
}

void ObjectTemplate::createRuntimeComponents(IObject* object)
{
    // The walk goes over a copy, so a component that changes the template's map while it attaches
    // does not invalidate the iterator.
    const TemplateComponentMap components = m_components;
    for (auto& entry : components) {
        ITemplateComponent* component = entry.second;
        component->attachToObject(object);
        core::IRefCounted* runtime = component->createRuntimeComponent();
        if (!runtime)
            continue;
        // The runtime part is filed under its own class id.
        if (auto* extension = static_cast<IObjectExtension*>(runtime->queryInterface(kIdObjectExtension)))
            object->setExtension(extension->getClassId(), runtime);
        // This gives back the reference from createRuntimeComponent, whether or not the runtime
        // part was filed, so it has to follow setExtension.
        runtime->release();
    }
}

void ObjectTemplate::removeRuntimeComponents(IObject* object)
{
    const TemplateComponentMap components = m_components;
    for (auto& entry : components) {
        ITemplateComponent* component = entry.second;
        component->detachFromObject(object);
        if (auto* extension = static_cast<IObjectExtension*>(component->queryInterface(kIdObjectExtension)))
            object->setExtension(extension->getClassId(), nullptr);
    }
}

// --- objects ---------------------------------------------------------------------

void ObjectTemplate::preCache()
{
    // A used template is skipped. Otherwise one object is made, initialized and destroyed at once,
    // so that the work of a first creation is done ahead of time.
    if (m_flags & TFTemplateHasBeenUsed)
        return;
    if (IObject* object = createObject()) {
        object->initialize();
        object->destroyQuietly();
    }
}

void ObjectTemplate::createPhysicsNode(IObject*) {}

void ObjectTemplate::destroyPhysicsNode(IObject* object)
{
    void* node = object->getExtension(kExtPhysicsNode, kExtPhysicsNode);
    if (!node)
        return;
    // Without a physics world there is nothing to remove the node from, but the extension is still
    // cleared so that the object keeps no stale node.
    if (IWorldPhysics* physics = getWorldPhysics())
        physics->removeNode(node);
    object->setExtension(kExtPhysicsNode, nullptr);
}

void ObjectTemplate::createResponsePhysics(IObject*) {}

void ObjectTemplate::destroyResponsePhysics(IObject* object)
{
    // The extension serves as the mark that response physics exists, so a second call finds it
    // cleared and does nothing.
    if (!object->getExtension(kExtResponse, kExtResponse))
        return;
    if (IWorldPhysics* physics = getWorldPhysics())
        physics->removeResponseObject(object);
    object->setExtension(kExtResponse, nullptr);
}

// --- plain properties ------------------------------------------------------------

void ObjectTemplate::setCullRadiusScale(float value)
{
    m_cullRadiusScale = value;
}

float ObjectTemplate::getCullRadiusScale()
{
    return m_cullRadiusScale;
}

void ObjectTemplate::setNetworkableInfo(const std::string& name)
{
    m_networkableInfo = name;
}

const std::string& ObjectTemplate::getNetworkableInfo()
{
    return m_networkableInfo;
}

void ObjectTemplate::setCollisionMesh(const std::string&) {}

std::string ObjectTemplate::getCollisionMesh()
{
    return std::string();
}

math::Vec3 ObjectTemplate::getAnchor()
{
    return math::Vec3();
}

void ObjectTemplate::setAnchor(const math::Vec3&) {}

math::Vec3 ObjectTemplate::getAnchorOffset()
{
    return math::Vec3();
}

void ObjectTemplate::setAnchorOffset(const math::Vec3&) {}

math::Vec3 ObjectTemplate::getAnchorPoint()
{
    return math::Vec3();
}

void ObjectTemplate::setIsOvergrowth(bool) {}

bool ObjectTemplate::getIsOvergrowth()
{
    return false;
}

void* ObjectTemplate::getMaterialMap()
{
    return nullptr;
}

void ObjectTemplate::setMaterial(int) {}

int ObjectTemplate::getMaterial()
{
    return 0;
}

void ObjectTemplate::setMaterialFlags(std::uint32_t value)
{
    m_materialFlags = value;
}

std::uint32_t ObjectTemplate::getMaterialFlags()
{
    return m_materialFlags;
}

int ObjectTemplate::getBoneIndex()
{
    return m_boneIndex;
}

void ObjectTemplate::setBoneIndex(int index)
{
    m_boneIndex = index;
}

void ObjectTemplate::setForcePreCacheObject(bool value)
{
    m_forcePreCacheObject = value;
}

bool ObjectTemplate::getForcePreCacheObject()
{
    return m_forcePreCacheObject;
}

} // namespace world
