#pragma once
// Free functions on world objects and object trees: the root of an object,
// tree searches and collections, rotation as three angles, and the
// world-wide level-loading switch.

#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {

class IObject;
class IObjectTemplate;
class ObjectFilter;
class ITemplateComponent;

// The root of the object (cached on the object); null for null.
IObject* getRoot(IObject* object);

// The class id of the object's template (0 without an object or template).
int templateClassOf(IObject* object);
// The object's position in the world.
math::Vec3 worldPositionOf(IObject* object);
// True when the object's template is a soldier template.
bool isSoldier(IObject* object);

// The template manager's active template when it is of the class (or derives
// from it); its component of a family; that component when it is of a class.
// Null for every missing step.
IObjectTemplate* getActiveTemplate(int classId);
ITemplateComponent* getActiveTemplateComponent(int familyId);
ITemplateComponent* getActiveTemplateComponentOfClass(int familyId, int classId);

// The object's rotation as three angles in degrees (relative to the parent
// for a child) and its inverse.
math::Vec3 getObjectRotation(IObject* object);
void setObjectRotation(IObject* object, const math::Vec3& rotation);

namespace ObjectUtils {

IObject* findNetworkableObject(IObject* object);
IObject* findCollisionObject(IObject* object);
void updateFlagsRecursive(IObject* object, std::uint32_t setFlags, std::uint32_t clearFlags);
IObject* findChildOfClass(IObject* object, int classId);
IObject* findChildOfTemplateClass(IObject* object, int classId);
// The object, its following siblings, then its children, ignoring case.
IObject* findObjectByTemplateName(IObject* object, const std::string& name);
bool getTemplateClassIndex(IObject* root, IObject* object, int classId, int& counter);
IObject* findByTemplateClassIndex(IObject* root, int index, int classId, int& counter);
IObject* findFirstTitanHull(IObject* object);
IObject* findObjectWithMaterial(IObject* object, int materialA, int materialB, int collisionType);
// Appends the object and its descendants depth first; a subtree whose top
// passes stop is skipped; only objects passing accept (when given) go in.
void collectObjectTree(IObject* object, std::vector<IObject*>& list, ObjectFilter* accept, ObjectFilter* stop);
void collectObjectsWithFlags(IObject* object, std::uint32_t flags, std::vector<IObject*>& list);
IObject* findAncestorOfTemplateClass(IObject* stop, IObject* object, int classId);
IObject* getParentResponseObject(void* response);
// The object's geometry extension (a drawing-side seam), or null.
void* getGeometry(IObject* object);
// The engine part (template class 38006) of the name in the object's tree.
IObject* findEngineObject(IObject* object, const std::string& name);
bool createNetworkable(IObject* object, int networkableClassId);

// Clears the pre-cache flag (template flag 64) on the template and on every
// child template below it, found by name; a template met twice is visited
// once. Nothing for null.
void clearTemplateTreeFlag64(IObjectTemplate* objectTemplate);

void setIsLoadingLevel(bool loading);
bool getIsLoadingLevel();

} // namespace ObjectUtils

using ObjectUtils::collectObjectTree;

} // namespace world
