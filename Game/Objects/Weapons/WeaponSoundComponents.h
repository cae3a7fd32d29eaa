#pragma once
// The sound components of a firearm template (family 50432): whether the
// weapon is heard, whether firing mutes it, how many sounds a burst plays,
// and (countdown sound) the sounds played at set times of a reload. The
// sounds are played by the runtime halves each makes.

#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

#include <cstddef>
#include <map>

namespace game {

class DefaultSoundComp : public WeaponTemplateComponent {
public:
    static constexpr int kFamilyId = kFamilyIdSoundComp;
    static constexpr int kClassId = kClassIdDefaultSoundComp;

    DefaultSoundComp();
    core::IRefCounted* createRuntimeComponent() override;

    bool m_noisy = true;
    bool m_muteOnFire = true;
    int m_maxSoundsPerBurst = -1;

protected:
    explicit DefaultSoundComp(int classId);
    void appendSaveLines(WeaponSaveText& text) override;
};

class CountdownSoundComp : public DefaultSoundComp {
public:
    static constexpr int kClassId = kClassIdCountdownSoundComp;
    // Entries a reload-time table may hold.
    static constexpr std::size_t kMaxReloadTimeSounds = 256;

    CountdownSoundComp();
    core::IRefCounted* createRuntimeComponent() override;

    // Records the pair (sound index, seconds); a key already present keeps its first value. False,
    // and nothing stored, for a new key when the table is full.
    bool addReloadTimeSound(int index, int seconds);
    const std::map<int, int>& getReloadTimeSounds() const { return m_reloadTimeSounds; }

protected:
    void appendSaveLines(WeaponSaveText& text) override;

private:
    std::map<int, int> m_reloadTimeSounds;
};

} // namespace game
