#pragma once
// The faces through which the property commands of the ladder, ambient
// effect area and trigger templates reach their fields. Each template
// answers its face through queryInterface; the commands of a kind are active
// only while the active template is of that kind.

#include <string>

namespace game {

constexpr int kClassIdLadderTemplate = 40000;
constexpr int kClassIdAmbientEffectAreaTemplate = 40004;
constexpr int kClassIdTriggerTemplate = 40005;
constexpr int kClassIdLadderContainerTemplate = 40006;

constexpr int kIdLadderTemplateAccess = 7511080;
constexpr int kIdAmbientEffectAreaTemplateAccess = 7511081;
constexpr int kIdTriggerTemplateAccess = 7511082;

class ILadderTemplateAccess {
public:
    // The same name (without regard to case) keeps the held system; another
    // releases it and holds the named one (none for an empty name or one
    // the animation system manager cannot give).
    virtual void setSeatAnimationSystem(const std::string& name) = 0;
    virtual std::string getSeatAnimationSystem() = 0;

protected:
    ~ILadderTemplateAccess() = default;
};

class IAmbientEffectAreaTemplateAccess {
public:
    virtual void setRadius(float value) = 0;
    virtual float getRadius() = 0;
    virtual void setTriggerId(int value) = 0;
    virtual int getTriggerId() = 0;
    virtual void setPlayAtEventPosition(bool value) = 0;
    virtual bool getPlayAtEventPosition() = 0;
    virtual void setProjectOnHeightmap(bool value) = 0;
    virtual bool getProjectOnHeightmap() = 0;
    virtual void setNumNetworkedEffects(int value) = 0;
    virtual int getNumNetworkedEffects() = 0;
    virtual void setLinkedEffectContainer(const std::string& value) = 0;
    virtual std::string getLinkedEffectContainer() = 0;

protected:
    ~IAmbientEffectAreaTemplateAccess() = default;
};

class ITriggerTemplateAccess {
public:
    virtual void setRadius(float value) = 0;
    virtual float getRadius() = 0;
    virtual void setTriggerId(int value) = 0;
    virtual int getTriggerId() = 0;
    virtual void setEvents(int value) = 0;
    virtual int getEvents() = 0;
    // Stored clamped to 0..1.
    virtual void setChance(float value) = 0;
    virtual float getChance() = 0;
    virtual void setAverageTimeBetweenTests(float value) = 0;
    virtual float getAverageTimeBetweenTests() = 0;
    virtual void setMinimumTimeBetweenTriggering(float value) = 0;
    virtual float getMinimumTimeBetweenTriggering() = 0;
    virtual void setTriggerForEachActivatingPlayer(bool value) = 0;
    virtual bool getTriggerForEachActivatingPlayer() = 0;

protected:
    ~ITriggerTemplateAccess() = default;
};

} // namespace game
