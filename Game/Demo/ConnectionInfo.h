#pragma once
// The record a connecting client sends to introduce its player: name,
// profile id, a second text and the voice setting, packed with the network
// bit stream.
//
// Packed layout (least significant bit first in each field): name length
// (16 bits, at most 64), the name bytes, the profile id (sign bit, then the
// magnitude in 31 bits), text length (16 bits, at most 92), the text bytes,
// the voice bit; padded with zero bits to a whole byte.

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class ConnectionInfo {
public:
    static constexpr int kMaxNameLength = 64;
    static constexpr int kMaxTextLength = 92;
    // 16 + 8 * 64 + 32 + 16 + 8 * 92 + 1 bits.
    static constexpr int kMaxBits = 1313;
    static constexpr int kMaxBytes = (kMaxBits + 7) / 8;

    ConnectionInfo() = default;

    // Reads a record from size bytes. False, with the fields read before the
    // fault kept and the rest unchanged, when a length passes its limit or
    // the bytes end before the record does.
    bool read(const std::uint8_t* bytes, int size);

    // The packed record (packed first when a field changed).
    const std::uint8_t* getData();
    int getSize();

    const std::string& getName() const { return m_name; }
    int getProfileId() const { return m_profileId; }
    const std::string& getExtraText() const { return m_extraText; }
    bool isVoiceOn() const { return m_voiceOn; }
    void setName(const std::string& name);
    void setProfileId(int profileId);
    void setExtraText(const std::string& text);
    void setVoiceOn(bool on);

private:
    void pack();

    std::string m_name = "Player";
    int m_profileId = -1;
    std::string m_extraText;
    bool m_voiceOn = false;
    bool m_dirty = true;
    std::vector<std::uint8_t> m_packed;
};

} // namespace game
