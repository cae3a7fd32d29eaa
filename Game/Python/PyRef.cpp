/*
 * Ties each counted reference to the interpreter run that was live when it was made; the live
 * run's number is the one piece of shared state. Copying, testing and releasing go through get(),
 * which compares numbers, so they do nothing with an object of another run. The text helpers use
 * the same codec and error handler in both directions, so bytes that are not UTF-8 survive a round
 * trip.
 */
#include "Game/Python/PythonApi.h"

namespace game {

namespace {
unsigned g_pyRefLiveRun = 0;
}

unsigned pythonLiveRun()
{
    return g_pyRefLiveRun;
}

// Called by the host around the interpreter's start and finalisation.
void setPythonLiveRun(unsigned run)
{
    g_pyRefLiveRun = run;
}

PyRef PyRef::steal(PyObject* object)
{
    PyRef ref;
    if (object && g_pyRefLiveRun != 0) {
        ref.m_object = object;
        ref.m_run = g_pyRefLiveRun;
    }
    return ref;
}

PyRef PyRef::borrow(PyObject* object)
{
    Py_XINCREF(object);
    return steal(object);
}

PyRef::PyRef(const PyRef& other)
{
    if (PyObject* object = other.get()) {
        Py_INCREF(object);
        m_object = object;
        m_run = other.m_run;
    }
}

PyRef& PyRef::operator=(const PyRef& other)
{
    if (this != &other) {
        // The copy takes its count before the old object is released, so the source stays valid
        // even if only the old object kept it alive.
        PyRef copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PyRef::PyRef(PyRef&& other) noexcept : m_object(other.m_object), m_run(other.m_run)
{
    other.m_object = nullptr;
    other.m_run = 0;
}

PyRef& PyRef::operator=(PyRef&& other) noexcept
{
    if (this != &other) {
        reset();
        m_object = other.m_object;
        m_run = other.m_run;
        other.m_object = nullptr;
        other.m_run = 0;
    }
    return *this;
}

PyObject* PyRef::get() const
{
    // An object taken in run 1 reads as null once run 2 is live.
    return m_object && m_run == g_pyRefLiveRun ? m_object : nullptr;
}

void PyRef::reset()
{
    PyObject* object = get();
    // Emptied before the release: dropping the last count can run a destructor that reaches this
    // PyRef again, and it must not release twice.
    m_object = nullptr;
    m_run = 0;
    // An object of a finished run is dropped, not released.
    Py_XDECREF(object);
}

PyObject* pythonText(const std::string& text)
{
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
}

bool pythonReadText(PyObject* object, std::string& out)
{
    if (!object || !PyUnicode_Check(object)) {
        PyErr_SetString(PyExc_RuntimeError, "expected a string");
        return false;
    }
    PyObject* bytes = PyUnicode_AsEncodedString(object, "utf-8", "surrogateescape");
    if (!bytes) {
        PyErr_Clear();
        PyErr_SetString(PyExc_RuntimeError, "expected a string");
        return false;
    }
    out.assign(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return true;
}

} // namespace game
