#include "Game/Objects/Base/Bundle.h"

#include "Game/Objects/Base/BundleTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/WorldServices.h"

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
}

void Bundle::restoreFromObjectCache()
{
    SimpleObject::restoreFromObjectCache();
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
    for (IObject* child = getFirstChild(); child; child = child->getNextSibling())
        child->handleEvent(event, a, b);
    // A part breaks away on destruction only when its armor reports itself
    // destroyed; armor components join with their subsystem.
    SimpleObject::handleEvent(event, a, b);
}

DynamicBundle::DynamicBundle(BundleTemplate* t) : Bundle(t)
{
    updateFlags(OFIsDynamic, 0);
}

} // namespace world
