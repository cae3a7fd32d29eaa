/*
 * Implements the two script methods that read and write a control point's attributes by name. Both
 * start by resolving the token to the control point and its template's interface and reading the
 * attribute name, and then compare that name against the ones they know. Reading covers state of
 * the object as well as settings of its template, while writing reaches the object only. Failures
 * follow the Python convention: an error is set and null is returned.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Objects/Game/IControlPointObject.h"
#include "Game/Python/PythonArguments.h"

#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr const char* kControlPointNotOne = "object isn't a control point";

// The object of the method's token, its control-point interface and that
// of its template (null when the template has none).
bool controlPointOf(PyObject* self, IControlPointObject*& point, IControlPointTemplate*& rules)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return false;
    point = static_cast<IControlPointObject*>(object->queryInterface(kIdControlPointObject));
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    rules = objectTemplate ? static_cast<IControlPointTemplate*>(objectTemplate->queryInterface(kIdControlPointTemplate))
                           : nullptr;
    if (!point) {
        python::raise(kControlPointNotOne);
        return false;
    }
    return true;
}

// The start of both methods: the control point, then the attribute name.
bool controlPointCall(PyObject* self, PyObject* args, IControlPointObject*& point, IControlPointTemplate*& rules,
                      std::string& name)
{
    // Both results are ignored because the pending Python error decides; this relies on the
    // helpers setting one whenever they fail.
    controlPointOf(self, point, rules);
    python::getStringArg(args, 0, name);
    return !PyErr_Occurred();
}

PyObject* controlPointBadAttribute()
{
    python::raise("bad attribute");
    return nullptr;
}

// The name must already have passed controlPointIsTemplateValue: whatever matches no comparison
// here is answered as areaValue.
PyObject* controlPointTemplateValue(IControlPointTemplate* rules, const std::string& name, PyObject* args)
{
    if (!rules) {
        python::raise(kControlPointNotOne);
        return nullptr;
    }
    if (name == "onlyTakeableByTeam")
        return PyLong_FromLong(rules->getOnlyTakeableByTeam());
    if (name == "unableToChangeTeam")
        return PyLong_FromLong(rules->getUnableToChangeTeam() ? 1 : 0);
    if (name == "isHemisphere")
        return PyLong_FromLong(rules->getIsHemisphere() ? 1 : 0);
    if (name == "supplyGroupId")
        return PyLong_FromLong(rules->getSupplyGroupId());
    if (name == "timeToLoseControl")
        return PyFloat_FromDouble(rules->getTimeToLoseControl());
    if (name == "timeToGetControl")
        return PyFloat_FromDouble(rules->getTimeToGetControl());
    if (name == "enemyTicketLossWhenCaptured")
        return PyLong_FromLong(rules->getEnemyTicketLossWhenCaptured());
    // Only the three indexed attributes get this far; the plain ones above need no second
    // argument. Position 1 is the argument after the name.
    int index = 0;
    if (!python::getIntArg(args, 1, index))
        return nullptr;
    if (name == "supplyValueNeeded")
        return PyLong_FromLong(rules->getSupplyValueNeeded(index));
    if (name == "supplyValue")
        return PyLong_FromLong(rules->getSupplyValue(index));
    // areaValue
    if (index != 1 && index != 2) {
        python::raise("invalid team");
        return nullptr;
    }
    return PyLong_FromLong(rules->getAreaValue(index));
}

// Keep this list in step with controlPointTemplateValue. A name added only here would be answered
// as areaValue, and one added only there would end as a bad attribute.
bool controlPointIsTemplateValue(const std::string& name)
{
    static const char* const names[] = {
        "onlyTakeableByTeam", "unableToChangeTeam", "isHemisphere",     "supplyGroupId",
        "supplyValueNeeded",  "supplyValue",        "areaValue",        "timeToLoseControl",
        "timeToGetControl",   "enemyTicketLossWhenCaptured",
    };
    for (const char* entry : names) {
        if (name == entry)
            return true;
    }
    return false;
}

} // namespace

PyObject* wrapperControlPointGetParam(PyObject* self, PyObject* args)
{
    IControlPointObject* point = nullptr;
    IControlPointTemplate* rules = nullptr;
    std::string name;
    if (!controlPointCall(self, args, point, rules, name))
        return nullptr;
    if (name == "team")
        return PyLong_FromLong(point->getTeam());
    if (name == "flag")
        return PyLong_FromLong(point->getFlag());
    if (name == "takeOverChangePerSecond")
        return PyFloat_FromDouble(point->getTakeOverChangePerSecond());
    if (name == "allowCaptureByTeam" || name == "supplyGroupsNeeded") {
        int value = 0;
        if (!python::getIntArg(args, 1, value))
            return nullptr;
        // Yes or no answers go out as the integers 1 and 0, not as Python booleans.
        if (name == "allowCaptureByTeam")
            return PyLong_FromLong(point->getAllowCaptureByTeam(value) ? 1 : 0);
        const auto groups = point->getSupplyGroupsNeeded(value);
        PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(groups.size()));
        if (!tuple)
            return nullptr;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            PyObject* pair = Py_BuildValue("(ii)", groups[i].first, groups[i].second ? 1 : 0);
            if (!pair) {
                // Dropping the tuple also frees the pairs placed so far; slots not yet filled are
                // null and are skipped.
                Py_DECREF(tuple);
                return nullptr;
            }
            // The tuple takes over the reference to the pair, so it is not released here.
            PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), pair);
        }
        return tuple;
    }
    // The name is checked before the template is, so an unknown name is a bad attribute even when
    // there is no template interface.
    if (controlPointIsTemplateValue(name))
        return controlPointTemplateValue(rules, name, args);
    return controlPointBadAttribute();
}

// Template settings such as supplyValue are refused here as bad attributes. In turn, playerId can
// be written but wrapperControlPointGetParam does not read it.
PyObject* wrapperControlPointSetParam(PyObject* self, PyObject* args)
{
    IControlPointObject* point = nullptr;
    IControlPointTemplate* rules = nullptr;
    std::string name;
    if (!controlPointCall(self, args, point, rules, name))
        return nullptr;
    if (name == "team" || name == "playerId" || name == "flag") {
        int value = 0;
        if (!python::getIntArg(args, 1, value))
            return nullptr;
        if (name == "team")
            point->setTeam(value);
        else if (name == "playerId")
            point->setCapturingPlayerId(value);
        else
            point->setFlag(value, 0);
        Py_RETURN_NONE;
    }
    if (name == "allowCaptureByTeam") {
        // The team comes first, the flag second.
        int team = 0;
        int allow = 0;
        // Both arguments are read before the one error check, and the point is changed only when
        // both are good.
        python::getIntArg(args, 1, team);
        python::getIntArg(args, 2, allow);
        if (PyErr_Occurred())
            return nullptr;
        // Any positive number allows the capture; 0 and negative numbers forbid it.
        point->setAllowCaptureByTeam(team, allow > 0);
        Py_RETURN_NONE;
    }
    if (name == "takeOverChangePerSecond") {
        double value = 0.0;
        if (!python::getFloatArg(args, 1, value))
            return nullptr;
        // The test is made on the narrowed value: 1e39 is finite as a double but becomes infinity
        // as a float.
        if (!std::isfinite(static_cast<float>(value))) {
            python::raise("expected a finite float");
            return nullptr;
        }
        point->setTakeOverChangePerSecond(static_cast<float>(value));
        Py_RETURN_NONE;
    }
    return controlPointBadAttribute();
}

} // namespace game
