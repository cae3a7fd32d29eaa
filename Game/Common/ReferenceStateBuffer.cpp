/*
 * Keeps the write fill and the read cursor of one byte array, so that state appended in order is
 * taken back in the same order.
 */
#include "Game/Common/ReferenceStateBuffer.h"

#include <cstring>

namespace game {

bool ReferenceStateBuffer::append(const void* bytes, int n)
{
    // Comparing n with the remaining room avoids a sum that could overflow.
    if (n < 0 || n > kCapacity - m_used || (n > 0 && !bytes))
        return false;
    if (n > 0)
        std::memcpy(m_data + m_used, bytes, static_cast<std::size_t>(n));
    m_used = static_cast<std::uint16_t>(m_used + n);
    return true;
}

bool ReferenceStateBuffer::consume(void* bytes, int n)
{
    if (n < 0 || n > m_used - m_cursor || (n > 0 && !bytes))
        return false;
    if (n > 0)
        std::memcpy(bytes, m_data + m_cursor, static_cast<std::size_t>(n));
    m_cursor = static_cast<std::uint16_t>(m_cursor + n);
    return true;
}

} // namespace game
