/*
 * Walks object trees through their parent, first-child and next-sibling links to find, number,
 * collect or re-flag objects, and reads or sets an object's root and rotation. The searches differ
 * in where they begin: some test the object itself, some only what lies below it, and some also
 * run along its following siblings. Template class tests go through templateClassOf, where 0
 * stands for a missing object or template. The level-loading switch is shared by the whole program
 * and turns createNetworkable into a successful no-op.
 */
#include "Scene/Object/ObjectUtils.h"

#include "Core/Math/Matrix.h"
#include "Core/StringUtils.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/WorldEditor.h"
#include "Scene/Object/WorldServices.h"

#include <unordered_set>

namespace world {

namespace {

// Stays as last set; whoever switches it on for a load must switch it off again.
bool g_isLoadingLevel = false;

// Tests each child and then that child's whole subtree before the next sibling, so a deep match
// under the first child wins over a direct second child. The object itself is not tested and must
// not be null.
IObject* findBelow(IObject* object, int classId, bool byTemplate)
{
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling()) {
        if ((byTemplate ? templateClassOf(c) : c->getClassId()) == classId)
            return c;
        if (IObject* found = findBelow(c, classId, byTemplate))
            return found;
    }
    return nullptr;
}

// The object and its descendants that are enabled and have the flags;
// disabled objects are still descended into.
void collectEnabledWithFlags(IObject* object, std::uint32_t flags, std::vector<IObject*>& list)
{
    // Every requested bit must be present: with flags 6, an object holding only 2 gives 2 and is
    // left out. Flags 0 takes every enabled object.
    if (!(object->getFlags() & OFIsDisabled) && (object->getFlags() & flags) == flags)
        list.push_back(object);
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        collectEnabledWithFlags(c, flags, list);
}

} // namespace

int templateClassOf(IObject* object)
{
    IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getClassId() : 0;
}

math::Vec3 worldPositionOf(IObject* object)
{
    return object->getAbsoluteTransformation().getTranslation();
}

bool isSoldier(IObject* object)
{
    return templateClassOf(object) == kClassIdSoldierTemplate;
}

// The parents are walked only while no root is cached, and the recursion fills the cache of each
// ancestor it passes. A chain that ends without a root-flagged object gives null.
IObject* getRoot(IObject* object)
{
    if (!object)
        return nullptr;
    if (object->getFlags() & OFIsRoot) {
        object->setCachedRoot(object);
        return object;
    }
    if (!object->getCachedRoot())
        object->setCachedRoot(getRoot(object->getParent()));
    return object->getCachedRoot();
}

IObjectTemplate* getActiveTemplate(int classId)
{
    IObjectTemplate* active = g_objectTemplateManager ? g_objectTemplateManager->getActiveTemplate() : nullptr;
    return active ? active->castToClass(classId) : nullptr;
}

ITemplateComponent* getActiveTemplateComponent(int familyId)
{
    IObjectTemplate* active = getActiveTemplate(kClassIdObjectTemplate);
    return active ? active->getComponent(familyId) : nullptr;
}

ITemplateComponent* getActiveTemplateComponentOfClass(int familyId, int classId)
{
    ITemplateComponent* component = getActiveTemplateComponent(familyId);
    if (!component)
        return nullptr;
    auto* asComponent = static_cast<ITemplateComponent*>(component->queryInterface(kIdTemplateComponent));
    return asComponent ? asComponent->castToClass(classId) : nullptr;
}

math::Vec3 getObjectRotation(IObject* object)
{
    // An object without a parent has nothing to be relative to, so its absolute transformation is
    // read; setObjectRotation makes the same choice when writing.
    const math::Mat4& m = object->getParent() ? object->getTransformation() : object->getAbsoluteTransformation();
    math::Vec3 angles;
    m.getRotation(angles);
    return angles;
}

void setObjectRotation(IObject* object, const math::Vec3& rotation)
{
    const bool child = object->getParent() != nullptr;
    math::Mat4 m = child ? object->getTransformation() : object->getAbsoluteTransformation();
    const math::Vec3 translation = m.getTranslation();
    // The angles go in negated and in reverse order: a rotation of (10, 20, 30) is passed as -30,
    // -20, -10. The translation is saved beforehand and put back afterwards so that the object
    // turns in place.
    m.setRotationDegrees(-rotation.z, -rotation.y, -rotation.x);
    m.setTranslation(translation);
    if (child)
        object->setTransformation(m);
    else
        object->setAbsoluteTransformation(m);
}

