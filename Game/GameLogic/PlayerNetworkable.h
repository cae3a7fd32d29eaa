#pragma once
// The networkable part of a player ("Player"): once per send step it takes a
// snapshot of the player and marks the groups of values that changed; for
// each client it writes those groups behind the 30-bit dirty mask, and on the
// receiving side it reads them back and hands them to the player's setters.
// It lives inside its player and counts its references with it.

#include "Game/Common/Networkable.h"
#include "Game/GameLogic/PlayerStateCodec.h"
#include "Game/GameLogic/PlayerStateHistory.h"

namespace game {

class Player;

class PlayerNetworkable final : public Networkable {
public:
    explicit PlayerNetworkable(Player& player);

    // The player's count.
    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // Fills every snapshot from the player and clears its weapon-slot
    // figures (the player is the owner; the argument is not used).
    void attach(world::IObject* owner) override;
    bool attachPlayer();
    // The player's round reset.
    void resetState() override;
    // Every bit: a client is never given less of a player.
    std::uint32_t getStateMask(int purpose) override;
    bool captureState(std::uint32_t& mask) override;
    bool writeUpdate(net::BitStream& stream, ReferenceStateBuffer* reference, unsigned mask, int relation) override;
    bool readUpdate(net::BitStream& stream, float time, bool forceFull, ReferenceStateBuffer* reference,
                    int relation) override;

    // The player's present values as a snapshot (the clamps of a capture).
    PlayerSnapshot takeSnapshot();
    const PlayerStateHistory& getHistory() const { return m_history; }
    Player& getPlayer() { return m_player; }

private:
    ~PlayerNetworkable() override = default;
    friend class Player;

    void apply(const PlayerStateReadResult& read, const PlayerSnapshot& before);

    Player& m_player;
    PlayerStateHistory m_history;
};

// The networkable part of a player.
PlayerNetworkable& playerNetworkableOf(Player& player);

// The descriptor of the player's networkable (written and read bits).
constexpr const char* kPlayerDescriptorName = "Player";

} // namespace game
