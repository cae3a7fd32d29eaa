/*
 * Stands in for the AI objects a listener works on: most queries answer with constants or with
 * public fields the test sets, and the changes under test leave a trace to compare afterwards.
 * EventTestObject holds its two components by value and hands out pointers to them while withUnit
 * and withPhysical are on. Changes to the object go as text into a vector the test supplies, so
 * objects sharing one vector show their order against each other, while the components keep their
 * traces in their own fields.
 */
#pragma once
// AI objects as the AI event listener's tests script them: a Unit component
// that says whether the object is empty and keeps the side times it is
// given, a Physical component with an obstacle id that counts the sides
// whose physics it switched on, and an object that writes one word per
// change the listener makes ("clearArmament", "borrow <name>", "withdraw",
// "announce", "update", "team <t>") into a shared list, prefixed with its
// name.

#include "ScriptedAIObject.h"

#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAIUnit.h"
#include "Scene/Object/ObjectFlags.h"

#include <map>
#include <string>
#include <vector>

namespace ai::test {

// Occupancy, side times and the lock count are the only state here; the remaining methods answer
// constants or do nothing, so a test needs to set up no more than these three.
class StubUnit final : public IAIUnit {
public:
    int getKind() override { return Unit; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    float getBattleStrength(int) override { return 0.0f; }
    int getStrategicStrength(int) override { return 0; }
    float setBattleStrength(int, float) override { return 0.0f; }
    void setStrategicStrength(int, int) override {}
    int getStrategicStrengthSum() override { return 0; }
    int equipmentType() override { return 0; }
    bool useNoPathfindingToGetToObject() override { return false; }
    bool hasExposedSoldier() override { return false; }
    bool exposedSoldierFlag() override { return false; }
    bool isOccupied() override { return !empty; }
    int countSeatsTaken() override { return 0; }
    float cullDistance() override { return 0.0f; }
    float cullDistanceSquared() override { return 0.0f; }
    float getDefaultRange() override { return 0.0f; }
    world::IObject* getDriverData() override { return nullptr; }
    world::IObject* getRootData() override { return nullptr; }
    double getSideTime(int side) override
    {
        // Looking up with find() keeps a query from adding a side to the map. After
        // setSideTime(12.5, 2), side 2 answers 12.5 while side 1, never set, answers -1000.0, long
        // before any time counted from zero.
        auto it = sideTimes.find(side);
        return it == sideTimes.end() ? -1000.0 : it->second;
    }
    void setSideTime(double time, int side) override { sideTimes[side] = time; }
    float getControlValue() override { return 0.0f; }
    bool isEmpty() override { return empty; }
    int getDriverIndex() override { return -1; }
    int selectKey() override { return 0; }
    int getLockCount() override { return lockCount; }
    void setLockCount(int count) override { lockCount = count; }

    int lockCount = 0;

    // Read by both isEmpty() and isOccupied(), so the two cannot contradict each other. It starts
    // true; a test that wants an occupied object must clear it.
    bool empty = true;
    std::map<int, double> sideTimes;
};

// Physics activation is the one behaviour that is tracked; sizes, values and contacts are
// constants.
class StubPhysical final : public IAIPhysical {
public:
    int getKind() override { return Physical; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    float getHitPoints() override { return 0.0f; }
    float getPhysicalValue1() override { return 0.0f; }
    float getPhysicalValue2() override { return 0.0f; }
    float getPhysicalValue3() override { return 0.0f; }
    float getPhysicalScale() override { return 1.0f; }
    float getPhysicalValue4() override { return 0.0f; }
    // The reference is to the member, so it lasts as long as this component and shows later edits
    // to box.
    const math::AABB& getCollisionBox() override { return box; }
    math::BoxCorners createWorldBoxCorners() override { return {}; }
    math::BoxCorners createBoxCorners(const math::Mat4&) override { return {}; }
    float getCollisionLodRadius() override { return 0.0f; }
    void getBoxCentre(math::Vec3& out) override { out = math::Vec3(); }
    float getBoxRadius() override { return 0.0f; }
    float fillFootprintPoints(std::vector<math::Vec2>&) override { return 0.0f; }
    int getStrengthType() override { return 0; }
    bool getContact(math::Vec3&) override { return false; }
    bool lacksGroundContact() override { return false; }
    bool isPhysicsValuePositive() override { return false; }
    int getReserved() override { return 0; }
    float getManDownTimeLeft() override { return 0.0f; }
    float getWreckStayTime() override { return 0.0f; }
    bool isWreck() override { return false; }
    bool isUsedByAi() override { return true; }
    int getObstacleId() override { return obstacleId; }
    bool activatePhysics(int team) override
    {
        // Repeated sides are kept: activating 1, 2 and 1 again leaves {1, 2, 1}. The call succeeds
        // whether or not it is written down.
        if (record)
            activated.push_back(team);
        return true;
    }
    bool deactivatePhysics(int) override { return false; }
    // Derived from the recorded list, so it stays false while record is off, and
    // deactivatePhysics() does not turn it back.
    bool isPhysicsActive() override { return !activated.empty(); }

    int obstacleId = 7;
    // Off: the sides are not written down (a long run).
    bool record = true;
    std::vector<int> activated;
    math::AABB box;
};

class EventTestObject final : public ScriptedAIObject {
public:
    // The vector is held by reference and must outlive this object.
    EventTestObject(std::string objectName, std::vector<std::string>& changes)
        : name(std::move(objectName)), m_changes(changes)
    {
    }

