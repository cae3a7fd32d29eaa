#pragma once
// The placed-explosives weapon's per-firearm half: in placing mode a shot
// places a charge (kept as a handle); after the last charge, or on the
// alternate input, the weapon switches to detonator mode, borrowing the
// sound and animation of its detonator child, where a shot detonates every
// placed charge (object event 31) after the trigger time. When the holder
// goes away the charges are released (event 32).

#include "Game/Objects/Weapons/FireComponents/FireCompRuntime.h"

namespace game {

class ExplosivesFireCompRuntime final : public FireCompRuntime {
public:
    enum Mode : int { ModePlacing = 1, ModeDetonator = 2 };

    static core::IRefCounted* create(ExplosivesFireComp* component);

    void init(const WeaponComponentInitArgs& args) override;
    void update(float dt, int flags) override;
    bool onFireInput(bool held, bool alternate) override;
    void onShotComplete(int tick) override;
    bool allowReload(int) override { return getFireState() == FSIdle; }
    void resetBurst() override {}
    void releaseLaunchedObject(world::IObject* object) override;
    void activate() override;
    void deactivate(bool) override { resetShot(); }
    void resetShot() override;
    bool isBusy() override;
    // Every placed charge is released (event 32).
    void notifyLaunchedObjects() override { notifyCharges(kReleaseEvent); }
    int launch(bool automatic, int count) override;
    // The detonator spends nothing: an empty weapon can still set its
    // charges off.
    bool needsAmmo(int) override { return m_mode != ModeDetonator; }
    world::IObject* getBorrowedWeapon() override { return m_detonator.get(); }
    // 1 switches to detonator mode, anything else to placing mode, at once.
    void setMode(int mode) override;
    bool isDetonatorMode() override { return m_mode == ModeDetonator; }
    bool allowInputSwitch(bool alternate) override { return !alternate && m_mode != ModeDetonator; }
    void restock() override;

    bool hasCharge(world::IObject* object) const;
    bool removeCharge(world::IObject* object);
    int getChargeCount() const { return static_cast<int>(m_charges.size()); }
    int getMode() const { return m_mode; }
    int getModeRequest() const { return m_modeRequest; }
    bool isTriggerPending() const { return m_triggerPending; }

    static constexpr int kDetonateEvent = 31;
    static constexpr int kReleaseEvent = 32;

private:
    explicit ExplosivesFireCompRuntime(ExplosivesFireComp* component);
    ExplosivesFireComp* explosives() const { return static_cast<ExplosivesFireComp*>(getTemplate()); }
    void onHolderDestroyed() override { notifyCharges(kReleaseEvent); }
    void findDetonator();
    void requestMode(int mode);
    void applyMode(int mode);
    void notifyCharges(int event);
    void finishDueShot();
    int toggleTicks() const;
    // The weapon's spare rounds and the rounds in its loaded magazine.
    void readAmmoCounts(int& spare, int& loaded);

    int m_mode = ModePlacing;
    int m_modeRequest = 0;
    int m_modeSwitchTick = 0;
    std::vector<world::ObjectHandlePtr> m_charges;
    bool m_triggerPending = false;
    int m_triggerTick = 0;
    bool m_switchAfterLastCharge = false;
    bool m_showPending = false;
    int m_showTick = 0;
    int m_lastBusyTick = -1;
    world::ObjectHandlePtr m_detonator;
    bool m_notifying = false;
};

} // namespace game
