#include "Game/Objects/Base/Bundle.h"

#include "Game/Objects/Base/BundleTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"
#include "Scene/Object/WorldServices.h"

#include <cmath>
#include <vector>

namespace world {

namespace {

// Every descendant's simple object template gets floaterMod 0.
void clearFloaterMods(IObject* object)
{
    for (IObject* child = object->getFirstChild(); child; child = child->getNextSibling()) {
        if (IObjectTemplate* t = child->getTemplate())
            if (auto* simple = static_cast<SimpleObjectTemplate*>(t->queryInterface(kIdGeometryTemplate)))
                simple->m_floaterMod = 0.0f;
        clearFloaterMods(child);
    }
}

// The event an object's armor raises when it becomes a wreck.
constexpr int kBundleEventWreck = 24;

} // namespace

Bundle::Bundle(BundleTemplate* t) : SimpleObject(t), m_childMatrix(&math::Mat4::identity())
{
    // The bundle animation needs the template's skeleton, which the
    // animation subsystem loads; without one the bundle has no animation.
}

BundleTemplate* Bundle::getBundleTemplate() const
{
    IObjectTemplate* t = getTemplate();
    return t ? static_cast<BundleTemplate*>(t->queryInterface(kIdBundleTemplate)) : nullptr;
}

void Bundle::initialize()
{
    SimpleObject::initialize();
    BundleTemplate* t = getBundleTemplate();
    if (t)
        t->createChildren(this);
    // Geometry binding is the drawing side's. Collision instances for parts
    // are cut from this bundle's mesh by the collision manager once it is
    // registered; until then the bundle has no collision instance to cut.
    clearFloaterMods(this);
    if (IObject* parent = getParent()) {
        if (IObjectTemplate* pt = parent->getTemplate()) {
            if (auto* parentBundle = static_cast<BundleTemplate*>(pt->queryInterface(kIdBundleTemplate))) {
                const int index = getChildIndex();
                if (index < parentBundle->getTemplateCount())
                    m_childMatrix = &parentBundle->getChildMatrix(index);
            }
        }
    }
    completeAIObjectTree();
}

void Bundle::restoreFromObjectCache()
{
    SimpleObject::restoreFromObjectCache();
    completeAIObjectTree();
}

void Bundle::completeAIObjectTree()
{
    // The AI counterpart started before the parts were there.
    if (!getParent())
        if (IWorldAI* ai = getWorldAI())
            ai->completeAIObjectTree(this);
}

void Bundle::update(float dt, int flags)
{
    if (!(flags & 4))
        updateAnimation(dt);
    SimpleObject::update(dt, flags);
}

void Bundle::updateAnimation(float) {}

void Bundle::setInheritedValue(std::uint8_t value)
{
    SimpleObject::setInheritedValue(value);
    BundleTemplate* t = getBundleTemplate();
    const int count = t ? t->getTemplateCount() : 0;
    for (IObject* child = getFirstChild(); child; child = child->getNextSibling()) {
        const int index = child->getChildIndex();
        // An index out of range takes nothing from the entries.
        if (index < 0 || index >= 128 || index >= count)
            continue;
        const BundleChildEntry* entry = t->getChildEntry(index);
        child->setInheritedValue(entry && entry->tag >= 0 ? static_cast<std::uint8_t>(entry->tag) : value);
    }
}

void Bundle::handleEvent(int event, int a, int b)
{
    // A child may break away while it handles the event.
    std::vector<IObject*> children;
    for (IObject* child = getFirstChild(); child; child = child->getNextSibling())
        children.push_back(child);
    for (IObject* child : children)
        child->handleEvent(event, a, b);
    BundleTemplate* t = getBundleTemplate();
    if (event == kBundleEventWreck && t && t->getExplodePartAtDestroy()) {
        IArmorComponent* armor = findArmorComponent(this);
        if (armor && armor->isInFinalState())
            breakAway();
    }
    SimpleObject::handleEvent(event, a, b);
}

void Bundle::breakAway()
{
    updateFlags(OFHasUpdate, 0);
    IObject* parent = getParent();
    if (!parent)
        return;
    // Thrown away from the root and upward.
    IObject* root = getRoot(this);
    const float r = root ? root->getPhysicBoundingRadius() : 0.0f;
    const math::Vec3 from = root ? root->getAbsolutePosition() : math::Vec3();
    const math::Vec3 at = getAbsolutePosition();
    math::Vec3 direction(at.x - from.x, at.y + 2.0f * r - from.y, at.z - from.z);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    parent->removeChild(this);
    auto* node = static_cast<physics::IPhysicsNode*>(getExtension(kExtPhysicsNode, physics::kIdPhysicsNode));
    if (!node || !(length > 0.0f) || !std::isfinite(length))
        return;
    direction = math::Vec3(direction.x / length * 10.0f, direction.y / length * 10.0f, direction.z / length * 10.0f);
    node->setVelocity(direction);
    node->setAngularVelocity(math::Vec3());
}

DynamicBundle::DynamicBundle(BundleTemplate* t) : Bundle(t)
{
    updateFlags(OFIsDynamic, 0);
}

} // namespace world
