#pragma once
// Walks of an object's parent chain for a particular part of a composite
// object (its player-control object, armor, script component), and the search
// of a tree for an object of a template class.

namespace core {
class IRefCounted;
}

namespace world {

class IArmorComponent;
class IObject;

// The interface's object view (queryInterface 50040); null for null.
IObject* asObject(core::IRefCounted* object);
// The first player-control object interface from the object up (the object
// first), or null.
void* getPlayerControlObject(IObject* object);
// The first armor component / runtime script component from the object up.
void* findArmor(IObject* object);
// The same armor as its component interface, or null.
IArmorComponent* findArmorComponent(IObject* object);
void* findPythonComponent(IObject* object);
// The first enabled object of the template class in the object, its
// following siblings and its children; an object of the stop class ends its
// branch.
IObject* findObjectOfClass(IObject* object, int classId, int stopClassId);

} // namespace world
