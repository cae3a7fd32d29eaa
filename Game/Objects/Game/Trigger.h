#pragma once
// Trigger ("Trigger"): an invisible object of the level with a radius that
// watches for events inside it (players present, players moving, weapons
// fired, explosions) and, at most once per minimum interval and subject to
// a chance, fires: every ambient effect area of the same trigger id plays
// its effect at the event. Triggers register with the trigger manager,
// which links them to their areas at level load, tells them of shots and
// explosions, and gives them time for their presence tests.

#include "Core/Math/Random.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"
#include "Scene/Object/ObjectHandle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace game {

class TriggerTemplate : public world::BundleTemplate, public ITriggerTemplateAccess {
public:
    TriggerTemplate() = default;

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    void setRadius(float value) override { m_radius = value; }
    float getRadius() override { return m_radius; }
    void setTriggerId(int value) override { m_triggerId = value; }
    int getTriggerId() override { return m_triggerId; }
    void setEvents(int value) override { m_events = value; }
    int getEvents() override { return m_events; }
    // A value that is not a number counts as 0.
    void setChance(float value) override { m_chance = value >= 0.0f ? std::min(value, 1.0f) : 0.0f; }
    float getChance() override { return m_chance; }
    void setAverageTimeBetweenTests(float value) override { m_averageTimeBetweenTests = value; }
    float getAverageTimeBetweenTests() override { return m_averageTimeBetweenTests; }
    void setMinimumTimeBetweenTriggering(float value) override { m_minimumTimeBetweenTriggering = value; }
    float getMinimumTimeBetweenTriggering() override { return m_minimumTimeBetweenTriggering; }
    void setTriggerForEachActivatingPlayer(bool value) override { m_triggerForEachActivatingPlayer = value; }
    bool getTriggerForEachActivatingPlayer() override { return m_triggerForEachActivatingPlayer; }

protected:
    ~TriggerTemplate() override = default;

private:
    int m_events = 0;
    float m_radius = 0.0f;
    int m_triggerId = -1;
    float m_chance = 0.0f;
    float m_averageTimeBetweenTests = 0.0f;
    float m_minimumTimeBetweenTriggering = 1.0f;
    bool m_triggerForEachActivatingPlayer = false;
};

class Trigger : public world::Bundle, public ITriggerObject {
public:
    static constexpr std::int32_t kRandomSeed = 1973272912;

    explicit Trigger(TriggerTemplate* objectTemplate);

    // The bundle's initialisation, then the trigger joins the trigger
    // manager; it leaves it when destroyed, and joins again when brought
    // back from the object cache.
    void initialize() override;
    void destroy(bool calledDirectly) override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;

    // The trigger manager's face.
    int getEvents() override { return m_triggerTemplate->getEvents(); }
    // Strictly nearer than the radius.
    bool isInRange(const math::Vec3& position) override;
    // Kinds 2 (a shot: the source is the firearm) and 8 (an explosion).
    void onEvent(int kind, world::IObject* source) override;
    void test() override { periodicTest(); }
    bool hasObjectsNear() override { return scanObjects(); }
    void prepare() override { linkAreas(); }
    bool isReady() override { return isUseful(); }

    // The areas of the template's trigger id; whether all of them send
    // their effects over the network.
    void linkAreas();
    // Areas linked, and on the server; off the server, some linked area
    // plays its effects locally.
    bool isUseful();
    // The objects within the radius that carry a living player who is not
    // auto-controlled; true when there is one.
    bool scanObjects();
    // Presence (bit 1) and movement (bit 4) over the objects found by the
    // last scan.
    void periodicTest();
    // Every linked area plays its effect at the event.
    void fire(const TriggerActivator& activator, const math::Vec3& position);

    const std::vector<world::IObject*>& getObjectsInside() const { return m_inside; }
    std::size_t getLinkedAreaCount() const { return m_linkedAreas.size(); }
    std::uint32_t getLastFireStep() const { return m_lastFireStep; }

protected:
    ~Trigger() override;

private:
    bool chanceTest(float probability);
    void probabilityTest(const TriggerActivator& activator, const math::Vec3& position);
    double secondsSince(std::uint32_t step) const;
    void joinManager();
    void leaveManager();

    TriggerTemplate* m_triggerTemplate;
    std::uint32_t m_lastTestStep = 0;
    std::uint32_t m_lastFireStep = 0;
    std::vector<world::ObjectHandlePtr> m_linkedAreas;
    bool m_allNetworked = true;
    std::vector<world::IObject*> m_inside;
    math::RandomGenerator m_random{kRandomSeed};
    bool m_inManager = false;
};

// The active template when it is a trigger template.
TriggerTemplate* activeTriggerTemplate();

} // namespace game
