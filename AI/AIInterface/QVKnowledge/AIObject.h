#pragma once
// The AI object of a world object: what the AI library sees of it (place,
// kind, team, runtime components) and, per team, the handle of the
// library's knowledge record about it, which it announces in, moves in and
// withdraws from the sides' information environments. AIObject holds what
// all variants share; AITeamKnowledgeObject keeps one handle per team,
// AICommonKnowledgeObject one handle for all. The four concrete variants
// (AIObjectVariants.h) add the primary's children and the secondary's
// primary.

#include "AI/Interface/IAIObject.h"

#include <array>
#include <vector>

namespace ai {

class AITemplate;
class IAIInformationCourier;
class IAIInformationEnvironmentModifiers;
class IInformationFactory;

class AIObject : public IAIObject {
public:
    // The team the opposing side of t is: 2 for 1, 1 otherwise.
    static int other(int team) { return team == 1 ? 2 : 1; }
    // Knowledge is kept for teams 0 to this (the AI settings' number of
    // sides, 2 without settings, never above 2).
    static int sideCount();
    // The AI object a world object keeps as extension 9990001, or null.
    static IAIObject* of(world::IObject* object);
    // Takes extension 9990001 from every world object that holds a live AI
    // object; answers how many it took.
    static int detachAll();
    // The live AI objects (for tests and the template reset).
    static std::size_t liveCount();
    // True when any live AI object has the information type.
    static bool anyHasInformationType(int type);

    // IRefCounted
    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override;
    void* queryInterface(int id) override;
    // The object extension's hooks.
    int getClassId() override { return world::kIdObjectExtension; }
    void setObject(world::IObject* object) override { m_object = object; }
    void start(world::IObject*) override {}
    void stop() override {}
    bool needsUpdate() override { return false; }

    world::IObject* getObject() override { return m_object; }
    void suspend() override { ++m_suspendCount; }
    void resume() override { --m_suspendCount; }
    void updateComponents() override;
    std::string getName() override;
    std::string getAITemplateName() override;
    std::string getTemplateName() override { return getName(); }
    void addComponent(IAIObjectComponent* component) override;
    bool hasArmament() override { return m_components[0] != nullptr; }
    bool hasPhysical() override { return m_components[3] != nullptr; }
    bool hasMobile() override { return m_components[2] != nullptr; }
    bool hasUnit() override { return m_components[4] != nullptr; }
    IAIObjectComponent* getComponent(int kind) override;
    void borrowArmament(IAIObject* other) override;
    void clearArmament() override { m_components[0] = nullptr; }
    IAIArmament* getArmament() override;
    IAIControlInfo* getControlInfo() override;
    IAIMobile* getMobile() override;
    IAIPhysical* getPhysical() override;
    IAIUnit* getUnit() override;
    void setActiveFlag(std::uint8_t flag) override { m_activeFlag = flag; }
    std::uint8_t getActiveFlag() override { return m_activeFlag; }
    bool hasInformationType(int type) override;
    bool hasPlugIns(std::uint32_t mask) override;
    int createKnowledge(int team, bool announce) override;
    int getKnowledgeHandleOf(int team) override { return getKnowledgeHandle(team); }
    math::Vec3 getPosition() override;
    bool setPosition(const math::Vec3& position, int team) override;
    const math::Mat4& getTransform() override;
    bool setTransform(const math::Mat4& matrix, int team) override;
    std::uint32_t getObjectId() override;
    float getBoundingRadius() override;
    int getSoldierPose() override;
    math::Vec3 getPoseCameraPosition(int aiPose) override;
    int getKitType() override;
    bool isPrimary() override { return m_primaryVariant; }
    IAIObject* getPrimaryObject() override;
    IAIObject* setPrimaryObject(IAIObject* primary) override;
    bool hasChildren() override { return !m_children.empty(); }
    void addChild(IAIObject* child) override;
    void removeChild(IAIObject* child) override;
    IAIObject* nextChild(int& cursor) override;
    IAIObject* nextChild2(int& cursor) override { return nextChild(cursor); }
    IAIObject* firstChild(int& cursor) override;
    IAIObject* firstChild2(int& cursor) override { return firstChild(cursor); }
    int getVariantMarker() override { return m_primaryVariant ? 0 : -1; }
    int getTeam() override { return m_team; }
    bool isSameRoot(IAIObject* other) override;
    int getControllerIndex() override;
    bool getControllerFlag() override;
    IAIObject* getControllerAIObject() override;
    bool isFreeStanding() override;
    void approachRotationalVelocity(int axis, float target, float maxStep) override;
    int getOccupantIndex() override;
    IAIObject* createWreckAIObject(world::IObject* wreck) override;
    bool isProjectile() override;
    int getProjectileTeam() override;
    void createComponentInformation(int handle, bool own, int team) override;
    std::uint32_t getPlugInMask() override;

