/*
 * Gives tests scene objects, a template and a game logic whose effects are read from public
 * fields. TestTemplate::createObject builds CountingObjects that refer back to a template, and the
 * objects then log the updates and events they receive. Callbacks on an object let a test act in
 * the middle of an update or event. TestGame answers from fields the test sets beforehand and logs
 * some of the calls made to it.
 */
#pragma once
// A small template, a counting object and a game stand-in for the world
// object tests and benchmarks.

#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include <string>
#include <vector>

namespace worldtest {

// Records what the manager does to it.
class CountingObject : public world::Object {
public:
    using world::Object::Object;
    // The count goes up before the callback runs, so the callback sees the current update
    // included. Nothing here reads the object after the callback returns, which matters if the
    // callback destroys it.
    void update(float, int) override
    {
        ++updates;
        if (onUpdate)
            onUpdate(this);
    }
    void handleFrameUpdate(float) override { ++frameUpdates; }
    void handleEvent(int event, int, int) override
    {
        // The event is stored before the callback, which therefore finds it as the last entry. The
        // other two arguments are not kept.
        events.push_back(event);
        if (onEvent)
            onEvent(this, event);
    }

    int updates = 0;
    int frameUpdates = 0;
    std::vector<int> events;
    // These are plain function pointers, so a lambda with captures does not convert to them. A
    // test passes its state through context, which this class itself does not read.
    void (*onEvent)(CountingObject*, int) = nullptr;
    void (*onUpdate)(CountingObject*) = nullptr;
    void* context = nullptr;

protected:
    // Being protected, the destructor keeps tests from placing the object on the stack or deleting
    // it directly.
    ~CountingObject() override = default;
};

// Name, template id, flags and the pre-cache switch are really stored. The other setters drop
// their values and the matching getters give fixed or empty answers, so a test cannot read such a
// value back.
class TestTemplate : public core::RefCounted<world::IObjectTemplate> {
public:
    explicit TestTemplate(const std::string& name, int classId = 38014, int templateId = 0)
        : m_name(name), m_classId(classId), m_templateId(templateId)
    {
    }

    void* queryInterface(int id) override
    {
        // The cast comes before the conversion to void*, so the caller must cast the result back
        // to IObjectTemplate. No reference is added here.
        return id == 1 || id == world::kIdObjectTemplate ? static_cast<world::IObjectTemplate*>(this) : nullptr;
    }
    int getClassId() override { return m_classId; }
    void postCreate() override {}
    bool write(io::IStream&) override { return true; }
    bool read(io::IStream&) override { return true; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    void setTemplateId(int id) override { m_templateId = id; }
    int getTemplateId() override { return m_templateId; }
    std::uint32_t getFlags() override { return m_flags; }
    // Bits are set first and cleared second, so a bit in both masks ends up clear: flags 1 with
    // set 6 and clear 2 become 7, then 5.
    void updateFlags(std::uint32_t set, std::uint32_t clear) override { m_flags = (m_flags | set) & ~clear; }
    world::IObjectTemplate* castToClass(int classId) override { return classId == m_classId ? this : nullptr; }
    world::IObject* createObject() override
    {
        // Counts calls, not objects: with childCount 2 one call makes three objects and adds 1.
        ++created;
        auto* object = new CountingObject(this);
        for (int i = 0; i < childCount; ++i) {
            // Children are built directly and not through childTemplate->createObject, so its
            // created count stays unchanged and its own childCount adds no further level.
            auto* child = new CountingObject(childTemplate ? childTemplate : this);
            object->addChild(child);
        }
        // Neither the object nor its children have had initialize called here; that is left to the
        // caller.
        return object;
    }
    void setComponent(int, core::IRefCounted*) override {}
    world::ITemplateComponent* getComponent(int) override { return nullptr; }
    world::ITemplateComponent* getComponentByClassId(int) override { return nullptr; }
    void createRuntimeComponents(world::IObject*) override {}
    void removeRuntimeComponents(world::IObject*) override {}
    void preCache() override {}
    void setCullRadiusScale(float) override {}
    float getCullRadiusScale() override { return 1.0f; }
    void createPhysicsNode(world::IObject*) override {}
    void destroyPhysicsNode(world::IObject*) override {}
    void createResponsePhysics(world::IObject*) override {}
    void destroyResponsePhysics(world::IObject*) override {}
    void setNetworkableInfo(const std::string&) override {}
    const std::string& getNetworkableInfo() override { return m_info; }
    void setCollisionMesh(const std::string&) override {}
    std::string getCollisionMesh() override { return {}; }
    math::Vec3 getAnchor() override { return {}; }
    void setAnchor(const math::Vec3&) override {}
    math::Vec3 getAnchorOffset() override { return {}; }
    void setAnchorOffset(const math::Vec3&) override {}
    math::Vec3 getAnchorPoint() override { return {}; }
    void setIsOvergrowth(bool) override {}
    bool getIsOvergrowth() override { return false; }
    void* getMaterialMap() override { return nullptr; }
    const world::TemplateComponentMap& getComponents() override { return m_components; }
    void setMaterial(int) override {}
    int getMaterial() override { return 0; }
    void setMaterialFlags(std::uint32_t) override {}
    std::uint32_t getMaterialFlags() override { return 0; }
    int getBoneIndex() override { return -1; }
    void setBoneIndex(int) override {}
    void setForcePreCacheObject(bool value) override { m_forcePreCache = value; }
    bool getForcePreCacheObject() override { return m_forcePreCache; }

    int created = 0;
    int childCount = 0;
    TestTemplate* childTemplate = nullptr;

protected:
    ~TestTemplate() override = default;

private:
    std::string m_name;
    // Stays empty, since setNetworkableInfo stores nothing. It exists because the getter returns a
    // reference and needs a string that outlives the call.
    std::string m_info;
    int m_classId;
    int m_templateId;
    std::uint32_t m_flags = 0;
    bool m_forcePreCache = false;
    world::TemplateComponentMap m_components;
};

// A game logic that answers isServer.
class TestGame : public world::IWorldGame {
public:
    // Answers from server, while destroyObject looks at gameServer, so a test can switch the two
    // separately.
    bool isServer() override { return server; }
    bool isLevelLoaded() override { return levelLoaded; }
    std::string getGameModeName() override { return gameMode; }
    void onPlayerControlEnabled(world::IObject*) override { ++enabledCalls; }
    // The same driver is returned whatever object is asked about, and null until a test sets one.
    world::IObject* getDriverObject(world::IObject*) override { return driver; }
    void releaseOccupant(world::IObject*, world::IObject*) override {}
    bool soldierHasKit(world::IObject*) override { return false; }
    std::uint16_t getNetworkId(void*) override { return 0; }
    void resetNetworkableState(void*) override {}
    bool createNetworkable(world::IObject*, int) override { return false; }
    bool destroyObject(world::IObject* object) override
    {
        // A refusal leaves the object alive and untouched, and the caller learns of it through the
        // false result.
        if (!gameServer)
            return false;
        object->destroy(true);
        return true;
    }
    // Kept in call order as pairs of player index and on or off, so repeated warnings remain
    // visible.
    void sendRemoteVehicleWarning(int playerIndex, bool on) override { warnings.emplace_back(playerIndex, on); }

    bool server = true;
    bool gameServer = true;
    bool levelLoaded = true;
    std::string gameMode = "gpm_cq";
    int enabledCalls = 0;
    world::IObject* driver = nullptr;
    std::vector<std::pair<int, bool>> warnings;
};

} // namespace worldtest
