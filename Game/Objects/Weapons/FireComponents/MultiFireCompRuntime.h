#pragma once
// The multi-barrel fire component's per-firearm half: the barrels are child
// objects of the firearm named in the template, fired one per shot in turn,
// each with its own launch delay; a fired barrel can stand in for the
// projectile (hidden when it fires, shown again when the burst resets).

#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

#include <vector>

namespace game {

class MultiFireCompRuntime final : public FireCompRuntime {
public:
    static core::IRefCounted* create(MultiFireComp* component);

    // Collects the barrels among the firearm's children.
    void init(const WeaponComponentInitArgs& args) override;
    bool pollDelayedFire() override;
    void update(float dt, int flags) override;
    bool onFireInput(bool held, bool alternate) override;
    void onShotComplete(int tick) override;
    void resetBurst() override;
    void activate() override;
    bool isBusy() override { return getFireState() != FSIdle; }
    int launch(bool refire, int count) override;
    math::Mat4 getFireTransform() override;

    int getBarrelCount() const { return static_cast<int>(m_barrels.size()); }
    int getLaunchPointCount() override { return getBarrelCount(); }
    world::IObject* getBarrel(int index) const;
    // The barrel fired last (-1 before the first).
    int getLastFiredBarrel() const { return m_lastFiredBarrel; }
    int getPendingBarrel() const { return m_pendingBarrel; }
    bool isBarrelWaiting(int index) const;

private:
    explicit MultiFireCompRuntime(MultiFireComp* component);
    MultiFireComp* multi() const { return static_cast<MultiFireComp*>(getTemplate()); }
    // Fires one barrel (-1: none); true when it launched.
    bool fireBarrel(int index);
    void clearWaiting();
    int barrelInTurn() const;

    std::vector<world::ObjectHandlePtr> m_barrels;
    std::vector<bool> m_waiting;
    std::vector<int> m_waitStart;
    int m_pendingBarrel = -1;
    int m_nextBarrel = 0;
    int m_lastFiredBarrel = -1;
    bool m_ownTrigger = false;
};

} // namespace game