namespace ObjectUtils {

// The nearest one wins, starting with the object itself and going up through its parents.
IObject* findNetworkableObject(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent())
        if (o->getNetworkable())
            return o;
    return nullptr;
}

IObject* findCollisionObject(IObject* object)
{
    for (IObject* o = object; o; o = o->getParent())
        if (o->hasCollisionOfType(0))
            return o;
    return nullptr;
}

void updateFlagsRecursive(IObject* object, std::uint32_t setFlags, std::uint32_t clearFlags)
{
    if (!object)
        return;
    object->updateFlags(setFlags, clearFlags);
    for (IObject* c = object->getFirstChild(); c;) {
        // The next sibling is fetched before the child is updated, so the walk goes on even if the
        // update changes the child's links.
        IObject* next = c->getNextSibling();
        updateFlagsRecursive(c, setFlags, clearFlags);
        c = next;
    }
}

IObject* findChildOfClass(IObject* object, int classId)
{
    return object ? findBelow(object, classId, false) : nullptr;
}

IObject* findChildOfTemplateClass(IObject* object, int classId)
{
    return object ? findBelow(object, classId, true) : nullptr;
}

IObject* findObjectByTemplateName(IObject* object, const std::string& name)
{
    // The whole sibling row is tested before any child is entered, so a match on the last sibling
    // beats one beneath the first.
    for (IObject* o = object; o; o = o->getNextSibling()) {
        IObjectTemplate* t = o->getTemplate();
        if (t && core::equalsNoCase(t->getName(), name))
            return o;
    }
    for (IObject* o = object; o; o = o->getNextSibling())
        if (IObject* found = findObjectByTemplateName(o->getFirstChild(), name))
            return found;
    return nullptr;
}

// Numbers the objects of the class below root, depth first, and leaves the object's number in
// counter when it answers true. A child of another class is skipped together with its subtree.
// With a counter starting at 0 and children A and B, where A has a child A1, all of the class, A
// is 0, A1 is 1 and B is 2.
bool getTemplateClassIndex(IObject* root, IObject* object, int classId, int& counter)
{
    if (!root)
        return false;
    for (IObject* c = root->getFirstChild(); c; c = c->getNextSibling()) {
        if (templateClassOf(c) != classId)
            continue;
        if (c == object)
            return true;
        ++counter;
        if (getTemplateClassIndex(c, object, classId, counter))
            return true;
    }
    return false;
}

// The inverse of getTemplateClassIndex: index 2 in that example gives B. Both walks must visit and
// skip objects in the same way, and both counters must start at the same value, or the numbers no
// longer agree.
IObject* findByTemplateClassIndex(IObject* root, int index, int classId, int& counter)
{
    if (!root)
        return nullptr;
    for (IObject* c = root->getFirstChild(); c; c = c->getNextSibling()) {
        if (templateClassOf(c) != classId)
            continue;
        if (counter == index)
            return c;
        ++counter;
        if (IObject* found = findByTemplateClassIndex(c, index, classId, counter))
            return found;
    }
    return nullptr;
}

// Unlike findObjectByTemplateName, this searches the children of one object before moving on to
// its next sibling.
IObject* findFirstTitanHull(IObject* object)
{
    for (IObject* o = object; o; o = o->getNextSibling()) {
        if (o->hasCollisionOfType(5))
            return o;
        if (IObject* found = findFirstTitanHull(o->getFirstChild()))
            return found;
    }
    return nullptr;
}

IObject* findObjectWithMaterial(IObject* object, int materialA, int materialB, int collisionType)
{
    if (!object)
        return nullptr;
    IWorldPhysics* physics = getWorldPhysics();
    void* collision = object->getExtension(kExtCollision, kExtCollision);
    // Without a physics service nothing can match, and the walk below ends in null.
    if (physics && collision && object->hasCollisionOfType(collisionType) &&
        physics->collisionHasMaterial(collision, collisionType, materialA, materialB))
        return object;
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        if (IObject* found = findObjectWithMaterial(c, materialA, materialB, collisionType))
            return found;
    return nullptr;
}

