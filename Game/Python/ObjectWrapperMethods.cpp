/*
 * Supplies the methods a script can call on an object wrapper and attaches them when the wrapper
 * is made. bindObjectWrapperMethods asks the object for armor, player control and control point
 * abilities and adds one method table for each it has, besides the table every wrapper gets. The
 * methods hold no object pointer: each call resolves the token again, so an object that has gone
 * gives a Python error, or 0 from isValid. Objects handed back to scripts are wrapped in turn,
 * which lets a script walk the object tree.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/ObjectWrapper.h"

#include "Game/Objects/Game/IControlPointObject.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHost.h"

#include "IO/Console/ConsoleObjects.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <string>

namespace game {

// Declared outside the unnamed namespace below so that they link to the definitions in
// ObjectWrapperControlPoint.cpp; the signatures must stay the same in both places.
PyObject* wrapperControlPointGetParam(PyObject* self, PyObject* args);
PyObject* wrapperControlPointSetParam(PyObject* self, PyObject* args);

namespace {

// Every method receives the wrapper's token as its self.

world::IArmorComponent* wrapperArmorOf(world::IObject* object)
{
    void* found = object->getExtension(world::kExtArmor, world::kExtArmor);
    // The untyped pointer is read as core::IRefCounted first; casting it straight to the armor
    // type would skip any address adjustment between the two.
    return found ? static_cast<world::IArmorComponent*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

// Accepts null, so wrapperGetTeam can pass the result of getRoot without a test of its own.
world::IPlayerControlObject* wrapperControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// Looks at the object's own template only, not at its children.
bool wrapperIsRemoteControlled(world::IObject* object)
{
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    return objectTemplate && objectTemplate->castToClass(kClassIdRemoteControlledTemplate);
}

// Depth-first search over the object itself and everything below it, ending at the first match.
// One matching part anywhere in the tree is enough.
bool wrapperIsTitan(world::IObject* object)
{
    if (world::IObjectTemplate* objectTemplate = object->getTemplate()) {
        if (world::IObjectTemplate* remote = objectTemplate->castToClass(kClassIdRemoteControlledTemplate)) {
            auto* rc = static_cast<IRemoteControlledTemplate*>(remote->queryInterface(kClassIdRemoteControlledTemplate));
            // A template of the class that does not give the interface counts as type 0.
            const int type = rc ? rc->getRemoteControlType() : 0;
            if (type == kRemoteControlTypeTitan || type == kRemoteControlTypeTitanAlternative)
                return true;
        }
    }
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling()) {
        if (wrapperIsTitan(child))
            return true;
    }
    return false;
}

PyObject* wrapperVec3(const math::Vec3& v)
{
    return Py_BuildValue("(ddd)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

// A finite vector argument; positions and rotations never take NaN or
// infinity.
bool wrapperFiniteVec3Arg(PyObject* args, math::Vec3& out)
{
    if (!python::getVec3Arg(args, 0, out))
        return false;
    // Tested before any setter runs, so a bad component leaves the object as it was.
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) {
        python::raise("[vec3] expected a finite float");
        return false;
    }
    return true;
}

// The one method that does not go through python::getObject: a destroyed object or a released
// handle is an answer here, 0, and not an error. Scripts can therefore test a wrapper they have
// kept for long.
PyObject* wrapperIsValid(PyObject* self, PyObject*)
{
    return PyLong_FromLong(livingObject(objectTokenHandle(self)) ? 1 : 0);
}

PyObject* wrapperIsTitanMethod(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    return PyLong_FromLong(wrapperIsTitan(object) ? 1 : 0);
}

// Answers None for everything that cannot be looked up, such as a name with white space, a missing
// template or an unknown property. Python errors are left for a dead object or a bad argument.
PyObject* wrapperGetTemplateProperty(PyObject* self, PyObject* args)
{
    world::IObject* object = nullptr;
    std::string name;
    python::getObject(self, object);
    python::getStringArg(args, 0, name);
    // The object pointer may still be null until this check has passed.
    if (PyErr_Occurred())
        return nullptr;
    // 1.
    if (name.empty() || name.find_first_of(" \n\r\t") != std::string::npos)
        Py_RETURN_NONE;
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    if (!objectTemplate || !templates || !io::g_consoleObjects)
        Py_RETURN_NONE;
    // 2, 3. Only the get form of a template property, run directly: no
    // console line is composed and no access is raised.
    world::IObjectTemplate* previous = templates->getActiveTemplate();
    // The property is read through the manager's active template, which is shared state. The
    // previous one has to be put back, so there must be no return between the two
    // setActiveTemplate calls.
    templates->setActiveTemplate(objectTemplate);
    std::string result;
    bool answered = false;
    io::IConsoleMethod* method = io::g_consoleObjects->findActive("ObjectTemplate" + name);
    // Only properties that can run without arguments are let through; other console methods could
    // act on the game instead of answering.
    if (method && (method->getKind() == io::CMKProperty || method->getKind() == io::CMKReadOnlyProperty) &&
        method->getMinArguments() == 0) {
        // No arguments means the property is read, not written.
        method->invoke(result, nullptr, 0);
        answered = true;
    }
    templates->setActiveTemplate(previous);
    // The flag keeps a property whose text is empty, returned as an empty string, apart from one
    // that was not found, returned as None.
    if (!answered)
        Py_RETURN_NONE;
    // 4.
    return pythonText(result);
}

// A root object has no parent; getObjectScriptWrapper turns that null into None, as it does for a
// parent being destroyed.
PyObject* wrapperGetParent(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    return getObjectScriptWrapper(object->getParent());
}

PyObject* wrapperGetChildren(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    // Direct children only, in sibling order. The walk is finished before the list is handed to
    // Python, so it does not depend on the sibling links staying the same meanwhile.
    std::vector<world::IObject*> children;
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        children.push_back(child);
    return python::makeObjectTuple(children);
}

PyObject* wrapperGetPosition(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    return wrapperVec3(world::worldPositionOf(object));
}

// Takes one vector argument and sets the position in world space, matching what wrapperGetPosition
// reads.
PyObject* wrapperSetPosition(PyObject* self, PyObject* args)
{
    world::IObject* object = nullptr;
    math::Vec3 position;
    python::getObject(self, object);
    wrapperFiniteVec3Arg(args, position);
    // One check covers both calls above; the object is touched only when the token and the vector
    // are good.
    if (PyErr_Occurred())
        return nullptr;
    object->setAbsolutePosition(position);
    Py_RETURN_NONE;
}

PyObject* wrapperGetRotation(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    return wrapperVec3(world::getObjectRotation(object));
}

// Follows the same steps as wrapperSetPosition: nothing is changed unless both the object and a
// finite vector were obtained.
PyObject* wrapperSetRotation(PyObject* self, PyObject* args)
{
    world::IObject* object = nullptr;
    math::Vec3 rotation;
    python::getObject(self, object);
    wrapperFiniteVec3Arg(args, rotation);
    if (PyErr_Occurred())
        return nullptr;
    world::setObjectRotation(object, rotation);
    Py_RETURN_NONE;
}

// Despite the name this is the armor's current hit points, not the damage taken. The armor is
// looked up on each call, and None is returned should the object no longer have it.
PyObject* wrapperGetDamage(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    world::IArmorComponent* armor = wrapperArmorOf(object);
    if (!armor)
        Py_RETURN_NONE;
    return PyFloat_FromDouble(armor->getHitPoints());
}

// The armor's upper hit point value, with the same None answer as wrapperGetDamage.
PyObject* wrapperGetMaxDamage(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    world::IArmorComponent* armor = wrapperArmorOf(object);
    if (!armor)
        Py_RETURN_NONE;
    return PyFloat_FromDouble(armor->getMaxHitPoints());
}

// The value becomes the new hit points and is not subtracted: setDamage(30) on an object with 100
// passes 30 to setHitPoints, not 70.
PyObject* wrapperSetDamage(PyObject* self, PyObject* args)
{
    world::IObject* object = nullptr;
    double value = 0.0;
    python::getObject(self, object);
    python::getFloatArg(args, 0, value);
    if (PyErr_Occurred())
        return nullptr;
    // Hit points stay finite.
    if (!std::isfinite(static_cast<float>(value))) {
        python::raise("expected a finite float");
        return nullptr;
    }
    // Without armor the call does nothing and still returns None, but its argument has been
    // checked all the same.
    if (world::IArmorComponent* armor = wrapperArmorOf(object))
        armor->setHitPoints(static_cast<float>(value));
    Py_RETURN_NONE;
}

PyObject* wrapperGetOccupyingPlayers(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    std::vector<world::IPlayer*> players;
    // The walk also takes in players on child objects. Called on a soldier attached to something
    // it finds nobody, since such a soldier is skipped at once.
    collectOccupyingPlayers(object, players);
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(players.size()));
    if (!tuple)
        return nullptr;
    PythonHost& host = PythonHost::getInstance();
    // Each slot takes over the reference it is given, so getPlayerScriptObject has to supply one
    // that the tuple may own.
    for (std::size_t i = 0; i < players.size(); ++i)
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), host.getPlayerScriptObject(players[i]));
    return tuple;
}

PyObject* wrapperGetIsRemoteControlled(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    // Only direct children are tested. The object's own template and deeper descendants do not
    // count, unlike in wrapperIsTitan.
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling()) {
        if (wrapperIsRemoteControlled(child))
            return PyLong_FromLong(1);
    }
    return PyLong_FromLong(0);
}

PyObject* wrapperGetIsWreck(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    world::IArmorComponent* armor = wrapperArmorOf(object);
    // Damage state 1 is the only one reported as a wreck; an object without armor gives 0.
    return PyLong_FromLong(armor && armor->getDamageState() == 1 ? 1 : 0);
}

PyObject* wrapperGetTeam(PyObject* self, PyObject*)
{
    world::IObject* object = nullptr;
    if (!python::getObject(self, object))
        return nullptr;
    // The team is that of the topmost object, so a seat on a vehicle answers with the vehicle's
    // team. The method is bound because this object has player control, yet the root may lack it,
    // and that raises the error.
    world::IPlayerControlObject* root = wrapperControlOf(world::getRoot(object));
    if (!root) {
        python::raise("object isn't a pco");
        return nullptr;
    }
    return PyLong_FromLong(root->getTeam());
}

// The function objects made from these tables keep pointers to the entries, so the tables must
// live as long as the interpreter uses them. The entry with a null name ends the loop in
// wrapperBindTable; without it the loop would run past the array.
PyMethodDef g_wrapperAlwaysMethods[] = {
    {"isValid", wrapperIsValid, METH_NOARGS, nullptr},
    {"isTitan", wrapperIsTitanMethod, METH_NOARGS, nullptr},
    {"getTemplateProperty", wrapperGetTemplateProperty, METH_VARARGS, nullptr},
    {"getParent", wrapperGetParent, METH_NOARGS, nullptr},
    {"getChildren", wrapperGetChildren, METH_NOARGS, nullptr},
    {"getPosition", wrapperGetPosition, METH_NOARGS, nullptr},
    {"setPosition", wrapperSetPosition, METH_VARARGS, nullptr},
    {"getRotation", wrapperGetRotation, METH_NOARGS, nullptr},
    {"setRotation", wrapperSetRotation, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Bound only when the object has an armor extension at the time its wrapper is made.
PyMethodDef g_wrapperArmorMethods[] = {
    {"getDamage", wrapperGetDamage, METH_NOARGS, nullptr},
    {"getMaxDamage", wrapperGetMaxDamage, METH_NOARGS, nullptr},
    {"setDamage", wrapperSetDamage, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Bound only to objects with the player control interface; on others a script finds no such
// attribute.
PyMethodDef g_wrapperControlMethods[] = {
    {"getOccupyingPlayers", wrapperGetOccupyingPlayers, METH_NOARGS, nullptr},
    {"getIsRemoteControlled", wrapperGetIsRemoteControlled, METH_NOARGS, nullptr},
    {"getIsWreck", wrapperGetIsWreck, METH_NOARGS, nullptr},
    {"getTeam", wrapperGetTeam, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Both functions take the attribute name as their first argument, hence the argument tuple.
PyMethodDef g_wrapperControlPointMethods[] = {
    {"cp_getParam", wrapperControlPointGetParam, METH_VARARGS, nullptr},
    {"cp_setParam", wrapperControlPointSetParam, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The methods of the table as functions whose self is the token; they
// need no reference back to the wrapper, so a wrapper is freed as soon as
// neither its object nor a script holds it.
bool wrapperBindTable(PyObject* wrapper, PyObject* token, PyMethodDef* table)
{
    for (PyMethodDef* def = table; def->ml_name; ++def) {
        // The function takes its own reference to the token, which keeps the handle alive even if
        // a script stores the method and lets go of the wrapper.
        PyObject* function = PyCFunction_NewEx(def, token, nullptr);
        const int set = function ? PyObject_SetAttrString(wrapper, def->ml_name, function) : -1;
        // Setting the attribute adds a reference of its own, so the one from creation is dropped
        // whether or not it worked.
        Py_XDECREF(function);
        // Methods already set stay on the wrapper; getObjectScriptWrapper discards the whole
        // wrapper on failure.
        if (set != 0)
            return false;
    }
    return true;
}

// Flags are written for false as well, as 0, so scripts can read them on every wrapper without an
// attribute error.
bool wrapperSetFlag(PyObject* wrapper, const char* name, bool value)
{
    PyObject* number = PyLong_FromLong(value ? 1 : 0);
    const int set = number ? PyObject_SetAttrString(wrapper, name, number) : -1;
    Py_XDECREF(number);
    return set == 0;
}

} // namespace

bool bindObjectWrapperMethods(PyObject* wrapper, PyObject* token, world::IObject* object)
{
    // Abilities are read once, here. A wrapper does not gain or lose methods if the object changes
    // later.
    const bool armor = wrapperArmorOf(object) != nullptr;
    const bool control = wrapperControlOf(object) != nullptr;
    const bool controlPoint = object->queryInterface(kIdControlPointObject) != nullptr;
    // A missing ability skips its table and counts as success. The first real failure ends the
    // chain with its Python error still pending, which getObjectScriptWrapper clears before it
    // answers None.
    return wrapperBindTable(wrapper, token, g_wrapperAlwaysMethods) &&
           (!armor || wrapperBindTable(wrapper, token, g_wrapperArmorMethods)) &&
           (!control || wrapperBindTable(wrapper, token, g_wrapperControlMethods)) &&
           (!controlPoint || wrapperBindTable(wrapper, token, g_wrapperControlPointMethods)) &&
           wrapperSetFlag(wrapper, "hasArmor", armor) && wrapperSetFlag(wrapper, "isPlayerControlObject", control) &&
           wrapperSetFlag(wrapper, "isControlPoint", controlPoint);
}

} // namespace game
