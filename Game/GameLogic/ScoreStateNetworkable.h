#pragma once
// The networkable part of the score manager ("ScoreManager"): once per send
// step it snapshots the round state (41 words) into a ring of four and marks
// the groups of values that changed in a 32-bit mask; it writes those groups
// behind the mask, and on the receiving side reads them back into the score
// manager. It lives inside its score manager and counts references with it.

#include "Game/Common/Networkable.h"

#include <array>
#include <cstdint>
#include <memory>

namespace game {

class ScoreManager;

// The descriptor of the score state (written and read bits).
constexpr const char* kScoreDescriptorName = "ScoreManager";
// The network id the game server registers the score state under.
constexpr std::uint16_t kScoreStateNetworkId = 513;

class ScoreStateNetworkable final : public Networkable {
public:
    static constexpr int kWords = 41;
    static constexpr int kRing = 4;
    using Snapshot = std::array<std::uint32_t, kWords>;

    explicit ScoreStateNetworkable(ScoreManager& manager);
    ~ScoreStateNetworkable() override;

    // The score manager's count.
    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Allocates the ring of snapshots once (the owner is not used).
    void attach(world::IObject* owner) override;
    bool isAttached() const { return m_ring != nullptr; }
    // The score manager's round reset.
    void resetState() override;
    // Sets the bits of the groups that changed since the last capture; never
    // clears a bit.
    bool captureState(std::uint32_t& mask) override;
    // The groups of the mask from the current snapshot; false, with nothing
    // left in the stream, when the update does not fit.
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int mode) override;
    // Reads an update and applies the groups it carries to the score manager.
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int mode) override;
    int getExtraStateSize() override { return 40; }

    // The score manager's values as a snapshot.
    Snapshot takeSnapshot() const;
    // The snapshot an update is written from or was read into (zero before
    // attach).
    Snapshot currentSnapshot() const;

private:
    void applyGroups(std::uint32_t mask, const Snapshot& s);

    ScoreManager& m_manager;
    std::unique_ptr<Snapshot[]> m_ring;
};

} // namespace game
