#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"

namespace game {

namespace {

// An integer argument within the C int's range (a bool passes).
bool hostModuleReadInt(PyObject* object, int& out)
{
    if (!object || !PyLong_Check(object)) {
        PyErr_SetString(PyExc_TypeError, "expected an integer");
        return false;
    }
    int overflow = 0;
    const long value = PyLong_AsLongAndOverflow(object, &overflow);
    if (overflow != 0 || value < INT32_MIN || value > INT32_MAX || (value == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "expected an integer");
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool hostModuleArgumentCount(PyObject* args, Py_ssize_t minimum)
{
    if (PyTuple_GET_SIZE(args) < minimum) {
        PyErr_SetString(PyExc_TypeError, "not enough arguments");
        return false;
    }
    return true;
}

PyObject* hostRegisterHandler(PyObject*, PyObject* args)
{
    std::string name;
    int always = 0;
    if (!hostModuleArgumentCount(args, 2) || !pythonReadText(PyTuple_GET_ITEM(args, 0), name))
        return nullptr;
    if (PyTuple_GET_SIZE(args) >= 3 && !hostModuleReadInt(PyTuple_GET_ITEM(args, 2), always))
        return nullptr;
    if (!PythonHost::getInstance().registerHandler(name, PyTuple_GET_ITEM(args, 1), always > 0))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* hostUnregisterHandler(PyObject*, PyObject* args)
{
    std::string name;
    if (!hostModuleArgumentCount(args, 2) || !pythonReadText(PyTuple_GET_ITEM(args, 0), name))
        return nullptr;
    if (!PythonHost::getInstance().unregisterHandler(name, PyTuple_GET_ITEM(args, 1)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* hostRegisterGameStatusHandler(PyObject*, PyObject* args)
{
    if (!hostModuleArgumentCount(args, 1) ||
        !PythonHost::getInstance().registerGameStatusHandler(PyTuple_GET_ITEM(args, 0)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* hostUnregisterGameStatusHandler(PyObject*, PyObject* args)
{
    if (!hostModuleArgumentCount(args, 1) ||
        !PythonHost::getInstance().unregisterGameStatusHandler(PyTuple_GET_ITEM(args, 0)))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* hostTimerGetWallTime(PyObject*, PyObject*)
{
    return PyFloat_FromDouble(PythonHost::clockTime());
}

PyObject* hostTimerCreated(PyObject*, PyObject* args)
{
    if (PyErr_Occurred() || !hostModuleArgumentCount(args, 1))
        return nullptr;
    PythonHost::getInstance().addTimer(PyTuple_GET_ITEM(args, 0));
    Py_RETURN_NONE;
}

PyObject* hostTimerDestroy(PyObject*, PyObject* args)
{
    if (!hostModuleArgumentCount(args, 1))
        return nullptr;
    PythonHost::getInstance().queueTimerRemoval(PyTuple_GET_ITEM(args, 0));
    Py_RETURN_NONE;
}

PyObject* hostTimerGetTimers(PyObject*, PyObject*)
{
    return PythonHost::getInstance().getTimers();
}

PyMethodDef g_hostModuleMethods[] = {
    {"registerHandler", hostRegisterHandler, METH_VARARGS, nullptr},
    {"unregisterHandler", hostUnregisterHandler, METH_VARARGS, nullptr},
    {"registerGameStatusHandler", hostRegisterGameStatusHandler, METH_VARARGS, nullptr},
    {"unregisterGameStatusHandler", hostUnregisterGameStatusHandler, METH_VARARGS, nullptr},
    {"timer_getWallTime", hostTimerGetWallTime, METH_NOARGS, nullptr},
    {"timer_created", hostTimerCreated, METH_VARARGS, nullptr},
    {"timer_destroy", hostTimerDestroy, METH_VARARGS, nullptr},
    {"timer_getTimers", hostTimerGetTimers, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Built anew by every interpreter run (no state kept in the definition).
PyModuleDef_Slot g_hostModuleSlots[] = {
    {0, nullptr},
};

PyModuleDef g_hostModuleDefinition = {
    PyModuleDef_HEAD_INIT, "host", nullptr, 0, g_hostModuleMethods, g_hostModuleSlots, nullptr, nullptr, nullptr,
};

} // namespace

PyObject* PythonHost::createHostModule()
{
    return PyModuleDef_Init(&g_hostModuleDefinition);
}

} // namespace game
