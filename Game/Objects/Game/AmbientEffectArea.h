#pragma once
// AmbientEffectArea ("AmbientEffectArea"): an invisible object of the level
// that plays an effect somewhere within a radius of it when a trigger of
// the same trigger id fires. On the server the area only chooses which
// effect of its container to play and where, and sends that choice to every
// client (AmbientEffectAreaEvent); the receiving side makes the effect
// object. An area keeps at most 11 of its effects alive.

#include "Core/Math/Random.h"
#include "Game/Objects/Base/Bundle.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/TriggerAreaTemplateAccess.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {
class IPlayer;
}

namespace game {

// Who set a trigger off: a player (its vehicle is meant) or an object (its
// linked object is meant); both null for none.
struct TriggerActivator {
    world::IPlayer* player = nullptr;
    world::IObject* object = nullptr;
};

class AmbientEffectAreaTemplate : public world::BundleTemplate, public IAmbientEffectAreaTemplateAccess {
public:
    AmbientEffectAreaTemplate() = default;

    void* queryInterface(int interfaceId) override;
    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    void setRadius(float value) override { m_radius = value; }
    float getRadius() override { return m_radius; }
    void setTriggerId(int value) override { m_triggerId = value; }
    int getTriggerId() override { return m_triggerId; }
    void setPlayAtEventPosition(bool value) override { m_playAtEventPosition = value; }
    bool getPlayAtEventPosition() override { return m_playAtEventPosition; }
    void setProjectOnHeightmap(bool value) override { m_projectOnHeightmap = value; }
    bool getProjectOnHeightmap() override { return m_projectOnHeightmap; }
    void setNumNetworkedEffects(int value) override { m_numNetworkedEffects = value; }
    int getNumNetworkedEffects() override { return m_numNetworkedEffects; }
    void setLinkedEffectContainer(const std::string& value) override { m_linkedEffectContainer = value; }
    std::string getLinkedEffectContainer() override { return m_linkedEffectContainer; }
    // Always set: an effect played at an activator hangs under its vehicle.
    bool getAttachToActivator() const { return m_attachToActivator; }

protected:
    ~AmbientEffectAreaTemplate() override = default;

private:
    float m_radius = 0.0f;
    int m_triggerId = -1;
    bool m_playAtEventPosition = false;
    int m_numNetworkedEffects = 0;
    std::string m_linkedEffectContainer;
    bool m_projectOnHeightmap = true;
    bool m_attachToActivator = true;
};

class AmbientEffectArea : public world::Bundle {
public:
    // More live effects than this and a new one is not started.
    static constexpr std::size_t kMaxLiveEffects = 10;
    static constexpr std::int32_t kRandomSeed = 1973272912;

    explicit AmbientEffectArea(AmbientEffectAreaTemplate* objectTemplate);

    // The bundle's initialisation, then the area joins the registry.
    void initialize() override;
    // Its live effects go with it, and it leaves the registry; an area
    // brought back from the object cache joins again under its index.
    void destroy(bool calledDirectly) override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;

    AmbientEffectAreaTemplate* getAreaTemplate() const { return m_areaTemplate; }
    std::uint32_t getAreaIndex() const { return m_areaIndex; }
    bool hasNetworkedEffects() const { return m_areaTemplate->getNumNetworkedEffects() > 0; }

    // Flag 0 plays the effect (what a trigger asks); other flags do nothing.
    void trigger(int flag, const TriggerActivator& activator, const math::Vec3& eventPosition);
    // The server's side: chooses the effect and its offset and sends them
    // to every client. Off the server an area with networked effects does
    // nothing.
    void playEffect(const TriggerActivator& activator, const math::Vec3& eventPosition);
    // The receiving side: makes effect number effectIndex of the container
    // (0 the container itself, then its descendants in tree order) under the
    // attach object (the area when null) at the offset. False when nothing
    // was started: no usable container, an index outside its tree, an
    // offset that is not finite, or more than kMaxLiveEffects alive (the
    // new effect is then destroyed at once).
    bool spawnEffect(const math::Vec3& offset, int effectIndex, world::IObject* attach);

    // The object whose template holds the effects: an effect bundle or a
    // bundle of effect objects; none at construction.
    void setEffectContainer(world::IObject* container);
    world::IObject* getEffectContainer() const { return m_container.get(); }
    // The live effects (after dropping the ones that are gone).
    std::size_t countLiveEffects();

    // What the last playEffect chose (for the server's own record).
    int getLastEffectIndex() const { return m_lastEffectIndex; }
    const math::Vec3& getLastOffset() const { return m_lastOffset; }
    const math::RandomGenerator& getRandom() const { return m_random; }

protected:
    ~AmbientEffectArea() override;

private:
    void joinRegistry();
    // Deletes the live effects and leaves the registry.
    void leaveLevel();

    AmbientEffectAreaTemplate* m_areaTemplate;
    std::vector<world::ObjectHandlePtr> m_liveEffects;
    math::RandomGenerator m_random{kRandomSeed};
    std::uint32_t m_areaIndex;
    world::ObjectHandlePtr m_container;
    int m_lastEffectIndex = -1;
    math::Vec3 m_lastOffset;
    bool m_registered = false;
};

// A received effect event: the registry's area of that index spawns the
// effect. False (and nothing done) for an unknown area or whatever
// spawnEffect refuses.
bool playReceivedAmbientEffect(int areaIndex, int effectIndex, world::IObject* attach, const math::Vec3& offset);

// The active template when it is an ambient effect area template.
AmbientEffectAreaTemplate* activeAmbientEffectAreaTemplate();

} // namespace game
