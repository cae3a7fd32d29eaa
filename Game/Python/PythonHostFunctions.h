#pragma once
// The functions of the `host` module that live beside what they reach (the
// object queries, the triggers); the module's table lists them.

#include "Game/Python/PythonApi.h"

namespace game {

PyObject* hostObjectsOfType(PyObject* module, PyObject* args);
PyObject* hostObjectsOfTemplate(PyObject* module, PyObject* args);

PyObject* hostTriggerCreate(PyObject* module, PyObject* args);
PyObject* hostTriggerGetObjects(PyObject* module, PyObject* args);
PyObject* hostTriggerDestroy(PyObject* module, PyObject* args);
PyObject* hostTriggerDestroyAll(PyObject* module, PyObject* args);


} // namespace game
