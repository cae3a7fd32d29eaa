#pragma once
// A connection's ghosts by network id as a table of pages: a look-up is two
// loads, where the ghost manager's hash map walks a chain of nodes. The
// ghost manager asks it for every changed object each step and for every
// object a scoping pass visits; the hash map stays the ghosts' record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace game {

template <class T>
class GhostIdTable {
public:
    T* find(std::uint16_t id) const
    {
        const Page* page = m_pages[id >> kPageBits].get();
        return page ? (*page)[id & kPageMask] : nullptr;
    }
    void set(std::uint16_t id, T* value)
    {
        std::unique_ptr<Page>& page = m_pages[id >> kPageBits];
        if (!page) {
            if (!value)
                return;
            page = std::make_unique<Page>();
            page->fill(nullptr);
        }
        (*page)[id & kPageMask] = value;
    }

private:
    static constexpr int kPageBits = 8;
    static constexpr std::uint16_t kPageMask = (1u << kPageBits) - 1u;
    using Page = std::array<T*, 1u << kPageBits>;
    static constexpr std::size_t kPages = (1u << 16) >> kPageBits;
    std::array<std::unique_ptr<Page>, kPages> m_pages;
};

} // namespace game
