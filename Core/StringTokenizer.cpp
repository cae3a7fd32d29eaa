/*
 * Scans its own copy of the text from m_position, one piece per next call; a delimiter that ends a
 * piece is consumed with it.
 */
#include "Core/StringTokenizer.h"

namespace core {

StringTokenizer::StringTokenizer(const std::string& text, const std::string& delimiters, bool requireDelimiter)
    : m_requireDelimiter(requireDelimiter), m_text(text), m_delimiters(delimiters)
{
}

bool StringTokenizer::next()
{
    const std::size_t size = m_text.size();
    for (;;) {
        const std::size_t start = m_position;
        std::size_t position = start;
        while (position < size && m_delimiters.find(m_text[position]) == std::string::npos)
            ++position;
        if (position < size) {
            m_token.assign(m_text, start, position - start);
            m_position = static_cast<std::uint32_t>(position + 1);
            if (!m_token.empty())
                return true;
            continue; // neighbouring delimiters: skip the empty piece
        }
        m_position = static_cast<std::uint32_t>(size);
        // A start above 0 proves that a delimiter was consumed. With requireDelimiter "a;b"
        // therefore yields "a" and "b", while "ab" yields nothing.
        if (start < size && (start > 0 || !m_requireDelimiter)) {
            m_token.assign(m_text, start, size - start);
            return true;
        }
        return false;
    }
}

} // namespace core
