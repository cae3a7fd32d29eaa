#pragma once
// The interpreter's C interface as the script host uses it, and a counted
// reference that belongs to one run of the interpreter. Every source of the
// host includes this first: the interpreter's header must come before the
// standard ones.

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

namespace game {

// The run of the interpreter that is alive now (0 while none runs). Each
// start gets a new number, so a reference kept from an earlier run is
// recognised and never touched again.
unsigned pythonLiveRun();

// One counted reference. It is released only into the run that made it:
// once that interpreter has been finalised the reference is dropped
// unreleased.
class PyRef {
public:
    PyRef() = default;
    // Takes over a new reference (may be null).
    static PyRef steal(PyObject* object);
    // Adds a reference to a borrowed object (may be null).
    static PyRef borrow(PyObject* object);
    ~PyRef() { reset(); }
    PyRef(const PyRef& other);
    PyRef& operator=(const PyRef& other);
    PyRef(PyRef&& other) noexcept;
    PyRef& operator=(PyRef&& other) noexcept;

    // Null when the object belongs to a finished run.
    PyObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    void reset();

private:
    PyObject* m_object = nullptr;
    unsigned m_run = 0;
};

// Text into the interpreter: UTF-8, bytes that are not UTF-8 kept as
// surrogates so no byte string is refused. A new reference.
PyObject* pythonText(const std::string& text);
// Text out of the interpreter, encoded back the same way. False (and a
// pending RuntimeError "expected a string") for anything but a str.
bool pythonReadText(PyObject* object, std::string& out);

} // namespace game
