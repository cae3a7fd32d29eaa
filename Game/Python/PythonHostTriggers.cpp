/*
 * Runs the scripts' sphere triggers, which call back when objects enter or leave a radius around a
 * source object. There are two ways to a callback: updateTriggers() visits a few triggers per call
 * and compares a sphere query with the stored `inside` set, while dispatchTriggerEvents() tests
 * one given object against the whole list at once. Both update `inside` before they go through
 * callTrigger(), so neither repeats what the other has reported. Callbacks may create or destroy
 * triggers, so records are shared pointers with a `removed` flag, and changes to the list reset
 * the cursor.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"

#include "Game/Python/ObjectWrapper.h"
#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHostFunctions.h"

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <map>

namespace game {

// Owned jointly by m_triggers and by whichever visit is running, so a record taken off the list
// lives on until that visit ends. createTrigger() sets either anyPlayerControlObject or
// objectTemplate, not both.
struct PythonHost::Trigger {
    ~Trigger()
    {
        if (objectTemplate)
            objectTemplate->release();
    }

    int id = 0;
    bool anyPlayerControlObject = false;
    world::IObjectTemplate* objectTemplate = nullptr; // one reference held
    world::ObjectHandlePtr source;
    float radius = 0.0f;
    PyRef callback;
    PyRef data;
    // The objects reported inside, ordered by their handle record.
    std::map<world::ObjectHandle*, world::ObjectHandlePtr> inside;
    int hemisphere = 0;
    int always = 0;
    // Set before the list lets go of the record; a visit still holding it checks this flag to stop
    // reporting.
    bool removed = false;
};

namespace {

// Trigger ids for the whole program: the first is 4001.
int g_scriptTriggerLastId = 4000;

constexpr const char* kScriptTriggerUnknown = "no such trigger";

// True when the object counts for the trigger's template filter.
bool scriptTriggerAccepts(bool anyControlObject, world::IObjectTemplate* objectTemplate, world::IObject* object)
{
    if (anyControlObject) {
        if (!object->queryInterface(world::kIdPlayerControlObject))
            return false;
        // The object must have someone in it. One already standing in the sphere therefore enters
        // when its first player gets in, and leaves when the last gets out.
        std::vector<world::IPlayer*> players;
        collectOccupyingPlayers(object, players);
        return !players.empty();
    }
    return object->getTemplate() == objectTemplate;
}

// On the non-negative side of the source's up axis.
bool scriptTriggerInFront(world::IObject* source, const math::Vec3& centre, const math::Vec3& position)
{
    const math::Vec3 up = source->getAbsoluteTransformation().getRow(1);
    // A position level with the centre gives 0 and is accepted. With up (0, 1, 0) and the centre
    // at height 10, an object at height 9 gives -1 and is refused.
    return math::Vec3::dot(math::Vec3::vectorTo(centre, position), up) >= 0.0f;
}

} // namespace

// Takes source, callback, template name, radius, hemisphere, data and an optional `always`.
// Nothing is added to the list and no id is used up until the checks have passed; on failure the
// Python error is left set for the caller.
bool PythonHost::createTrigger(PyObject* args, int& id)
{
    world::ObjectHandle* source = nullptr;
    PyObject* callback = nullptr;
    std::string templateName;
    double radius = 0.0;
    int hemisphere = 0;
    PyObject* data = nullptr;
    int always = 0;
    // The results of these readers are ignored on purpose: one PyErr_Occurred() test after the
    // last of them catches a failure in any.
    python::getTokenArg(args, 0, source);
    python::getArg(args, 1, callback);
    python::getStringArg(args, 2, templateName);
    python::getFloatArg(args, 3, radius);
    python::getIntArg(args, 4, hemisphere);
    python::getArg(args, 5, data);
    if (PyTuple_Check(args) && PyTuple_GET_SIZE(args) >= 7)
        python::getIntArg(args, 6, always);
    if (PyErr_Occurred())
        return false;
    if (!livingObject(source)) {
        python::raise("trigger source object no longer exists");
        return false;
    }
    if (!PyCallable_Check(callback)) {
        python::raise("expected a callable");
        return false;
    }
    // A radius that is not finite would make every sphere query unbounded.
    if (!std::isfinite(static_cast<float>(radius))) {
        // The value is tested after narrowing, because 1e39 is a finite double but becomes
        // infinity as a float.
        python::raise("expected a finite float");
        return false;
    }
    auto trigger = std::make_shared<Trigger>();
    if (templateName == "<<PCO>>") {
        trigger->anyPlayerControlObject = true;
    } else {
        world::IObjectTemplate* found =
            world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(templateName) : nullptr;
        if (!found) {
            PyErr_Format(PyExc_RuntimeError, "unknown object template '%s'", templateName.c_str());
            return false;
        }
        // Balanced by the release() in ~Trigger.
        found->addRef();
        trigger->objectTemplate = found;
    }
    // Ids are not handed out again after a trigger is destroyed, so a stale id held by a script
    // can't reach a newer trigger.
    trigger->id = ++g_scriptTriggerLastId;
    trigger->source = world::ObjectHandlePtr(source->object->getHandle());
    trigger->radius = static_cast<float>(radius);
    trigger->callback = PyRef::borrow(callback);
    // None leaves `data` empty, and callTrigger() then passes four arguments instead of five.
    if (data != Py_None)
        trigger->data = PyRef::borrow(data);
    trigger->hemisphere = hemisphere;
    trigger->always = always;
    m_triggers.push_back(trigger);
    m_triggerCursor = 0;
    id = trigger->id;
    return true;
}

// Answers from the stored set without a new query, so the result is as fresh as the trigger's last
// visit or dispatch.
PyObject* PythonHost::getTriggerObjects(int id)
{
    for (const auto& trigger : m_triggers) {
        if (trigger->id != id)
            continue;
        std::vector<world::IObject*> objects;
        for (const auto& entry : trigger->inside)
            objects.push_back(entry.second.get());
        return python::makeObjectTuple(objects);
    }
    python::raise(kScriptTriggerUnknown);
    return nullptr;
}

// The position must be valid. Later triggers move down one place, so an index kept at this
// position now names the next trigger.
void PythonHost::removeTrigger(std::size_t position)
{
    m_triggers[position]->removed = true;
    m_triggers.erase(m_triggers.begin() + static_cast<std::ptrdiff_t>(position));
}

bool PythonHost::destroyTrigger(int id)
{
    for (std::size_t i = 0; i < m_triggers.size(); ++i) {
        if (m_triggers[i]->id == id) {
            removeTrigger(i);
            m_triggerCursor = 0;
            return true;
        }
    }
    python::raise(kScriptTriggerUnknown);
    return false;
}

// Objects still inside get no leave callback, here or in destroyTrigger().
void PythonHost::destroyAllTriggers()
{
    for (auto& trigger : m_triggers)
        trigger->removed = true;
    m_triggers.clear();
    m_triggerCursor = 0;
}

void PythonHost::callTrigger(const Trigger& trigger, world::IObject* object, bool entered)
{
    // Outside a running round only the triggers marked always call back.
    if (!dispatchGate(trigger.always != 0) || !trigger.callback)
        return;
    PyRef callback = trigger.callback;
    PyObject* sourceWrapper = getObjectScriptWrapper(trigger.source.get());
    PyObject* objectWrapper = getObjectScriptWrapper(object);
    // The N format hands both wrapper references to the tuple, so they are not released here. For
    // trigger 4001 without data, an entering object gives callback(4001, source, object, 1).
    PyObject* arguments =
        trigger.data ? Py_BuildValue("(iNNiO)", trigger.id, sourceWrapper, objectWrapper, entered ? 1 : 0,
                                     trigger.data.get())
                     : Py_BuildValue("(iNNi)", trigger.id, sourceWrapper, objectWrapper, entered ? 1 : 0);
    PyObject* result = arguments ? PyObject_Call(callback.get(), arguments, nullptr) : nullptr;
    // Callback errors are cleared without a word.
    if (!result)
        PyErr_Clear();
    Py_XDECREF(result);
    Py_XDECREF(arguments);
}

// Returns false only when the source is gone, and that is before any callback has run.
// updateTriggers() relies on this to remove the trigger by its cursor position.
bool PythonHost::visitTrigger(const std::shared_ptr<Trigger>& trigger)
{
    // a.
    world::IObject* source = livingObject(trigger->source.record());
    if (!source)
        return false;
    // b. Everything in the sphere (with the children of what was found),
    // then the trigger's filter.
    const math::Vec3 centre = world::worldPositionOf(source);
    world::ObjectList candidates;
    if (world::g_objectManager)
        world::g_objectManager->querySphere(centre, trigger->radius, candidates, nullptr, false);
    // Keyed by handle record, so an object the query lists twice is counted once.
    std::map<world::ObjectHandle*, world::ObjectHandlePtr> found;
    for (world::IObject* object : candidates) {
        if (!scriptTriggerAccepts(trigger->anyPlayerControlObject, trigger->objectTemplate, object))
            continue;
        // c.
        if (trigger->hemisphere && !scriptTriggerInFront(source, centre, world::worldPositionOf(object)))
            continue;
        world::ObjectHandlePtr handle(object->getHandle());
        found.emplace(handle.record(), handle);
    }
    // d.
    std::vector<world::ObjectHandlePtr> entered;
    std::vector<world::ObjectHandlePtr> left;
    // With A and B inside before and B and C found now, C has entered, A has left and B is not
    // reported.
    for (const auto& entry : found) {
        if (!trigger->inside.count(entry.first))
            entered.push_back(entry.second);
    }
    for (const auto& entry : trigger->inside) {
        if (!found.count(entry.first))
            left.push_back(entry.second);
    }
    // Swapped in before the callbacks, so a script asking for the trigger's objects from inside
    // one sees the new set.
    trigger->inside.swap(found);
    // e. A callback may end the trigger or the scripts; the rest is then
    // not reported.
    const unsigned run = pythonLiveRun();
    auto stillThere = [&] { return !trigger->removed && m_enabled && pythonLiveRun() == run; };
    for (const auto& handle : entered) {
        if (!stillThere())
            return true;
        // An object destroyed by an earlier callback is not reported as entered.
        if (world::IObject* object = livingObject(handle.record()))
            callTrigger(*trigger, object, true);
    }
    for (const auto& handle : left) {
        if (!stillThere())
            return true;
        // A leave is reported even when the object no longer exists; the pointer passed on is then
        // null.
        callTrigger(*trigger, livingObject(handle.record()), false);
    }
    return true;
}

// Spreads the work over calls, at most five visits in each. With 12 triggers the first call visits
// positions 0 to 4, the second 5 to 9, and the third 10 and 11, then wraps to 0 and 1, since
// starting again at the front also costs one from the budget.
void PythonHost::updateTriggers()
{
    // 1.
    if (m_triggers.empty())
        return;
    int budget = 5;
    bool wrapped = false;
    const unsigned run = pythonLiveRun();
    for (;;) {
        // 2.
        if (m_triggerCursor >= m_triggers.size()) {
            // Reaching the end a second time finishes the call; this also ends the loop when
            // callbacks have emptied the list.
            if (wrapped)
                return;
            m_triggerCursor = 0;
            wrapped = true;
        }
        if (--budget < 0)
            return;
        // 3.
        while (m_triggerCursor < m_triggers.size()) {
            // A copy of the pointer, not a reference into the vector, because a callback may erase
            // or reallocate the entry during the visit.
            std::shared_ptr<Trigger> trigger = m_triggers[m_triggerCursor];
            if (visitTrigger(trigger)) {
                if (!m_enabled || pythonLiveRun() != run)
                    return;
                // Callbacks may have changed the list (and reset the cursor).
                m_triggerCursor = std::min(m_triggerCursor + 1, m_triggers.size());
            } else {
                // 4a. Its source is gone: the record goes, the cursor stays.
                removeTrigger(m_triggerCursor);
            }
            if (--budget < 0)
                return;
        }
    }
}

void PythonHost::dispatchTriggerEvents(world::IObject* object)
{
    if (!m_enabled || !object)
        return;
    const math::Vec3 position = world::worldPositionOf(object);
    world::ObjectHandlePtr handle(object->getHandle());
    // Walks a copy, so callbacks can change m_triggers; triggers destroyed meanwhile are skipped
    // by their flag, and new ones are not tested for this event.
    const TriggerList triggers = m_triggers;
    const unsigned run = pythonLiveRun();
    for (const auto& trigger : triggers) {
        if (trigger->removed)
            continue;
        world::IObject* source = livingObject(trigger->source.record());
        // Only skipped here; updateTriggers() removes it on its next visit.
        if (!source)
            continue;
        const math::Vec3 centre = world::worldPositionOf(source);
        const bool within = math::Vec3::vectorTo(centre, position).length() <= trigger->radius;
        const bool known = trigger->inside.count(handle.record()) != 0;
        if (within && !known) {
            // Tested on entry only: an object already inside that moves behind the source stays
            // inside until it leaves the radius or a visit compares the sets.
            if (trigger->hemisphere && !scriptTriggerInFront(source, centre, position))
                continue;
            // Recorded before the callback, so a nested dispatch for the same object does not
            // report the entry again.
            trigger->inside.emplace(handle.record(), handle);
            callTrigger(*trigger, object, true);
        } else if (!within && known) {
            trigger->inside.erase(handle.record());
            callTrigger(*trigger, object, false);
        }
        if (!m_enabled || pythonLiveRun() != run)
            return;
    }
}

// The functions of the module `host`.

PyObject* hostTriggerCreate(PyObject*, PyObject* args)
{
    int id = 0;
    // On failure the Python error is already set, which a null return requires.
    if (!PythonHost::getInstance().createTrigger(args, id))
        return nullptr;
    return PyLong_FromLong(id);
}

PyObject* hostTriggerGetObjects(PyObject*, PyObject* args)
{
    int id = 0;
    if (!python::getIntArg(args, 0, id))
        return nullptr;
    return PythonHost::getInstance().getTriggerObjects(id);
}

PyObject* hostTriggerDestroy(PyObject*, PyObject* args)
{
    int id = 0;
    if (!python::getIntArg(args, 0, id) || !PythonHost::getInstance().destroyTrigger(id))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* hostTriggerDestroyAll(PyObject*, PyObject*)
{
    PythonHost::getInstance().destroyAllTriggers();
    Py_RETURN_NONE;
}

} // namespace game
