/*
 * Answers the game object interface from public fields that a test writes directly, so most setup
 * needs no calls. Few operations change anything: the reference count, the team, the update
 * counter and the caller's child cursor. Most other setters and notifications do nothing, and
 * creation calls report that nothing was made. Pointers held here are borrowed, so whatever they
 * name must live as long as the object uses them.
 */
#pragma once
// A game AI object as the library's record tests script it: a place, a
// transform, a team, a soldier pose, the knowledge handle per team, the
// components, parts and carrier and the occupying player that the test
// sets. Every other operation answers as an object without controller
// would.

#include "AI/Interface/IAIObject.h"

#include <map>
#include <vector>

namespace ai::test {

class ScriptedAIObject : public IAIObject {
public:
    // The test owns it; references are counted but never delete it.
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    // Reaching 0 has no effect beyond the number returned, so a test can compare the count before
    // and after to find an unbalanced reference.
    int release() override { return --refs; }
    void* queryInterface(int) override { return nullptr; }
    int getClassId() override { return kIdAIObject; }
    void setObject(world::IObject*) override {}
    void start(world::IObject*) override {}
    void stop() override {}
    bool needsUpdate() override { return false; }

    world::IObject* getObject() override { return nullptr; }
    void suspend() override {}
    void resume() override {}
    void initialize() override {}
    void updateComponents() override { ++componentUpdates; }
    std::string getName() override { return "scripted"; }
    std::string getAITemplateName() override { return "scripted"; }
    std::string getTemplateName() override { return "scripted"; }
    float getControlValue() override { return 0.0f; }
    void addComponent(IAIObjectComponent*) override {}
    // Each of these four answers comes from the pointer itself, so it can't disagree with the
    // matching getter. Setting the field is all a test has to do.
    bool hasArmament() override { return armament != nullptr; }
    bool hasPhysical() override { return physical != nullptr; }
    bool hasMobile() override { return mobile != nullptr; }
    bool hasUnit() override { return unit != nullptr; }
    // Stays null even when typed components are set; they are reached through their own getters
    // only.
    IAIObjectComponent* getComponent(int) override { return nullptr; }
    void borrowArmament(IAIObject*) override {}
    void clearArmament() override {}
    IAIArmament* getArmament() override { return armament; }
    IAIControlInfo* getControlInfo() override { return controlInfo; }
    IAIMobile* getMobile() override { return mobile; }
    IAIPhysical* getPhysical() override { return physical; }
    IAIUnit* getUnit() override { return unit; }
    void setActiveFlag(std::uint8_t) override {}
    std::uint8_t getActiveFlag() override { return activeFlag; }
    bool hasInformationType(int) override { return false; }
    bool hasPlugIns(std::uint32_t) override { return false; }
    // No handle is made or stored here. A test that wants knowledge for a team writes it into the
    // handles map.
    int createKnowledgeAt(double, int, bool) override { return kNoKnowledge; }
    int createKnowledge(int, bool) override { return kNoKnowledge; }
    // This and getKnowledgeHandleOf both go through getKnowledgeHandle, so a subclass that
    // overrides that one changes all three answers.
    int getKnowledge(int team, bool) override { return getKnowledgeHandle(team); }
    int getKnowledgeHandle(int team) override
    {
        // With handles[1] = 65537, team 1 gets 65537 and a team without an entry gets
        // kNoKnowledge. The lookup adds no entry for the team asked about.
        auto it = handles.find(team);
        return it == handles.end() ? kNoKnowledge : it->second;
    }
    // Releasing or withdrawing leaves the map alone, so a handle is still answered until the test
    // erases its entry.
    void releaseKnowledge(int) override {}
    void releaseAllKnowledge() override {}
    void announceKnowledge(int) override {}
    void withdrawAllKnowledge() override {}
    void announceAllKnowledge() override {}
    int getKnowledgeHandleOf(int team) override { return getKnowledgeHandle(team); }
    // Read from the transform instead of a separate field, so position and transform can't drift
    // apart.
    math::Vec3 getPosition() override { return transform.getTranslation(); }
    // Refuses the move and changes nothing, as does setTransform; tests move the object with place
    // or by writing the transform.
    bool setPosition(const math::Vec3&, int) override { return false; }
    const math::Mat4& getTransform() override { return transform; }
    bool setTransform(const math::Mat4&, int) override { return false; }
    std::uint32_t getObjectId() override { return objectId; }
    float getBoundingRadius() override { return 0.0f; }
    int getSoldierPose() override { return pose; }
    math::Vec3 getPoseCameraPosition(int) override { return math::Vec3(); }
    int getKitType() override { return 14; }
    bool isPrimary() override { return true; }
    // Goes up one level only: the carrier is returned as it is, without asking for its own primary
    // object.
    IAIObject* getPrimaryObject() override { return carrier ? carrier : this; }
    IAIObject* setPrimaryObject(IAIObject*) override { return nullptr; }
    void updatePosition(float) override {}
    bool hasChildren() override { return !parts.empty(); }
    void addChild(IAIObject*) override {}
    void removeChild(IAIObject*) override {}
    IAIObject* nextChild(int& cursor) override
    {
        // The sign is checked before the cast, as -1 would turn into a huge index. With two parts,
        // firstChild returns the first and leaves the cursor at 1, the next call returns the
        // second and leaves 2, and the one after sets -1 and returns null. From then on the walk
        // stays ended until firstChild restarts it.
        if (cursor >= 0 && static_cast<std::size_t>(cursor) < parts.size())
            return parts[static_cast<std::size_t>(cursor++)];
        cursor = -1;
        return nullptr;
    }
    IAIObject* nextChild2(int& cursor) override { return nextChild(cursor); }
    IAIObject* firstChild(int& cursor) override
    {
        // Whatever the caller's cursor held is dropped. With no parts the result is null and the
        // cursor ends at -1.
        cursor = 0;
        return nextChild(cursor);
    }
    IAIObject* firstChild2(int& cursor) override { return firstChild(cursor); }
    int getVariantMarker() override { return 0; }
    void setTeam(int t) override { team = t; }
    // RecordingKnowledgeLibrary takes the side of an own record from this answer, so the team must
    // be set before that record is created.
    int getTeam() override { return team; }
    // Compares identity only; parts and carrier are not followed, so a vehicle and its part count
    // as different roots.
    bool isSameRoot(IAIObject* other) override { return other == this; }
    int getControllerIndex() override { return -1; }
    bool getControllerFlag() override { return false; }
    IAIObject* getControllerAIObject() override { return nullptr; }
    bool isFreeStanding() override { return true; }
    void approachRotationalVelocity(int, float, float) override {}
    int getOccupantIndex() override { return occupant; }
    IAIObject* createWreckAIObject(world::IObject*) override { return nullptr; }
    bool isProjectile() override { return false; }
    int getProjectileTeam() override { return 0; }
    void createComponentInformation(int, bool, int) override {}
    std::uint32_t getPlugInMask() override { return 0; }

    // Writes the same translation that getPosition reads back.
    void place(float x, float y, float z) { transform.setTranslation(math::Vec3(x, y, z)); }

    // Starts at 1 for the reference the test itself holds.
    int refs = 1;
    IAIArmament* armament = nullptr;
    IAIControlInfo* controlInfo = nullptr;
    IAIMobile* mobile = nullptr;
    IAIPhysical* physical = nullptr;
    IAIUnit* unit = nullptr;
    // The parts a vehicle carries, and the vehicle that carries a part.
    std::vector<IAIObject*> parts;
    // Independent of the parts list: a test that links a vehicle and its part has to set both
    // ends, since addChild does nothing.
    IAIObject* carrier = nullptr;
    int occupant = -1;
    // The flag the game object keeps for the AI (set, as the game's are).
    std::uint8_t activeFlag = 1;
    math::Mat4 transform;
    int team = 1;
    // Raised once per updateComponents call, which has no other effect.
    int componentUpdates = 0;
    int pose = 0;
    std::uint32_t objectId = 1;
    // Keyed by team; a missing entry means that the team has no knowledge of this object.
    std::map<int, int> handles;
};

} // namespace ai::test
