/*
 * Sets up a world through the program's globals, fills it on request and takes it down in a fixed
 * order. The constructor publishes the game, the object manager and the template manager; `start`
 * must then succeed before `expose` or `attempt` can be used. Root objects are remembered by
 * handle, because a test may destroy them early, while templates and armors are kept by pointer
 * and released at the end.
 */
#include "Game/Python/PythonApi.h"

#include "ScriptWorldSupport.h"

#include "Scene/Object/IObjectTemplateManager.h"

namespace pythontest {

ScriptWorld::ScriptWorld()
{
    game.levelLoaded = true;
    world::setWorldGame(&game);
    manager = new world::ObjectManager();
    world::g_objectManager = manager;
    manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
    m_savedTemplates = world::g_objectTemplateManager;
    world::g_objectTemplateManager = &templates;
    for (int i = 0; i < 8; ++i)
        players.push_back(std::make_unique<worldtest::NeutralPlayer>("p" + std::to_string(i), i, 1));
}

bool ScriptWorld::start()
{
    // The helper returns the exception instead of raising it, so the caller gets a repr in either
    // case.
    return env.start() && env.run("def attempt(f):\n"
                                  "    try:\n"
                                  "        return f()\n"
                                  "    except Exception as e:\n"
                                  "        return e\n");
}

ScriptWorld::~ScriptWorld()
{
    // Scripts go first, while the objects they may refer to still exist. Objects follow, then the
    // manager, and the templates last, since objects are built on them.
    env.host.shutdownScripts();
    for (const world::ObjectHandlePtr& handle : m_roots) {
        world::IObject* root = handle.get();
        // The handle gives null, or an object already marked as destroyed, when the test got there
        // first; destroying it twice is avoided.
        if (root && !root->isObjectDestroyed())
            root->destroy(true);
    }
    manager->processDestroyedObjects();
    manager->shutdown();
    manager->release();
    world::g_objectManager = nullptr;
    world::setWorldGame(nullptr);
    for (ScriptTestArmor* a : armors)
        a->release();
    for (ScriptTestTemplate* t : m_templates)
        t->release();
    world::g_objectTemplateManager = m_savedTemplates;
}

ScriptTestTemplate* ScriptWorld::makeTemplate(const std::string& name, int classId)
{
    auto* t = new ScriptTestTemplate(name, classId);
    m_templates.push_back(t);
    templates.known.push_back(t);
    return t;
}

ScriptTestObject* ScriptWorld::spawn(ScriptTestTemplate* objectTemplate, const math::Vec3& position)
{
    auto* object = new ScriptTestObject(objectTemplate);
    object->setAbsolutePosition(position);
    object->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsDynamic, 0);
    m_roots.emplace_back(object->getHandle());
    // Handles the pending grid update now, so a query right after spawning can find the object.
    manager->processCullerUpdates();
    return object;
}

ScriptTestObject* ScriptWorld::attach(ScriptTestObject* parent, ScriptTestTemplate* objectTemplate)
{
    auto* child = new ScriptTestObject(objectTemplate);
    // The child is not added to `m_roots`; its removal is left to its parent.
    parent->addChild(child);
    parent->updateFlags(world::OFHasChildren, 0);
    return child;
}

void ScriptWorld::destroy(world::IObject* object)
{
    object->destroy(true);
    manager->processDestroyedObjects();
}

ScriptTestArmor* ScriptWorld::armor(world::IObject* object)
{
    auto* a = new ScriptTestArmor();
    object->setExtension(world::kExtArmor, a);
    armors.push_back(a);
    return a;
}

bool ScriptWorld::expose(const std::string& name, world::IObject* object)
{
    PyObject* module = PyImport_ImportModule("record");
    PyObject* wrapper = game::getObjectScriptWrapper(object);
    // The order of the checks keeps a null module or wrapper away from the attribute call. Any
    // Python error is then cleared, so a failure shows only as false and cannot disturb the next
    // script call.
    const bool ok = module && wrapper && PyObject_SetAttrString(module, name.c_str(), wrapper) == 0;
    PyErr_Clear();
    Py_XDECREF(wrapper);
    Py_XDECREF(module);
    return ok;
}

std::string ScriptWorld::attempt(const std::string& expression)
{
    // The lambda delays the expression until it runs inside the helper's try block. Without it the
    // exception would be raised before `attempt` was even called.
    return env.eval("attempt(lambda: " + expression + ")");
}

} // namespace pythontest