void collectObjectTree(IObject* object, std::vector<IObject*>& list, ObjectFilter* accept, ObjectFilter* stop)
{
    if (!object)
        return;
    // Stop is asked before accept, so an object that passes both is left out along with everything
    // below it.
    if (stop && stop->test(object))
        return;
    if (!accept || accept->test(object))
        list.push_back(object);
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        collectObjectTree(c, list, accept, stop);
}

// Covers the object's descendants and its following siblings with theirs, but not the object
// itself. Results are appended; the list is not cleared first.
void collectObjectsWithFlags(IObject* object, std::uint32_t flags, std::vector<IObject*>& list)
{
    if (!object)
        return;
    for (IObject* c = object->getFirstChild(); c; c = c->getNextSibling())
        collectEnabledWithFlags(c, flags, list);
    for (IObject* s = object->getNextSibling(); s; s = s->getNextSibling())
        collectEnabledWithFlags(s, flags, list);
}

IObject* findAncestorOfTemplateClass(IObject* stop, IObject* object, int classId)
{
    for (IObject* o = object; o; o = o->getParent()) {
        if (templateClassOf(o) == classId)
            return o;
        // Reaching stop ends the climb and returns stop even though its class does not match, so a
        // non-null answer alone does not prove the class. Null means the parents ran out before
        // stop was met.
        if (o == stop)
            return stop;
    }
    return nullptr;
}

IObject* getParentResponseObject(void* response)
{
    IWorldPhysics* physics = getWorldPhysics();
    return response && physics ? physics->getParentResponseObject(response) : nullptr;
}

void* getGeometry(IObject* object)
{
    return object ? object->getExtension(kExtGeometry, kExtGeometry) : nullptr;
}

IObject* findEngineObject(IObject* object, const std::string& name)
{
    if (!object)
        return nullptr;
    IObjectTemplate* t = object->getTemplate();
    // The name must match exactly here, case included, whereas findObjectByTemplateName ignores
    // case.
    if (t && t->getClassId() == kClassIdEngineTemplate && t->getName() == name)
        return object;
    // Following siblings are searched before children, by recursion, so the call depth grows with
    // the length of the sibling row.
    if (IObject* found = findEngineObject(object->getNextSibling(), name))
        return found;
    return findEngineObject(object->getFirstChild(), name);
}

bool createNetworkable(IObject* object, int networkableClassId)
{
    // Having nothing to create counts as success: during a level load, or for an object whose
    // template carries no networkable info, the answer is true. False comes only from a missing
    // game or a failed creation.
    if (getIsLoadingLevel() || !object || !object->getTemplate() || object->getTemplate()->getNetworkableInfo().empty())
        return true;
    IWorldGame* game = getWorldGame();
    return game && game->createNetworkable(object, networkableClassId);
}

void clearTemplateTreeFlag64(IObjectTemplate* objectTemplate)
{
    if (!objectTemplate)
        return;
    std::unordered_set<IObjectTemplate*> seen;
    std::vector<IObjectTemplate*> pending{objectTemplate};
    while (!pending.empty()) {
        IObjectTemplate* current = pending.back();
        pending.pop_back();
        // Templates may name each other in a loop; without this test the walk would not end.
        if (!seen.insert(current).second)
            continue;
        // Done before the manager check, so the starting template is cleared even when no manager
        // exists to look up its children.
        current->updateFlags(0, TFPreCacheObject);
        if (!g_objectTemplateManager)
            continue;
        // The first empty name ends the list of children. A name that finds no template is passed
        // over and the next index is still tried.
        for (int i = 0;; ++i) {
            const std::string name = childTemplateNameOf(current, i);
            if (name.empty())
                break;
            if (IObjectTemplate* child = g_objectTemplateManager->findTemplate(name))
                pending.push_back(child);
        }
    }
}

void setIsLoadingLevel(bool loading)
{
    g_isLoadingLevel = loading;
}

bool getIsLoadingLevel()
{
    return g_isLoadingLevel;
}

} // namespace ObjectUtils

} // namespace world
