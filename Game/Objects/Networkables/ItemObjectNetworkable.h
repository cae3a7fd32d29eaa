#pragma once
// The network state of an item lying in the world or held: its position,
// the index of the player holding it, its second value, whether it is
// enabled and its team. Nothing is interpolated: a client applies what
// arrives at once.

#include "Core/Math/Vector.h"
#include "Game/Objects/Networkables/HistoryNetworkable.h"

namespace game {

constexpr int kClassIdItemObjectNetworkable = 39005;

struct ItemState {
    float time = 0.0f;
    math::Vec3 position;
    // The holder index (-1: free).
    int valueA = -1;
    // The second item value; marked when it changes, never sent.
    int valueB = -1;
    bool enabled = true;
    // The team.
    int valueC = -1;
    bool valid = false;
};

class ItemObjectNetworkable final : public HistoryNetworkable<ItemState> {
public:
    enum Bit : std::uint32_t {
        kPosition = 1u << 0,
        kValueA = 1u << 1,
        kValueB = 1u << 2,
        kEnabled = 1u << 3,
        kValueC = 1u << 4,
    };
    static constexpr std::uint32_t kMaskBits = 5;
    static constexpr std::uint32_t kValueABits = 9;
    static constexpr std::uint32_t kValueCBits = 5;
    // What a receiver accepts: a holder is a player index (8 bits) or none,
    // a team 1 or 2, 0 for none, -1 unset.
    static constexpr int kMinHolder = -1;
    static constexpr int kMaxHolder = 255;
    static constexpr int kMinTeam = -1;
    static constexpr int kMaxTeam = 2;

    ItemObjectNetworkable();

    void attach(world::IObject* object) override;
    void resetState() override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 36; }
    void update(float) override {}

private:
    ~ItemObjectNetworkable() override = default;

    void sample(ItemState& r);
};

} // namespace game
