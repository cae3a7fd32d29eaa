/*
 * Answers two script queries for live world objects, one by class name and one by template name.
 * Both read a string from the arguments, filter the object manager's registry through
 * objectQueriesCollect and hand the hits to Python as a tuple.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHostFunctions.h"

#include "Core/ClassManager.h"
#include "Core/StringUtils.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

#include <vector>

namespace game {

namespace {

// The registered objects whose template passes the test, in the object
// manager's order.
template <class Test>
std::vector<world::IObject*> objectQueriesCollect(Test test)
{
    std::vector<world::IObject*> found;
    if (!world::g_objectManager)
        return found;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        // An entry without an object, or an object without a template, is skipped, so test
        // receives a valid pointer.
        world::IObjectTemplate* objectTemplate = entry.second ? entry.second->getTemplate() : nullptr;
        if (objectTemplate && test(objectTemplate))
            found.push_back(entry.second);
    }
    return found;
}

} // namespace

PyObject* hostObjectsOfType(PyObject*, PyObject* args)
{
    std::string typeName;
    if (!python::getStringArg(args, 0, typeName))
        return nullptr;
    int classId = 0;
    if (!core::g_classManager || !core::g_classManager->getClassId(typeName, classId)) {
        // A nullptr result tells the interpreter that an exception is set, so raise has to come
        // first.
        python::raise("unknown object type");
        return nullptr;
    }
    return python::makeObjectTuple(
        objectQueriesCollect([classId](world::IObjectTemplate* t) { return t->getClassId() == classId; }));
}

PyObject* hostObjectsOfTemplate(PyObject*, PyObject* args)
{
    std::string name;
    if (!python::getStringArg(args, 0, name))
        return nullptr;
    // Lowered once here, since the lambda runs for each object; an unknown template name gives an
    // empty tuple, not an exception.
    const std::string wanted = core::toLower(name);
    return python::makeObjectTuple(
        objectQueriesCollect([&wanted](world::IObjectTemplate* t) { return core::toLower(t->getName()) == wanted; }));
}

} // namespace game
