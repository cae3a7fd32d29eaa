#pragma once
// The in-process world of the AI object tests: the recording library's
// settings and knowledge side, a stand-in "AI" object that runs with path
// finding, the game AI manager with its template managers, soldier answers
// the test sets by object, and helpers that make AI templates and world
// objects.

#include "AI/AIInterface/AIGame.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugIn.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/Interface/IAI.h"
#include "AITestWorld.h"
#include "Game/Common/AISystem.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"
#include "StandInRunningAI.h"
#include "Scene/Object/ObjectFlags.h"
#include "WorldTestObjects.h"

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace ai::test {

// A world object that answers the soldier interface.
class SoldierObject final : public worldtest::CountingObject {
public:
    using CountingObject::CountingObject;
    void* queryInterface(int id) override
    {
        return id == world::kIdSoldier ? this : CountingObject::queryInterface(id);
    }
};

class TestSoldierQueries final : public AIObjectWorldQueries {
public:
    int soldierPose(world::IObject* object) override
    {
        auto it = poses.find(object);
        return it == poses.end() ? -1 : it->second;
    }
    int kitType(world::IObject* object) override
    {
        auto it = kits.find(object);
        return it == kits.end() ? 14 : it->second;
    }
    std::string kitTemplateName(world::IObject* object) override
    {
        auto it = kitNames.find(object);
        return it == kitNames.end() ? std::string() : it->second;
    }
    // Kits by (team, kit) and their items by (kit, kind, number); every
    // kit's slot value is 3.
    world::IObjectTemplate* kitTemplate(int team, int kit) override
    {
        auto it = kitTemplates.find({team, kit});
        return it == kitTemplates.end() ? nullptr : it->second;
    }
    std::vector<world::IObjectTemplate*> kitItems(world::IObjectTemplate* kit, int kind, int number) override
    {
        auto it = kitItemTemplates.find(std::make_tuple(kit, kind, number));
        if (it == kitItemTemplates.end())
            return {};
        return {it->second};
    }
    int kitSlot(world::IObjectTemplate* kit) override { return kit ? 3 : -1; }
    world::IObject* findObjectById(std::uint32_t id) override
    {
        auto it = objectsById.find(id);
        return it == objectsById.end() ? nullptr : it->second;
    }

    std::map<world::IObject*, int> poses;
    std::map<world::IObject*, int> kits;
    std::map<world::IObject*, std::string> kitNames;
    std::map<std::pair<int, int>, world::IObjectTemplate*> kitTemplates;
    std::map<std::uint32_t, world::IObject*> objectsById;
    std::map<std::tuple<world::IObjectTemplate*, int, int>, world::IObjectTemplate*> kitItemTemplates;
};

class AIObjectWorld {
public:
    AIObjectWorld()
    {
        m_world.classes().registerSimpleSingleton("AI", static_cast<IAI*>(&ai));
        manager.createGameInterfaces();
        // A level whose resources are loaded.
        manager.getGame()->setFlag(false);
        setAIObjectWorldQueries(&queries);
    }
    ~AIObjectWorld()
    {
        setAIObjectWorldQueries(nullptr);
        AIObject::detachAll();
        for (world::IObject* object : m_objects)
            object->release();
        for (worldtest::TestTemplate* t : m_templates)
            t->release();
        m_world.classes().unregisterSimpleSingleton("AI");
        game::setAIObject(nullptr);
        AIInterfaceCache::clear();
    }
    AIObjectWorld(const AIObjectWorld&) = delete;
    AIObjectWorld& operator=(const AIObjectWorld&) = delete;

    // An AI template with the flags, types (bits) and plug-ins of the kinds.
    AITemplate* aiTemplate(const std::string& name, bool secondary, bool common, std::uint32_t types,
                           std::initializer_list<int> kinds)
    {
        AITemplateManager::get()->createTemplate(name);
        AITemplate* t = AITemplateManager::get()->findTemplate(name);
        t->secondary = secondary;
        t->commonKnowledge = common;
        t->types = types;
        for (int kind : kinds) {
            std::unique_ptr<AITemplatePlugIn> plugIn;
            switch (kind) {
            case AITemplatePlugIn::ControlInfo: plugIn = std::make_unique<ControlInfoPlugIn>(name); break;
            case AITemplatePlugIn::Mobile: plugIn = std::make_unique<MobilePlugIn>(name); break;
            case AITemplatePlugIn::Physical: plugIn = std::make_unique<PhysicalPlugIn>(name); break;
            case AITemplatePlugIn::Unit: plugIn = std::make_unique<UnitPlugIn>(name); break;
            default: continue;
            }
            t->addPlugIn(plugIn.get());
            plugIns.push_back(std::move(plugIn));
        }
        return t;
    }
    // A world object of a template of the class; the world keeps it until
    // it ends unless the test releases it first (drop).
    worldtest::CountingObject* object(const std::string& templateName, int classId = 38014, bool soldier = false)
    {
        auto* t = new worldtest::TestTemplate(templateName, classId);
        m_templates.push_back(t);
        worldtest::CountingObject* o = soldier ? new SoldierObject(t) : new worldtest::CountingObject(t);
        m_objects.push_back(o);
        return o;
    }
    void drop(world::IObject* object)
    {
        for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
            if (*it == object) {
                m_objects.erase(it);
                object->release();
                return;
            }
    }
    // The object's AI object from the AI template, as the world attaches it.
    IAIObject* attach(world::IObject* object, const std::string& aiTemplateName)
    {
        manager.attachAIObject(object, aiTemplateName);
        return AIObject::of(object);
    }

    AITestWorld m_world;
    RecordingAISettings settings{&m_world.classes(), 8};
    RecordingKnowledgeLibrary library{&m_world.classes()};
    StandInRunningAI ai;
    GameAIManager manager;
    TestSoldierQueries queries;
    std::vector<std::unique_ptr<AITemplatePlugIn>> plugIns;

private:
    std::vector<world::IObject*> m_objects;
    std::vector<worldtest::TestTemplate*> m_templates;
};

} // namespace ai::test
