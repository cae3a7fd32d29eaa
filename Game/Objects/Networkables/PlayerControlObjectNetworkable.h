#pragma once
// The network state of one position of a player-controllable object (a
// vehicle seat or gunner position). A position with weapons of its own sends
// the active weapon of each of its three fire groups and its ducking flag; a
// position whose occupant fires his own hand weapon wraps the occupant
// soldier's update, behind its length in 11 bits, so that a receiver without
// that soldier can pass over it.

#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace world {
class IPlayerControlObject;
}

namespace game {

constexpr int kClassIdPlayerControlObjectNetworkable = 39007;

struct PlayerControlObjectState {
    float time = 0.0f;
    // The index of each fire group's active weapon in its list, -1 for none.
    int activeWeapon[3] = {-1, -1, -1};
    bool controlFlagA = false;
    // Captured by the sending side: the record holds the position's state.
    bool valid = false;
};

class PlayerControlObjectNetworkable final : public HistoryNetworkable<PlayerControlObjectState> {
public:
    static constexpr std::uint32_t kMaskBits = 4;
    static constexpr std::uint32_t kControlFlagABit = 1u << 3;
    // Active weapon index + 1 travels over 0..8.
    static constexpr int kMaxWeaponValue = 8;
    // The length of a wrapped soldier update travels in this many bits.
    static constexpr std::uint32_t kDelegateLengthBits = 11;

    PlayerControlObjectNetworkable();

    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 8; }
    // Updates are applied as they are read.
    void update(float) override {}

private:
    ~PlayerControlObjectNetworkable() override = default;

    // The nearest controllable object from the owner up, or null.
    world::IPlayerControlObject* position();
    // The position has weapons of its own (else its occupant's hand weapon
    // is what it carries).
    static bool hasOwnWeapons(world::IPlayerControlObject* p);
    // The networkable of the soldier using his hand weapon there, or null.
    static NetworkableBase* handWeaponSoldier(world::IPlayerControlObject* p);

    bool writeWeapons(net::BitStream& s, std::uint32_t start, unsigned mask);
    bool writeHandWeapon(net::BitStream& s, std::uint32_t start, world::IPlayerControlObject* p,
                         ReferenceStateBuffer* reference, unsigned mask, int mode);
    bool readWeapons(net::BitStream& s, std::uint32_t start, world::IPlayerControlObject* p, float time,
                     bool forceFull, int mode);
    bool readHandWeapon(net::BitStream& s, std::uint32_t start, world::IPlayerControlObject* p, float time,
                        bool forceFull, ReferenceStateBuffer* reference, int mode);
};

} // namespace game
