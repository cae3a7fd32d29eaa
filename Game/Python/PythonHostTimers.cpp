/*
 * Keeps the scripts' timers and fires those that are due. A timer is a Python object with `time`,
 * `interval` and `alwaysTrigger` attributes and an `onTrigger` method; runTimers() reads the
 * attributes afresh, so a script can change them between passes. Removals wait in a queue that is
 * applied after the walk. The attribute readers clear Python errors themselves, so a malformed
 * timer is dropped with no exception left pending.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"

#include "Core/System.h"
#include "Game/Common/IGameLogic.h"

#include <cmath>

namespace game {

namespace {

// A finite number attribute (a float or an int); false when missing or
// unreadable, with no error left pending.
bool timerReadNumber(PyObject* timer, const char* name, double& out)
{
    PyObject* value = PyObject_GetAttrString(timer, name);
    bool ok = false;
    if (value && (PyFloat_Check(value) || PyLong_Check(value))) {
        // An int too large for a double raises OverflowError here, which counts as unreadable.
        out = PyFloat_AsDouble(value);
        ok = !PyErr_Occurred() && std::isfinite(out);
    }
    Py_XDECREF(value);
    PyErr_Clear();
    return ok;
}

int timerReadAlways(PyObject* timer)
{
    PyObject* value = PyObject_GetAttrString(timer, "alwaysTrigger");
    long result = 0;
    if (value && PyLong_Check(value)) {
        int overflow = 0;
        // A value beyond the range of long sets `overflow` rather than an exception, so 2**70
        // still counts as 1 and -2**70 as 0.
        result = PyLong_AsLongAndOverflow(value, &overflow);
        if (overflow > 0)
            result = 1;
        else if (overflow < 0)
            result = 0;
    }
    Py_XDECREF(value);
    PyErr_Clear();
    return result > 0 ? 1 : 0;
}

} // namespace

double PythonHost::clockTime()
{
    return core::g_system ? core::g_system->getTime() : 0.0;
}

bool PythonHost::addTimer(PyObject* timer)
{
    if (!timer)
        return false;
    // Keyed by object address: registering the same timer twice leaves one entry.
    if (m_timers.find(timer) == m_timers.end())
        m_timers.emplace(timer, PyRef::borrow(timer));
    return true;
}

void PythonHost::queueTimerRemoval(PyObject* timer)
{
    if (timer)
        m_timersToRemove.push_back(PyRef::borrow(timer));
}

PyObject* PythonHost::getTimers() const
{
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(m_timers.size()));
    if (!tuple)
        return nullptr;
    Py_ssize_t i = 0;
    for (const auto& entry : m_timers) {
        PyObject* timer = entry.second.get();
        PyObject* item = timer ? timer : Py_None;
        // PyTuple_SET_ITEM takes over a reference, so each item needs one of its own.
        Py_INCREF(item);
        PyTuple_SET_ITEM(tuple, i++, item);
    }
    return tuple;
}

void PythonHost::runTimers()
{
    const double now = clockTime();
    IGameLogic* logic = g_gameLogic;
    const bool roundRunning = logic && logic->getGameStatus() == 1 && logic->getRoundPhase() == 3;
    // The walk goes over a copy: callbacks may register timers (they wait
    // for the next pass) and queue removals.
    std::vector<PyRef> timers;
    timers.reserve(m_timers.size());
    for (const auto& entry : m_timers)
        timers.push_back(entry.second);
    const unsigned run = pythonLiveRun();
    for (const PyRef& ref : timers) {
        if (!m_enabled || pythonLiveRun() != run)
            return;
        PyObject* timer = ref.get();
        if (!timer)
            continue;
        double time = 0.0;
        double interval = 0.0;
        if (!timerReadNumber(timer, "time", time) || !timerReadNumber(timer, "interval", interval)) {
            m_timers.erase(timer);
            continue;
        }
        if (time > now)
            continue;
        const int always = timerReadAlways(timer);
        // Outside a running round an unmarked timer skips its callback but still goes on to the
        // rescheduling below, so a one-shot that falls due then is dropped unfired.
        if (always > 0 || roundRunning) {
            PyObject* result = PyObject_CallMethod(timer, "onTrigger", nullptr);
            if (!m_enabled || pythonLiveRun() != run)
                return;
            if (!result) {
                // The script's error goes to the log with its traceback
                // (which clears it); the timer is dropped.
                log("python timer failed: " + getErrorText());
                m_timers.erase(timer);
                continue;
            }
            Py_DECREF(result);
        }
        if (interval <= 0.0) {
            m_timers.erase(timer);
            continue;
        }
        // Counted from now, not from the due time: due at 10.0 with interval 5 and run at 10.3, it
        // is next due at 15.3. This overwrites a `time` set by onTrigger.
        PyObject* next = PyFloat_FromDouble(now + interval);
        const int set = next ? PyObject_SetAttrString(timer, "time", next) : -1;
        Py_XDECREF(next);
        if (set != 0) {
            PyErr_Clear();
            m_timers.erase(timer);
        }
    }
    std::vector<PyRef> removals;
    // Swapped out first, so a removal queued while entries are being erased goes to the emptied
    // member and not into the vector being walked.
    removals.swap(m_timersToRemove);
    for (const PyRef& ref : removals) {
        if (PyObject* timer = ref.get())
            m_timers.erase(timer);
    }
}

} // namespace game
