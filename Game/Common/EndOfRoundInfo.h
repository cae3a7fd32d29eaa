#pragma once
// The end-of-round data the scripts hand the clients at the end of a round:
// their text (statistics for the end-of-round screens) compressed with zlib,
// the end-of-round delay and the six score values of every player, packed
// into one bit-stream block that goes out as data block 8.

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class EndOfRoundInfo {
public:
    // The most compressed bytes the block carries, and the block's size.
    static constexpr std::uint32_t kMaxCompressedSize = 32768;
    static constexpr std::uint32_t kMaxBlockSize = 33870;

    // One player's entry: its index and kills, skill score, deaths, score,
    // teamwork score and command score (each kept within ±32767).
    struct PlayerEntry {
        int index = 0;
        int values[6] = {};
    };

    void setText(std::string text)
    {
        m_text = std::move(text);
        m_dirty = true;
    }
    void setValue(int value)
    {
        m_value = value;
        m_dirty = true;
    }
    int getValue() const { return m_value; }
    // At most 255 entries are carried (the count is 8 bits).
    void setPlayers(std::vector<PlayerEntry> players)
    {
        m_players = std::move(players);
        m_dirty = true;
    }

    // Builds the block when something changed. False, with the reason and
    // no block, when the text does not compress or its compressed form
    // exceeds 32768 bytes.
    bool build(std::string& error);
    const std::vector<std::uint8_t>& getBlock() const { return m_block; }

private:
    std::string m_text;
    int m_value = 0;
    std::vector<PlayerEntry> m_players;
    bool m_dirty = true;
    bool m_built = false;
    std::vector<std::uint8_t> m_block;
};

} // namespace game
