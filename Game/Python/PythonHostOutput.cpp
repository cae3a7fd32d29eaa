#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHostOutput.h"

#include "IO/Console/IConsole.h"

#include <cstdio>

namespace game {

namespace {

// What the scripts wrote since the last line feed.
std::string g_pythonOutputPending;

// Hands complete lines to the server console (the status screen shows them
// in place; without a screen they go out as plain lines).
void pythonOutputLines(bool all)
{
    std::size_t end;
    while ((end = g_pythonOutputPending.find('\n')) != std::string::npos || (all && !g_pythonOutputPending.empty())) {
        const std::string line = g_pythonOutputPending.substr(0, end);
        g_pythonOutputPending.erase(0, end == std::string::npos ? std::string::npos : end + 1);
        if (io::g_mainConsole) {
            io::g_mainConsole->print(line);
        } else {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
    }
}

PyObject* pythonOutputWrite(PyObject*, PyObject* text)
{
    std::string bytes;
    if (!pythonReadText(text, bytes))
        return nullptr;
    // A script that never writes a line feed cannot grow the buffer for ever.
    constexpr std::size_t kMaxPending = 64 * 1024;
    g_pythonOutputPending += bytes;
    pythonOutputLines(g_pythonOutputPending.size() > kMaxPending);
    return PyLong_FromSsize_t(PyUnicode_Check(text) ? PyUnicode_GET_LENGTH(text) : 0);
}

PyObject* pythonOutputFlush(PyObject*, PyObject*)
{
    Py_RETURN_NONE;
}

PyMethodDef g_pythonOutputWriteDef = {"write", pythonOutputWrite, METH_O, nullptr};
PyMethodDef g_pythonOutputFlushDef = {"flush", pythonOutputFlush, METH_NOARGS, nullptr};

} // namespace

bool installPythonOutput()
{
    PyObject* types = PyImport_ImportModule("types");
    PyObject* makeNamespace = types ? PyObject_GetAttrString(types, "SimpleNamespace") : nullptr;
    PyObject* write = PyCFunction_New(&g_pythonOutputWriteDef, nullptr);
    PyObject* flush = PyCFunction_New(&g_pythonOutputFlushDef, nullptr);
    PyObject* keywords = write && flush ? Py_BuildValue("{sOsO}", "write", write, "flush", flush) : nullptr;
    PyObject* empty = PyTuple_New(0);
    PyObject* stream = makeNamespace && keywords && empty ? PyObject_Call(makeNamespace, empty, keywords) : nullptr;
    const bool ok = stream && PySys_SetObject("stdout", stream) == 0 && PySys_SetObject("stderr", stream) == 0;
    Py_XDECREF(stream);
    Py_XDECREF(empty);
    Py_XDECREF(keywords);
    Py_XDECREF(flush);
    Py_XDECREF(write);
    Py_XDECREF(makeNamespace);
    Py_XDECREF(types);
    PyErr_Clear();
    return ok;
}

void flushPythonOutput()
{
    pythonOutputLines(true);
}

} // namespace game
