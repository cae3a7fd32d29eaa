/*
 * Keeps the character and entry counts of one store and words the refusal when a change would pass
 * a limit. check only looks, commit records without looking, and change runs one after the other.
 * The counts stay true only while callers report the same lengths on release as on commit.
 */
#include "Core/TextStoreBudget.h"

namespace core {

std::string TextStoreBudget::check(std::size_t oldLength, std::size_t valueLength, bool newEntry) const
{
    if (valueLength > m_maxValue)
        return "Value too long, the max no of characters is " + std::to_string(m_maxValue) + "!";
    if (newEntry && m_entries >= m_maxEntries)
        return std::string("Too many ") + m_storeName + ", the max no is " + std::to_string(m_maxEntries) + "!";
    // The old value is given back before the new one is counted: with 100 held and a limit of 110,
    // replacing 20 characters by 30 gives 80 + 30 = 110 and passes. Capping at m_total keeps the
    // unsigned subtraction from wrapping.
    const std::size_t rest = m_total - (oldLength < m_total ? oldLength : m_total);
    if (rest + valueLength > m_maxTotal)
        return std::string("Too much text in ") + m_storeName + ", the max no of characters is " +
               std::to_string(m_maxTotal) + "!";
    return {};
}

void TextStoreBudget::commit(std::size_t oldLength, std::size_t valueLength, bool newEntry)
{
    m_total -= oldLength < m_total ? oldLength : m_total;
    m_total += valueLength;
    if (newEntry)
        ++m_entries;
}

std::string TextStoreBudget::change(std::size_t oldLength, std::size_t valueLength, bool newEntry)
{
    std::string refusal = check(oldLength, valueLength, newEntry);
    if (refusal.empty())
        commit(oldLength, valueLength, newEntry);
    return refusal;
}

void TextStoreBudget::release(std::size_t length)
{
    m_total -= length < m_total ? length : m_total;
    if (m_entries > 0)
        --m_entries;
}

void TextStoreBudget::clear()
{
    m_total = 0;
    m_entries = 0;
}

void TextStoreBudget::setLimits(std::size_t maxValue, std::size_t maxTotal, std::size_t maxEntries)
{
    m_maxValue = maxValue;
    m_maxTotal = maxTotal;
    m_maxEntries = maxEntries;
}

} // namespace core
