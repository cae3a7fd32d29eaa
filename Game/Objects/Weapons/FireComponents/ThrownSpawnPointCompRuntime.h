#pragma once
// The thrown squad beacon's per-firearm half: only a squad leader can
// throw it, and only while his squad's spawn point stands on no beacon.
// When the throw ends on the server the squad's beacon is set where the
// thrown object is (a SetBeaconEvent carried out as the server's own), and
// the squad's spawn point follows the thrown object, handing the spawning
// players the beacon's pod and vehicle choice. A throw that made no object
// sets no beacon.

#include "Game/Objects/Weapons/FireComponents/ThrownFireCompRuntime.h"

namespace game {

class ThrownSpawnPointCompRuntime final : public ThrownFireCompRuntime {
public:
    static core::IRefCounted* create(ThrownSpawnPointComp* component);

    bool isSelectable() override;
    bool onFireInput(bool held, bool alternate) override;
    int launch(bool automatic, int count) override;
    void onShotComplete(int tick) override;

private:
    explicit ThrownSpawnPointCompRuntime(ThrownSpawnPointComp* component);
    void setBeacon();
    const ThrownSpawnPointComp* spawnTemplate() const { return static_cast<ThrownSpawnPointComp*>(getTemplate()); }

    world::ObjectHandlePtr m_beacon;
    bool m_missingReported = false;
};

} // namespace game
