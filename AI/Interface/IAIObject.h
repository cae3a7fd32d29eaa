#pragma once
// "IAIObject": the AI object of a world object as the AI library sees it:
// where the object is, what it is, its team, its runtime components and,
// per team, the handle of the library's knowledge record about it. The
// world object keeps it as its extension 9990001; the first operations are
// the object extension's.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Scene/Object/IObject.h"

#include <cstdint>
#include <string>

namespace ai {

class IAIObjectComponent;
class IAIArmament;
class IAIControlInfo;
class IAIMobile;
class IAIPhysical;
class IAIUnit;

// The extension id (and interface id) of an AI object.
constexpr int kIdAIObject = 9990001;
// The knowledge handle that names no record.
constexpr int kNoKnowledge = -1;

class IAIObject : public world::IObjectExtension {
public:
    virtual world::IObject* getObject() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void initialize() = 0;
    virtual void updateComponents() = 0;
    virtual std::string getName() = 0;
    virtual std::string getAITemplateName() = 0;
    virtual std::string getTemplateName() = 0;
    virtual float getControlValue() = 0;
    // The AI object takes ownership of the component.
    virtual void addComponent(IAIObjectComponent* component) = 0;
    virtual bool hasArmament() = 0;
    virtual bool hasPhysical() = 0;
    virtual bool hasMobile() = 0;
    virtual bool hasUnit() = 0;
    // Kinds 0 to 4; null for any other.
    virtual IAIObjectComponent* getComponent(int kind) = 0;
    // Takes the other object's Armament into the slot without owning it;
    // the object's own Armament is kept, not destroyed.
    virtual void borrowArmament(IAIObject* other) = 0;
    // Empties the Armament slot without destroying the component.
    virtual void clearArmament() = 0;
    virtual IAIArmament* getArmament() = 0;
    virtual IAIControlInfo* getControlInfo() = 0;
    virtual IAIMobile* getMobile() = 0;
    virtual IAIPhysical* getPhysical() = 0;
    virtual IAIUnit* getUnit() = 0;
    virtual void setActiveFlag(std::uint8_t flag) = 0;
    virtual std::uint8_t getActiveFlag() = 0;
    virtual bool hasInformationType(int type) = 0;
    virtual bool hasPlugIns(std::uint32_t mask) = 0;
    virtual int createKnowledgeAt(double time, int team, bool announce) = 0;
    virtual int createKnowledge(int team, bool announce) = 0;
    virtual int getKnowledge(int team, bool announce) = 0;
    virtual int getKnowledgeHandle(int team) = 0;
    virtual void releaseKnowledge(int team) = 0;
    virtual void releaseAllKnowledge() = 0;
    virtual void announceKnowledge(int team) = 0;
    virtual void withdrawAllKnowledge() = 0;
    virtual void announceAllKnowledge() = 0;
    virtual int getKnowledgeHandleOf(int team) = 0;
    virtual math::Vec3 getPosition() = 0;
    virtual bool setPosition(const math::Vec3& position, int team) = 0;
    virtual const math::Mat4& getTransform() = 0;
    virtual bool setTransform(const math::Mat4& matrix, int team) = 0;
    virtual std::uint32_t getObjectId() = 0;
    virtual float getBoundingRadius() = 0;
    // 0 for no soldier, else 1 standing, 2 crouching, 3 lying, 4 swimming.
    virtual int getSoldierPose() = 0;
    virtual math::Vec3 getPoseCameraPosition(int aiPose) = 0;
    // 14 for an object that is no soldier.
    virtual int getKitType() = 0;
    virtual bool isPrimary() = 0;
    virtual IAIObject* getPrimaryObject() = 0;
    virtual IAIObject* setPrimaryObject(IAIObject* primary) = 0;
    virtual void updatePosition(float argument) = 0;
    virtual bool hasChildren() = 0;
    virtual void addChild(IAIObject* child) = 0;
    virtual void removeChild(IAIObject* child) = 0;
    virtual IAIObject* nextChild(int& cursor) = 0;
    virtual IAIObject* nextChild2(int& cursor) = 0;
    virtual IAIObject* firstChild(int& cursor) = 0;
    virtual IAIObject* firstChild2(int& cursor) = 0;
    virtual int getVariantMarker() = 0;
    virtual void setTeam(int team) = 0;
    virtual int getTeam() = 0;
    virtual bool isSameRoot(IAIObject* other) = 0;
    virtual int getControllerIndex() = 0;
    virtual bool getControllerFlag() = 0;
    virtual IAIObject* getControllerAIObject() = 0;
    virtual bool isFreeStanding() = 0;
    virtual void approachRotationalVelocity(int axis, float target, float maxStep) = 0;
    virtual int getOccupantIndex() = 0;
    // The caller gets the one reference; null without a wreck template.
    virtual IAIObject* createWreckAIObject(world::IObject* wreck) = 0;
    virtual bool isProjectile() = 0;
    virtual int getProjectileTeam() = 0;
    virtual void createComponentInformation(int handle, bool own, int team) = 0;
    virtual std::uint32_t getPlugInMask() = 0;

protected:
    ~IAIObject() override = default;
};

} // namespace ai
