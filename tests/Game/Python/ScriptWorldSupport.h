#pragma once
// A small world for the script host's object tests: an object manager with
// a grid, the stand-in templates and objects, and players, all published as
// the program's.

#include "Game/Python/PythonApi.h"

#include "Game/Python/ObjectWrapper.h"
#include "PythonTestSupport.h"
#include "ScriptTestObjects.h"
#include "Scene/Object/WorldServices.h"

#include "tests/Scene/Object/NeutralPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace pythontest {

// The script host environment with the small world around it.
class ScriptWorld {
public:
    ScriptWorld();
    ~ScriptWorld();
    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    // Starts the interpreter with the helper `attempt` in the module record.
    bool start();
    // A template owned by the world.
    ScriptTestTemplate* makeTemplate(const std::string& name, int classId = 38014);
    // A root object of the template at the position (a grid member with
    // collision, so the sphere queries find it).
    ScriptTestObject* spawn(ScriptTestTemplate* objectTemplate, const math::Vec3& position);
    // A child object of the template.
    ScriptTestObject* attach(ScriptTestObject* parent, ScriptTestTemplate* objectTemplate);
    // Destroys the object and lets the manager release it.
    void destroy(world::IObject* object);
    // Gives the object an armor.
    ScriptTestArmor* armor(world::IObject* object);
    // Binds the object's wrapper to a name in the module `record`.
    bool expose(const std::string& name, world::IObject* object);
    // The repr of what the expression gives, or of the exception it raises.
    std::string attempt(const std::string& expression);

    ScriptHostEnvironment env;
    worldtest::TestGame game;
    world::ObjectManager* manager = nullptr;
    ScriptTestTemplateManager templates;
    std::vector<std::unique_ptr<worldtest::NeutralPlayer>> players;
    std::vector<ScriptTestArmor*> armors;

private:
    std::vector<ScriptTestTemplate*> m_templates;
    std::vector<world::ObjectHandlePtr> m_roots;
    world::IObjectTemplateManager* m_savedTemplates = nullptr;
};

} // namespace pythontest
