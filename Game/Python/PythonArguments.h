#pragma once
// The readers of the host functions' arguments and the object tuple builder.
// Each reader takes position n of the call's argument tuple. On failure it
// leaves an error pending and answers false: a RuntimeError with a short
// fixed text, or the interpreter's IndexError for a missing position. With an
// error already pending a reader fails at once and adds nothing, so a
// function may read all its arguments and test once: the error reported is
// that of the first read that failed.

#include "Game/Python/PythonApi.h"

#include "Core/Math/Vector.h"

#include <string>
#include <vector>

namespace world {
class IObject;
struct ObjectHandle;
} // namespace world

namespace game::python {

// Sets the pending error: a RuntimeError with the text.
void raise(const char* text);

// The argument itself (borrowed).
bool getArg(PyObject* args, int n, PyObject*& out);
// A Python int within the 32-bit range (a bool passes).
bool getIntArg(PyObject* args, int n, int& out);
// A float or an int.
bool getFloatArg(PyObject* args, int n, double& out);
// A str (UTF-8, undecodable bytes kept as surrogates).
bool getStringArg(PyObject* args, int n, std::string& out);
// The handle record of a wrapper's token (or of a token itself); the object
// it names may be gone.
bool getToken(PyObject* wrapper, world::ObjectHandle*& out);
bool getTokenArg(PyObject* args, int n, world::ObjectHandle*& out);
// The living object of a wrapper (or of a token).
bool getObject(PyObject* wrapper, world::IObject*& out);
bool getObjectArg(PyObject* args, int n, world::IObject*& out);
// A tuple of exactly three Python floats.
bool getVec3Arg(PyObject* args, int n, math::Vec3& out);

// A new tuple of the objects' wrappers (None for an object without one).
PyObject* makeObjectTuple(const std::vector<world::IObject*>& objects);

} // namespace game::python
