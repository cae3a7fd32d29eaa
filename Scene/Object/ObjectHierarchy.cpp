/*
 * Looks around a tree of objects from a given starting node. The upward lookups try the node
 * itself, then each parent in turn, and stop at the first one that returns a non-null interface or
 * extension. findObjectOfClass goes the other way and recurses through siblings and children. A
 * null start gives null, and nothing here changes the tree.
 */
#include "Scene/Object/ObjectHierarchy.h"

#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

namespace world {

IObject* asObject(core::IRefCounted* object)
{
    return object ? static_cast<IObject*>(object->queryInterface(kIdObject)) : nullptr;
}

void* getPlayerControlObject(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent())
        if (void* control = o->queryInterface(kIdPlayerControlObject))
            return control;
    return nullptr;
}

void* findArmor(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent())
        if (void* armor = o->getExtension(kExtArmor, kExtArmor))
            return armor;
    return nullptr;
}

IArmorComponent* findArmorComponent(IObject* object)
{
    // The armor extension is kept as its reference-counted base.
    return static_cast<IArmorComponent*>(static_cast<core::IRefCounted*>(findArmor(object)));
}

void* findPythonComponent(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent())
        if (void* script = o->getExtension(kExtScript, kExtScript))
            return script;
    return nullptr;
}

IObject* findObjectOfClass(IObject* object, int classId, int stopClassId)
{
    if (!object)
        return nullptr;
    const bool enabled = !(object->getFlags() & OFIsDisabled);
    if (enabled) {
        IObjectTemplate* t = object->getTemplate();
        const int templateClass = t ? t->getClassId() : 0;
        if (templateClass == classId)
            return object;
        // This returns before the sibling call, so later siblings of a stop object are skipped as
        // well as its children.
        if (templateClass == stopClassId)
            return nullptr;
    }
    // Siblings come before children, so a match further along the same level wins over a match
    // deeper down. A disabled object hides its children but not its siblings.
    if (IObject* found = findObjectOfClass(object->getNextSibling(), classId, stopClassId))
        return found;
    return enabled ? findObjectOfClass(object->getFirstChild(), classId, stopClassId) : nullptr;
}

} // namespace world
