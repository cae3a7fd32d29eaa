#pragma once
// The per-firearm half of the ammo components: the weapon's magazines, the
// rounds a shot spends, reloads (whole magazines or round by round, with
// their timers), ammunition given by resupply sources, restocking, the
// mirrored magazine of a linked weapon and the reload notice vehicles with
// remote-controlled cannons send to the clients.

#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/WeaponComponentRuntime.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectHandle.h"

#include <vector>

namespace game {

// Ammo states.
enum AmmoState : int {
    ASReady = 0,
    ASShotFired = 1,
    ASReloadRequested = 2,
    ASWholeMagazine = 3,
    ASFirstRound = 4,
    ASMiddleRound = 5,
    ASClosingStep = 6,
};

class AmmoCompRuntime : public WeaponComponentRuntime<IAmmoComp, kIdAmmoComp, AmmoComp> {
public:
    // answersReplenishFlag: allowsReplenish answers the template's flag
    // (else always true).
    static core::IRefCounted* create(AmmoComp* component, bool answersReplenishFlag);

    // IWeaponComponent
    void init(const WeaponComponentInitArgs& args) override;
    void update(float dt, int flags) override;
    bool isSelectable() override;
    float getUseDelayTime(bool) override;
    bool onFireInput(bool held, bool alternate) override;
    // The firearm's report of a shot: spends its rounds.
    void onFired(int fireState, int rounds) override;
    void onShotComplete(int tick) override;
    bool allowReload(int manualOnly) override;
    void activate() override;
    void deactivate(bool keepVehicleReload) override;
    bool isBusy() override { return m_state > ASReloadRequested || m_reloadPending; }
    void restock() override;
    void applyTemplateLimits() override;
    float getBusyTimeLeft() override;

    // IAmmoComp
    int getMagazineRounds(int index) override;
    void setMagazineRounds(int index, int rounds) override;
    int getMagazineCount() override { return static_cast<int>(m_magazines.size()); }
    void setMagazineCount(int count) override;
    int getMaxMagazines() override { return getNrOfMags(); }
    int getMagazineSize() override { return getMagSize(); }
    int getAmmoState() override { return m_state; }
    // The firearm's reload call.
    void startReload() override { reload(); }
    bool takeReloadDone() override;
    bool wantsAutoReload() override { return takePendingReload(); }
    bool needsAmmo() override;
    unsigned addAmmo(unsigned count, bool testOnly, bool asMagazines, bool asRounds) override;
    float replenishAmmo(float percent, bool testOnly) override;
    bool allowsReplenish() override { return !m_answersReplenishFlag || getTemplate()->getAllowReplenish(); }
    unsigned getReloadEndTick() override { return m_reloadEndTick; }
    void setReloadEndTick(unsigned tick) override { m_reloadEndTick = tick; }

    // Requests a reload, or starts it at once when one is requested.
    void reload();
    // Takes a pending reload once the earliest reload tick has come.
    bool takePendingReload();
    bool canReload();
    // Puts the rounds of a reload (step) in.
    void refillMagazine();
    bool isMagazineEmpty() const { return m_magazines.front() == 0; }
    bool needsManualReload();
    int getReloadSecondsLeft() override;
    // The effective numbers: the template's, with the bonus of the
    // holder's player for this weapon.
    int getNrOfMags();
    int getMagSize();
    const std::vector<int>& getMagazines() const { return m_magazines; }
    unsigned getMagChangeTick() const { return m_magChangeTick; }
    unsigned getEarliestReloadTick() const { return m_earliestReloadTick; }
    int getReloadStepsLeft() const { return m_reloadStepsLeft; }
    float getReplenishRemainder() const { return m_replenishRemainder; }

private:
    // The bonus of the holder's player for this weapon's template, or null.
    const world::IPlayer::WeaponBonus* findWeaponBonus();
    // A soldier's weapon that is spent and cannot stay selected asks to be
    // switched to the soldier's fallback weapon.
    void putAwayEmptyWeapon();
protected:
    AmmoCompRuntime(AmmoComp* component, bool answersReplenishFlag);
    // The spend of the special ammo components: rounds above 0 leave the
    // loaded magazine (unless unlimited); no link, emptied or auto-reload
    // state changes.
    void spendSimple(int rounds);
    // The reload test of the special ammo components: refused when only
    // manual reloads count for an automatic weapon or a reload is already
    // requested or running; else whether one could start.
    bool allowReloadSimple(int manualOnly);
    // The magazines, for kinds whose count follows something else.
    std::vector<int>& magazines() { return m_magazines; }
    void noteSpendTick();
    void setAutoReloadWanted(bool value) { m_autoReloadWanted = value; }

private:
    // The magazines kept (a kind may answer another count to its readers).
    int storedCount() const { return static_cast<int>(m_magazines.size()); }
    void startReloadAt(unsigned tick);
    void spend(int count);
    void discardReload();
    void resolveLink();
    void mirrorToLink();
    bool hasSoldierParent(bool& hasParent);
    void sendReloadUpdate();

    bool m_answersReplenishFlag;
    std::vector<int> m_magazines;
    unsigned m_earliestReloadTick = 0;
    unsigned m_magChangeTick = 0;
    unsigned m_reloadEndTick = 0;
    unsigned m_lastSpendTick = 0;
    unsigned m_autoReloadArmTick = 0;
    unsigned m_lastReplenishTick = 0;
    float m_replenishRemainder = 0.0f;
    int m_reloadStepsLeft = 0;
    int m_reloadStepsTotal = 0;
    int m_state = ASReady;
    bool m_magChanged = false;
    bool m_emptied = false;
    bool m_reloadFinished = false;
    bool m_reloadPending = false;
    bool m_autoReloadWanted = false;
    world::ObjectHandlePtr m_linkedWeapon;
};

} // namespace game