    AITemplate* getAITemplate() const { return m_template; }
    bool isAnnounced() const { return m_announced; }
    int getSuspendCount() const { return m_suspendCount; }
    // An object initialised while the game loaded a level has its knowledge
    // still to make: the records per side and their entries in the sides'
    // environments. The game makes it once the level's resources are
    // loaded; nothing happens for an object that is suspended or whose
    // knowledge was never held back. The template's soldier check and the
    // Physical plug-in's fill from the object, which waited as well, run
    // first.
    void createWaitingKnowledge();
    bool isKnowledgeWaiting() const { return m_knowledgeWaiting; }
    // Whether the Armament slot holds the object's own component (not a
    // borrowed one).
    bool ownsArmament() const { return m_components[0] && m_components[0] == m_ownArmament; }

protected:
    AIObject(AITemplate* aiTemplate, int team, world::IObject* object, bool primary);
    ~AIObject() override;

    // The variant's steps before the components go (the last reference is
    // gone).
    virtual void destroyKnowledge() = 0;
    // The variant's knowledge steps of initialisation; nothing by default.
    virtual void createInitialKnowledge() {}
    // The knowledge steps now, or, while the game loads a level, marked as
    // waiting for the end of the load.
    void createOrHoldKnowledge();
    // The template's soldier check and each component's refresh.
    void prepare();
    // Suspended. While the game loads a level an object is still prepared
    // (its components cache the physics node and fill their plug-ins, each
    // minding the loading flag itself); only its knowledge steps wait, or a
    // vehicle placed with the level would never read its own motion.
    bool isInactive() const;
    // A new record for the team: own or foreign, its component parts, and
    // with announce its entry in the team's environment.
    int buildRecord(bool own, double time, int team, bool announce);
    // The primary's walk for AI objects below and beside its world object.
    void scanForChildren();
    // Children lose their primary and their world objects' extension.
    void detachChildren();
    // Knowledge record still known to the library.
    static bool isKnown(int handle);
    // Destroys the record when the library still knows it.
    static void destroyRecord(int handle);
    static IAIInformationCourier* courier();
    static IInformationFactory* factory();
    static IAIInformationEnvironmentModifiers* modifiers();
    static double gameTime();
    bool isParachute() const;

    int m_refCount = 1;
    std::uint8_t m_activeFlag = 1;
    int m_suspendCount = 0;
    int m_team = 0;
    bool m_announced = false;
    bool m_knowledgeWaiting = false;
    world::IObject* m_object = nullptr;
    AITemplate* m_template = nullptr;
    std::array<IAIObjectComponent*, 5> m_components{};
    // The own Armament, kept (and destroyed at the end) while another
    // object's is borrowed into the slot.
    IAIObjectComponent* m_ownArmament = nullptr;
    const bool m_primaryVariant;
    // Primary variants.
    std::vector<IAIObject*> m_children;
    bool m_destroying = false;
    math::Vec3 m_lastPosition{0.0f, -1.0e9f, 0.0f};
    // Secondary variants.
    IAIObject* m_primary = nullptr;

private:
    void scan(world::IObject* start);
};

class AITeamKnowledgeObject : public AIObject {
public:
    void* queryInterface(int id) override;
    int createKnowledgeAt(double time, int team, bool announce) override;
    int getKnowledge(int team, bool announce) override;
    int getKnowledgeHandle(int team) override;
    void releaseKnowledge(int team) override;
    void releaseAllKnowledge() override;
    void announceKnowledge(int team) override;
    void withdrawAllKnowledge() override;
    void announceAllKnowledge() override;
    void setTeam(int team) override;
    // The world object's own player-control interface.
    float getControlValue() override;
    void updatePosition(float argument) override;

protected:
    AITeamKnowledgeObject(AITemplate* aiTemplate, int team, world::IObject* object, bool primary);
    // The team change shared by both team variants.
    void changeTeam(int team);
    void destroyKnowledge() override;

    std::array<int, 3> m_knowledge{kNoKnowledge, kNoKnowledge, kNoKnowledge};
};

class AICommonKnowledgeObject : public AIObject {
public:
    int createKnowledgeAt(double time, int team, bool announce) override;
    int getKnowledge(int team, bool announce) override;
    int getKnowledgeHandle(int) override { return m_sharedKnowledge; }
    void releaseKnowledge(int team) override;
    void releaseAllKnowledge() override;
    void announceKnowledge(int team) override;
    void withdrawAllKnowledge() override;
    void announceAllKnowledge() override;
    void addComponent(IAIObjectComponent* component) override;
    // The first player-control interface up the parent chain.
    float getControlValue() override;
    void updatePosition(float argument) override;

protected:
    void createInitialKnowledge() override;
    AICommonKnowledgeObject(AITemplate* aiTemplate, int team, world::IObject* object, bool primary);
    // Initialisation shared by both common variants.
    void initializeCommon();
    void destroyKnowledge() override;

    int m_sharedKnowledge = kNoKnowledge;
};

} // namespace ai
