/*
 * Lets a test choose, object by object, which interfaces the world admits to. The interface
 * queries read public fields at the moment of the call, so a test can set them after construction
 * and change them between two script calls. Getters return either such a field or a fixed value,
 * and setters just store, so what a script wrote can be read back in C++. Objects are built on a
 * template, and the manager finds templates through the plain pointers in `known`. Templates and
 * objects have protected destructors, so other code must let go of them through their reference
 * counts instead of deleting them.
 */
#pragma once
// Stand-ins of the world for the script host's object tests and its fuzz
// target: templates (optionally a control point or a remote-controlled
// template of a given type), objects that answer the controllable-object
// and control-point interfaces on demand, an armor, and a template manager
// that finds its templates by name and remembers the active one.

#include "Core/StringUtils.h"
#include "Game/Objects/Game/IControlPointObject.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Scene/Object/IArmorComponent.h"

#include "tests/Scene/Object/NeutralControlObject.h"
#include "tests/Scene/Object/NeutralTemplateManager.h"

#include <string>
#include <utility>
#include <vector>

namespace pythontest {

// With the default fields this is a plain template. Setting `controlPoint`, or a `remoteType` of 0
// or more, makes the matching interface available.
class ScriptTestTemplate : public worldtest::TestTemplate,
                           public game::IControlPointTemplate,
                           public game::IRemoteControlledTemplate {
public:
    ScriptTestTemplate(const std::string& name, int classId) : worldtest::TestTemplate(name, classId) {}
    // These forwards settle on the count kept by TestTemplate, so that references taken through
    // different bases are counted together.
    int addRef() override { return worldtest::TestTemplate::addRef(); }
    int getRefCount() override { return worldtest::TestTemplate::getRefCount(); }
    int release() override { return worldtest::TestTemplate::release(); }
    void* queryInterface(int id) override
    {
        // The cast matters because the result is a void pointer. Each base sits at its own address
        // inside the object, and the caller will treat the pointer as the interface it asked for;
        // a bare `this` could point at the wrong part.
        if (id == game::kIdControlPointTemplate && controlPoint)
            return static_cast<game::IControlPointTemplate*>(this);
        if (id == game::kClassIdRemoteControlledTemplate && remoteType >= 0)
            return static_cast<game::IRemoteControlledTemplate*>(this);
        return worldtest::TestTemplate::queryInterface(id);
    }
    world::IObjectTemplate* castToClass(int classId) override
    {
        // Follows the same condition as queryInterface, so both ways of asking agree. Here the
        // return type is a real base class and the compiler adjusts the pointer itself.
        if (classId == game::kClassIdRemoteControlledTemplate && remoteType >= 0)
            return this;
        return worldtest::TestTemplate::castToClass(classId);
    }
    int getOnlyTakeableByTeam() override { return 2; }
    bool getUnableToChangeTeam() override { return true; }
    bool getIsHemisphere() override { return false; }
    int getSupplyGroupId() override { return 4; }
    // The two supply getters use different offsets, so a mix-up shows: index 3 gives 13 here and
    // 23 from the next one.
    int getSupplyValueNeeded(int index) override { return 10 + index; }
    int getSupplyValue(int index) override { return 20 + index; }
    int getAreaValue(int team) override { return team * 100; }
    float getTimeToLoseControl() override { return 1.5f; }
    float getTimeToGetControl() override { return 2.5f; }
    int getEnemyTicketLossWhenCaptured() override { return 7; }
    int getRemoteControlType() override { return remoteType; }

    bool controlPoint = false;
    // -1 means not remote-controlled; 0 already counts as a type.
    int remoteType = -1;
    float propertyValue = 0.0f;

protected:
    ~ScriptTestTemplate() override = default;
};

class ScriptTestArmor final : public core::RefCounted<world::IArmorComponent> {
public:
    void* queryInterface(int id) override
    {
        return id == 1 || id == world::kExtArmor ? static_cast<core::IRefCounted*>(this) : nullptr;
    }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    float getHitPoints() override { return hitPoints; }
    float getMaxHitPoints() override { return 100.0f; }
    int getDamageState() override { return state; }
    // Stores the value unclamped, so a test sees just what was written, even below zero or above
    // the maximum of 100.
    void setHitPoints(float value) override { hitPoints = value; }

    float hitPoints = 75.0f;
    int state = 0;
};

// An object that answers the controllable-object interface only when
// `control` is set and the control-point interface when `point` is set.
class ScriptTestObject : public worldtest::NeutralControlObject, public game::IControlPointObject {
public:
    using worldtest::NeutralControlObject::NeutralControlObject;
    void* queryInterface(int id) override
    {
        // When the field is off the answer is null at once. The query is not passed on to the base
        // class, which might otherwise answer for the interface the test wants hidden.
        if (id == world::kIdPlayerControlObject)
            return control ? static_cast<world::IPlayerControlObject*>(this) : nullptr;
        if (id == game::kIdControlPointObject)
            return point ? static_cast<game::IControlPointObject*>(this) : nullptr;
        return worldtest::NeutralControlObject::queryInterface(id);
    }
    float getBoundingRadius() override { return 0.5f; }
    float getPhysicBoundingRadius() override { return 0.5f; }
    bool hasCollisionOfType(int type) override { return type == 0; }

    int getTeam() override { return team; }
    void setTeam(int value) override { team = value; }
    void setCapturingPlayerId(int id) override { capturingPlayer = id; }
    float getTakeOverChangePerSecond() override { return takeOver; }
    void setTakeOverChangePerSecond(float value) override { takeOver = value; }
    bool getAllowCaptureByTeam(int t) override { return t == allowedTeam; }
    // Only one team is remembered. Allowing team 2 after team 1 replaces team 1, and disallowing
    // any team resets the field to 0, whichever team was stored.
    void setAllowCaptureByTeam(int t, bool allow) override { allowedTeam = allow ? t : 0; }
    int getFlag() override { return flag; }
    void setFlag(int value, int) override { flag = value; }
    std::vector<std::pair<int, bool>> getSupplyGroupsNeeded(int group) override
    {
        // Two entries with opposite flags, so a script result shows both cases: group 4 gives (4,
        // true) and (5, false).
        return {{group, true}, {group + 1, false}};
    }

    bool control = false;
    bool point = false;
    int capturingPlayer = -1;
    float takeOver = 0.25f;
    int allowedTeam = 0;
    int flag = 0;

protected:
    ~ScriptTestObject() override = default;
};

// A template manager that remembers its active template.
class ScriptTestTemplateManager final : public worldtest::NeutralTemplateManager {
public:
    world::IObjectTemplate* getActiveTemplate() override { return active; }
    void setActiveTemplate(world::IObjectTemplate* t) override { active = t; }
    world::IObjectTemplate* findTemplate(const std::string& name) override
    {
        for (world::IObjectTemplate* t : known) {
            // Both sides are lowered, so case does not matter. If two templates have the same
            // name, the one added first wins.
            if (core::toLower(t->getName()) == core::toLower(name))
                return t;
        }
        return nullptr;
    }
    // Borrowed pointers: no reference is taken, so whoever fills the list must keep the templates
    // alive while lookups can happen.
    std::vector<world::IObjectTemplate*> known;
    world::IObjectTemplate* active = nullptr;
};

} // namespace pythontest
