#pragma once
// The replenishing tool's per-firearm half (medic packs, repair tools,
// ammunition bags and the like): its ammunition is its holder's ability,
// and while it is held on the server it heals, resupplies or turns the
// targets it found near the holder (or along his aim) through the game
// rules, draining the ability a little each step; the player's strength
// bonus raises what each step gives, and while his replenish pause flag is
// set the tool neither searches nor replenishes. Dropped projectiles of
// the holder's weapons it finds are picked up as rounds.

#include "Game/Objects/Weapons/AmmoCompRuntime.h"

#include <vector>

namespace world {
class IPlayer;
}

namespace game {

class ReplenishingAmmoCompRuntime final : public AmmoCompRuntime {
public:
    static core::IRefCounted* create(ReplenishingAmmoComp* component);

    void update(float dt, int flags) override;
    void onFireInputSelected(bool alternate) override;
    bool onFireInput(bool held, bool alternate) override;
    void onFired(int fireState, int rounds) override;
    bool allowReload(int manualOnly) override { return allowReloadSimple(manualOnly); }
    void activate() override;
    float replenishAmmo(float percent, bool) override { return percent; }
    int getMagazineCount() override;
    int getMaxMagazines() override;
    bool isReplenishing() override { return !m_targets.empty() && !m_stopped; }
    float getAbility() override;

    // The targets of the latest search that still exist.
    std::vector<world::IObject*> getTargets() const;
    bool isStopped() const { return m_stopped; }

private:
    explicit ReplenishingAmmoCompRuntime(ReplenishingAmmoComp* component);
    ReplenishingAmmoComp* tool() const { return static_cast<ReplenishingAmmoComp*>(getTemplate()); }
    world::IPlayer* player() const;
    void drainAbility(float amount);
    // The stored target at the index while it exists, else null.
    world::IObject* liveTarget(std::size_t index) const;
    bool hasLiveTarget() const;
    void search(world::IPlayer* player);
    bool passesTeamFilter(world::IObject* object, world::IPlayer* player) const;
    bool isTarget(world::IObject* object, world::IPlayer* player);
    // A dropped projectile of the player's weapons goes back to them; true
    // when it was picked up.
    bool pickUp(world::IObject* projectile, world::IPlayer* player);
    // The magazine list follows the count the ability gives.
    void followAbility();

    std::vector<world::ObjectHandlePtr> m_targets;
    float m_searchTimer = 0.0f;
    bool m_stopped = false;
};

} // namespace game
