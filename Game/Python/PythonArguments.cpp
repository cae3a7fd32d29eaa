/*
 * Turns positions of a host call's argument tuple into C++ values, handles and living objects, and
 * builds wrapper tuples for results. The positional readers go through getArg, whose test for a
 * pending error is what makes chained reads stop at the first failure. Objects are read in two
 * stages: getToken finds the handle record in a capsule, then getObject asks whether the object it
 * names still lives.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonArguments.h"

#include "Game/Python/ObjectWrapper.h"

#include "Scene/Object/ObjectHandle.h"

#include <cstdint>

namespace game::python {

void raise(const char* text)
{
    PyErr_SetString(PyExc_RuntimeError, text);
}

bool getArg(PyObject* args, int n, PyObject*& out)
{
    if (PyErr_Occurred())
        return false;
    if (!args || !PyTuple_Check(args)) {
        raise("no arguments");
        return false;
    }
    out = PyTuple_GetItem(args, n); // IndexError for a missing position
    return out != nullptr;
}

bool getIntArg(PyObject* args, int n, int& out)
{
    PyObject* value = nullptr;
    if (!getArg(args, n, value))
        return false;
    if (!PyLong_Check(value)) {
        raise("expected an integer");
        return false;
    }
    int overflow = 0;
    const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
    // An int beyond long long only sets overflow; one that fits long long but not int fails the
    // range test, as 2147483648 does. -1 is a legal value too, so it counts as a failure only with
    // an error pending.
    if (overflow != 0 || number < INT32_MIN || number > INT32_MAX || (number == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        raise("expected an integer");
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

bool getFloatArg(PyObject* args, int n, double& out)
{
    PyObject* value = nullptr;
    if (!getArg(args, n, value))
        return false;
    if (!PyFloat_Check(value) && !PyLong_Check(value)) {
        raise("expected a float (integers are acceptable too)");
        return false;
    }
    out = PyFloat_AsDouble(value);
    // -1.0 is also a legal result, so the pending error decides. By now out has been overwritten;
    // a caller must not rely on its old value after false.
    if (out == -1.0 && PyErr_Occurred()) {
        // An int too large for a double.
        PyErr_Clear();
        raise("expected a float (integers are acceptable too)");
        return false;
    }
    return true;
}

bool getStringArg(PyObject* args, int n, std::string& out)
{
    PyObject* value = nullptr;
    if (!getArg(args, n, value))
        return false;
    if (!pythonReadText(value, out)) {
        PyErr_Clear();
        raise("expected a string");
        return false;
    }
    return true;
}

bool getToken(PyObject* wrapper, world::ObjectHandle*& out)
{
    if (PyErr_Occurred())
        return false;
    // A capsule serves as its own token; other objects must carry one in their token attribute.
    // The validity test compares the capsule's name as well, so one made for another purpose is
    // refused before its pointer is used.
    if (PyCapsule_CheckExact(wrapper) && PyCapsule_IsValid(wrapper, kObjectTokenName)) {
        out = objectTokenHandle(wrapper);
    } else {
        PyObject* token = PyObject_GetAttrString(wrapper, "token");
        if (!token || !PyCapsule_IsValid(token, kObjectTokenName)) {
            Py_XDECREF(token);
            PyErr_Clear();
            raise("the token attribute is missing or not a PyCObject");
            return false;
        }
        out = objectTokenHandle(token);
        // The attribute lookup gave a new reference, which ends here; out is a plain pointer and
        // keeps neither token nor wrapper alive.
        Py_DECREF(token);
    }
    if (!out) {
        PyErr_Clear();
        raise("broken token");
        return false;
    }
    return true;
}

bool getTokenArg(PyObject* args, int n, world::ObjectHandle*& out)
{
    PyObject* value = nullptr;
    return getArg(args, n, value) && getToken(value, out);
}

bool getObject(PyObject* wrapper, world::IObject*& out)
{
    world::ObjectHandle* handle = nullptr;
    if (!getToken(wrapper, handle)) {
        // getToken sets an error on each of its false paths, so this text is a fallback that keeps
        // the rule of never failing without an error.
        if (!PyErr_Occurred())
            raise("unknown marshalling error while extracting IObject token");
        return false;
    }
    out = livingObject(handle);
    if (!out) {
        raise("the specified object was deleted on the engine side (use isValid() to be sure)");
        return false;
    }
    return true;
}

bool getObjectArg(PyObject* args, int n, world::IObject*& out)
{
    PyObject* value = nullptr;
    return getArg(args, n, value) && getObject(value, out);
}

bool getVec3Arg(PyObject* args, int n, math::Vec3& out)
{
    PyObject* value = nullptr;
    if (!getArg(args, n, value))
        return false;
    if (!PyTuple_Check(value)) {
        raise("[vec3] expected a tuple");
        return false;
    }
    // PyTuple_GET_ITEM below checks neither type nor bounds, so both tests have to come first.
    if (PyTuple_GET_SIZE(value) != 3) {
        raise("[vec3] expected a tuple of size 3");
        return false;
    }
    float items[3];
    for (Py_ssize_t i = 0; i < 3; ++i) {
        PyObject* item = PyTuple_GET_ITEM(value, i);
        // Stricter than getFloatArg: (1.0, 0.0, 0.0) passes, (1, 0, 0) fails on its first item.
        // out is written only after all three items passed.
        if (!PyFloat_Check(item)) {
            raise("[vec3] expected a float");
            return false;
        }
        items[i] = static_cast<float>(PyFloat_AS_DOUBLE(item));
    }
    out = math::Vec3(items[0], items[1], items[2]);
    return true;
}

PyObject* makeObjectTuple(const std::vector<world::IObject*>& objects)
{
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(objects.size()));
    if (!tuple) {
        PyErr_Clear();
        raise("out of memory creating object result tuple");
        return nullptr;
    }
    // PyTuple_SET_ITEM takes over a reference, so each wrapper must arrive with a count that the
    // tuple can own.
    for (std::size_t i = 0; i < objects.size(); ++i)
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), getObjectScriptWrapper(objects[i]));
    return tuple;
}

} // namespace game::python
