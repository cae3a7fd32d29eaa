#pragma once
// The limits of every store that script text can grow (console variables,
// text tweak variables, name tables): one value holds at most
// kMaxStoredValueLength characters, and one store holds at most
// kMaxStoredTextTotal characters, names included, and at most
// kMaxStoredEntries entries that text created. A TextStoreBudget keeps the
// count of one store and refuses a change that would pass a limit, with the
// text the refusal is reported by.

#include <cstddef>
#include <string>

namespace core {

constexpr std::size_t kMaxStoredValueLength = std::size_t(1) << 20;
constexpr std::size_t kMaxStoredTextTotal = std::size_t(64) << 20;
constexpr std::size_t kMaxStoredEntries = 65536;

class TextStoreBudget {
public:
    // storeName names the store in refusals ("text tweak variables").
    explicit TextStoreBudget(const char* storeName, std::size_t maxValue = kMaxStoredValueLength,
                             std::size_t maxTotal = kMaxStoredTextTotal, std::size_t maxEntries = kMaxStoredEntries)
        : m_storeName(storeName), m_maxValue(maxValue), m_maxTotal(maxTotal), m_maxEntries(maxEntries)
    {
    }

    // Whether a value of valueLength characters may replace one of
    // oldLength (newEntry: it adds an entry, whose name is counted in
    // valueLength). Empty when it may; else the refusal.
    std::string check(std::size_t oldLength, std::size_t valueLength, bool newEntry = false) const;
    // Records a change that check allowed.
    void commit(std::size_t oldLength, std::size_t valueLength, bool newEntry = false);
    // check, then commit when allowed.
    std::string change(std::size_t oldLength, std::size_t valueLength, bool newEntry = false);
    // Records an entry removed (its name and value counted in length).
    void release(std::size_t length);
    void clear();

    std::size_t total() const { return m_total; }
    std::size_t entries() const { return m_entries; }
    // For tests and fuzzing: lower limits.
    void setLimits(std::size_t maxValue, std::size_t maxTotal, std::size_t maxEntries);

private:
    const char* m_storeName;
    std::size_t m_maxValue;
    std::size_t m_maxTotal;
    std::size_t m_maxEntries;
    std::size_t m_total = 0;
    std::size_t m_entries = 0;
};

} // namespace core
