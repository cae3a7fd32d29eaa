#pragma once
// The Armament part of an information record: the object's weapon slots as
// weapon-information handles (-1 for an empty slot), made from the game's
// weapon list, and forwarders to the game's Armament data. The direct
// variant re-reads the list when asked; the cached one marks itself and
// re-reads before the list's next use, and refreshes its weapon records at
// each update. Both delete the weapon records they made when they let them
// go (at a re-read and when they are destroyed).

#include "AI/Main/InformationComponent.h"
#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class IAIArmament;
class IAIWeaponInformation;
class WeaponInformation;

// A weapon with the time accumulated towards its next fire request.
struct FireTimeEntry {
    WeaponInformation* weapon = nullptr;
    float accumulated = 0.0f;
};

class ArmamentInformation : public InformationComponent {
public:
    // Reads the weapon list; direct tells which weapon records it makes.
    ArmamentInformation(ObjectInformation* owner, bool direct);
    ~ArmamentInformation() override;

    InformationComponentKind getKind() const final { return ICKArmament; }
    bool isDirect() const { return m_direct; }

    // The slot selected now (-1 when none).
    int getCurrentWeaponIndex() const;
    // The game takes it only from the object's own side.
    void setCurrentWeaponIndex(int index, int side);
    // -1 outside the list.
    int getWeaponHandle(int index);
    const std::vector<int>& getWeaponHandles();
    // The slot of a selection input and fire kind, -1 when it names none.
    int getWeaponIndexForInput(int input, int kind) const;
    // The record of the weapon the game rates highest; null when there is
    // none or its record is gone.
    WeaponInformation* getActiveWeapon();
    int isAntiAircraft() const;
    virtual void requestWeaponRefresh() = 0;
    // Adds dt to the entry and asks the game for a request with the
    // accumulated time (refused for another side); a granted request starts
    // the accumulation again.
    bool accumulateFireTime(FireTimeEntry& entry, float dt, int side, float mode);
    bool getCurrentWeaponPointA(math::Vec3& out) const;
    bool getCurrentWeaponPointB(math::Vec3& out) const;
    // The record of a handle of this list; null for a handle the list does
    // not hold or whose record is gone.
    WeaponInformation* getWeaponRecord(int weaponHandle);
    // Asks the game to use the item of one of this list's weapon records
    // with the value for the side (the flag passed as 1 or 0); the game
    // refuses another side. False for a handle the list does not hold, a
    // record that is gone, or a refusal.
    bool useItem(int weaponHandle, float value, int side, bool flag);

protected:
    // Lets the old records go, then one record per present weapon.
    void readWeapons();
    // Reads the list again when the game's weapons are no longer those the
    // records were made from: a weapon that went freed the game's weapon
    // information its record wraps.
    void readAgainIfChanged();
    virtual void refreshIfDirty() {}
    IAIArmament* gameArmament() const;

    std::vector<int> m_weaponHandles;

private:
    void releaseWeapons();

    bool m_direct;
    // The game's weapons the records were made from, slot by slot.
    std::vector<IAIWeaponInformation*> m_readFrom;
};

class DirectArmamentInformation final : public ArmamentInformation {
public:
    explicit DirectArmamentInformation(ObjectInformation* owner) : ArmamentInformation(owner, true) {}
    void update(double) override {}
    // Re-reads the list at once.
    void requestWeaponRefresh() override { readWeapons(); }
};

class CachedArmamentInformation final : public ArmamentInformation {
public:
    explicit CachedArmamentInformation(ObjectInformation* owner) : ArmamentInformation(owner, false) {}
    // Re-reads the list when marked, then refreshes every weapon record.
    void update(double now) override;
    // Marks the list for re-reading at its next use.
    void requestWeaponRefresh() override { m_dirty = true; }
    void refreshWeapons();
    bool isDirty() const { return m_dirty; }

protected:
    void refreshIfDirty() override;

private:
    bool m_dirty = false;
};

} // namespace ai
