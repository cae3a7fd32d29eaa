#pragma once
// The two-string message: two texts (the game server uses it to tell a
// client about a file to fetch) with a byte form built when it is asked for
// after a change: each text as an 8-bit length and its characters, texts
// longer than 255 characters cut to 255.

#include <cstdint>
#include <string>
#include <vector>

namespace net {
class BitStream;
}

namespace game {

class TwoStringMessage {
public:
    // Room for two texts of 255 characters and their two lengths.
    static constexpr std::size_t kMaxBytes = 512;
    static constexpr std::size_t kMaxTextLength = 255;

    void setFirst(const std::string& text);
    void setSecond(const std::string& text);
    const std::string& getFirst() const { return m_first; }
    const std::string& getSecond() const { return m_second; }

    // The byte form, rebuilt first after a change.
    const std::uint8_t* getData();
    std::size_t getSize();

    // Reads the two texts (a text ends at its first zero character). Reading
    // stops at the end of the data: a message that ends early changes
    // nothing and answers false.
    bool read(net::BitStream& bits);

private:
    void rebuild();

    std::string m_first;
    std::string m_second;
    bool m_dirty = true;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace game
