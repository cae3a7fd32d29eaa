/*
 * Cuts a text into tokens by moving m_position forward; each call of next resumes where the last
 * one stopped.
 */
#include "Game/Persistence/StringTokenizer.h"

namespace game {

StringTokenizer::StringTokenizer(std::string text, const std::string& delimiters) : m_text(std::move(text))
{
    // The unsigned type turns bytes from 0x80 up into indexes 128 to 255, inside the 256 bits.
    for (unsigned char c : delimiters)
        m_delimiters.set(c);
}

bool StringTokenizer::next(std::string& token)
{
    token.clear();
    const std::size_t size = m_text.size();
    while (m_position < size && m_delimiters.test(static_cast<unsigned char>(m_text[m_position])))
        ++m_position;
    if (m_position >= size)
        return false;
    const std::size_t start = m_position;
    while (m_position < size && !m_delimiters.test(static_cast<unsigned char>(m_text[m_position])))
        ++m_position;
    token.assign(m_text, start, m_position - start);
    return true;
}

} // namespace game
