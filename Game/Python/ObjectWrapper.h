#pragma once
// Script wrappers of world objects. A wrapper is an instance of the class
// Object whose `token` holds a weak handle of its object, so it outlives the
// object safely: its methods answer an error once the object is gone. One
// wrapper per object, cached on the object (extension 50500) for the run of
// the interpreter that made it; its methods are bound by the object's
// abilities at creation (armor, player control, control point).

#include "Game/Python/PythonApi.h"

#include <vector>

namespace world {
class IObject;
class IPlayer;
struct ObjectHandle;
} // namespace world

namespace game {

// The extension id under which an object keeps its wrapper.
constexpr int kExtScriptWrapper = 50500;
// The name of the token capsules.
extern const char* const kObjectTokenName;

// The object's wrapper, a new reference: the cached one when it belongs to
// this run and this life of the object, else a new one. None for a null
// object and when no wrapper can be made (no error is left pending).
PyObject* getObjectScriptWrapper(world::IObject* object);

// Lets every object of the object manager go of its cached wrapper, while
// the interpreter still runs: the wrappers are then freed with the run
// instead of outliving it.
void dropObjectScriptWrappers();

// The object of a handle while it lives: null once it is released or while
// it is being destroyed.
world::IObject* livingObject(world::ObjectHandle* handle);

// A new token of the object's weak handle.
PyObject* makeObjectToken(world::IObject* object);
// The handle record of a token; null (no error set) when it is none.
world::ObjectHandle* objectTokenHandle(PyObject* token);

// The occupant walk: the object, then its descendants depth-first, skipping
// disabled subtrees and attached soldiers; the living players (not auto
// controllers) of the controllable objects met, in that order.
void collectOccupyingPlayers(world::IObject* object, std::vector<world::IPlayer*>& players);

// Binds the methods the object's abilities allow to the wrapper and sets the
// ability flags; false with an error pending.
bool bindObjectWrapperMethods(PyObject* wrapper, PyObject* token, world::IObject* object);

} // namespace game