    // Found as a world object's extension 9990001.
    void* queryInterface(int id) override
    {
        // The result is a bare void pointer, so each cast picks the base that belongs to the id;
        // the caller has to cast back to that same type.
        if (id == kIdAIObject)
            return static_cast<IAIObject*>(this);
        if (id == world::kIdObjectExtension)
            return static_cast<world::IObjectExtension*>(this);
        return nullptr;
    }
    std::string getTemplateName() override { return name; }
    world::IObject* getObject() override { return worldObject; }
    bool hasUnit() override { return withUnit; }
    IAIUnit* getUnit() override { return withUnit ? &unit : nullptr; }
    bool hasPhysical() override { return withPhysical; }
    IAIPhysical* getPhysical() override { return withPhysical ? &physical : nullptr; }
    bool isPrimary() override { return primary == nullptr; }
    // With no primary set the object is its own primary, in agreement with isPrimary(), and the
    // result is not null.
    IAIObject* getPrimaryObject() override { return primary ? primary : this; }
    void clearArmament() override { note("clearArmament"); }
    void borrowArmament(IAIObject* other) override
    {
        // The switch is tested here because the string overload of note() does not test it. A null
        // lender is written as "-".
        if (recordChanges)
            note("borrow " + (other ? other->getTemplateName() : "-"));
    }
    void withdrawAllKnowledge() override { note("withdraw"); }
    void announceAllKnowledge() override { note("announce"); }
    void updateComponents() override { note("update"); }
    void setTeam(int t) override
    {
        if (recordChanges)
            note("team " + std::to_string(t));
        // The base class gets the team even when recording is off, so the switch affects the list
        // alone.
        ScriptedAIObject::setTeam(t);
    }

    std::string name;
    world::IObject* worldObject = nullptr;
    bool withUnit = true;
    bool withPhysical = true;
    // Not owned; the object it points to must live as long as it is set here.
    IAIObject* primary = nullptr;
    // Off: the changes are not written down (a long run).
    bool recordChanges = true;
    StubUnit unit;
    StubPhysical physical;

private:
    // String literals choose this overload, which tests recordChanges itself.
    void note(const char* word)
    {
        if (recordChanges)
            m_changes.push_back(name + " " + word);
    }
    // Built strings come here unconditionally, so callers test recordChanges first. An object
    // named "tank" given team 2 adds "tank team 2".
    void note(const std::string& word) { m_changes.push_back(name + " " + word); }
    std::vector<std::string>& m_changes;
};

} // namespace ai::test
