#pragma once
// TargetObject: a part of a vehicle or structure that weapons and the game
// rules lock on to while it is active. At its first object event it takes an
// id (its own network id, else its root's made unique among the listed
// targets, else one from the rules' fallback counter) and applies its rules:
// a wreck or an empty vehicle switches it off when its template asks, an
// occupied vehicle switches it on again unless it was switched off to stay
// off. Switched on, it is in the rules' target list; on the server it
// expires after its template's time to live. An object cache keeps it out
// of the list; restored, it starts over as a new target.

#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Base/Bundle.h"

namespace game {

class TargetObjectTemplate;

class TargetObject : public world::Bundle, public ITargetObject {
public:
    // Object events: the first look and every later one, switching off, and
    // looking again at an empty vehicle.
    static constexpr int kEventStart = 29;
    static constexpr int kEventSwitchOff = 30;
    static constexpr int kEventLookAgain = 31;
    static constexpr int kEventPlayerLeaves = 3;
    static constexpr int kEventPlayerEnters = 2;

    explicit TargetObject(TargetObjectTemplate* objectTemplate);

    void* queryInterface(int interfaceId) override;
    void initialize() override;
    void onInitialize() override;
    void destroy(bool calledDirectly) override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void update(float dt, int flags) override;
    void handleEvent(int event, int a, int b) override;

    // ITargetObject.
    int getTargetId() override { return m_targetId; }
    int getTargetKind() override;
    bool isTargetActive() override { return getIsActive(); }
    world::IObject* getTargetWorldObject() override { return this; }
    void setIsActive(bool active, bool stayOff) override { switchActive(active, stayOff); }
    std::uint8_t getTargetValue() override { return static_cast<std::uint8_t>(m_lastOccupant & 0xFF); }
    void setTargetValue(std::uint8_t value) override { m_lastOccupant = value; }

    // Active and the root not disabled.
    bool getIsActive();
    int getTargetType();
    // Switches on or off; answers the new state.
    bool switchActive(bool active, bool stayOff);
    // False only when the id stays -1.
    bool assignTargetId();

    bool isRegistered() const { return m_registered; }
    bool getStayOff() const { return m_stayOff; }
    unsigned getActivationStep() const { return m_activationStep; }
    int getLastOccupant() const { return m_lastOccupant; }

protected:
    ~TargetObject() override;

private:
    bool isServerSide() const;
    void leaveTargetList();

    TargetObjectTemplate* m_targetTemplate;
    int m_targetId = -1;
    bool m_registered = false;
    bool m_active = false;
    bool m_stayOff = false;
    unsigned m_activationStep = 0;
    unsigned m_emptySince = 0;
    int m_lastOccupant = -1;
};

} // namespace game
