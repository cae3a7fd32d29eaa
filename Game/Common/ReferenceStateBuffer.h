#pragma once
// The base of a client's control-object deltas: up to 1024 bytes of state
// that the networkables of the controlled object append in order, and read
// back in the same order when a delta is written or read against it. Both
// ends fill a buffer from the same full update, so they hold the same bytes.

#include <cstdint>

namespace game {

class ReferenceStateBuffer {
public:
    static constexpr int kCapacity = 1024;
    // Networkables fill at most this much: a record that would pass it is
    // refused.
    static constexpr int kRecordLimit = 512;

    // Forgets the content.
    void clear()
    {
        m_used = 0;
        m_cursor = 0;
    }
    // Reading starts again from the first byte.
    void rewind() { m_cursor = 0; }
    // Reading goes on from that byte (clamped to what is stored).
    void setCursor(int at) { m_cursor = static_cast<std::uint16_t>(at < 0 ? 0 : (at > m_used ? m_used : at)); }
    // Appends n bytes; refused (false, nothing stored) when they would pass
    // the capacity.
    bool append(const void* bytes, int n);
    // Appends one networkable's record of n bytes; refused (false, nothing
    // stored) when the fill would pass kRecordLimit.
    bool appendRecord(const void* bytes, int n) { return n >= 0 && m_used + n <= kRecordLimit && append(bytes, n); }
    // Takes the next n bytes; false (nothing taken) when fewer remain.
    bool consume(void* bytes, int n);

    int getUsed() const { return m_used; }
    int getCursor() const { return m_cursor; }
    const std::uint8_t* getData() const { return m_data; }

private:
    std::uint8_t m_data[kCapacity] = {};
    std::uint16_t m_used = 0;
    std::uint16_t m_cursor = 0;
};

} // namespace game
