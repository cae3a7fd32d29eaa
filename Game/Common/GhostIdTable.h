#pragma once
// A table from network id to an object of the connection (its ghost, or the
// step's change of an entry) or to the network manager's entry of the id,
// as pages of 256 ids: a look-up is two loads, where the ghost manager's
// hash map walks a chain of nodes. The ghost
// manager asks it for every changed object each step and for every object
// a scoping pass visits; the hash map stays the ghosts' record. A page is
// made when its first id is set and, unless the table keeps its pages, let
// go when its last one is cleared, so a long match whose ids keep rising
// holds only the pages of the ids in use.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace game {

template <class T>
class GhostIdTable {
public:
    explicit GhostIdTable(bool keepPages = false) : m_keepPages(keepPages) {}

    T* find(std::uint16_t id) const
    {
        const Page* page = m_pages[id >> kPageBits].get();
        return page ? page->slots[id & kPageMask] : nullptr;
    }
    void set(std::uint16_t id, T* value)
    {
        std::unique_ptr<Page>& page = m_pages[id >> kPageBits];
        if (!page) {
            if (!value)
                return;
            page = std::make_unique<Page>();
        }
        T*& slot = page->slots[id & kPageMask];
        if (!slot && value)
            ++page->used;
        else if (slot && !value)
            --page->used;
        slot = value;
        if (page->used == 0 && !m_keepPages)
            page.reset();
    }
    std::size_t pageCount() const
    {
        std::size_t count = 0;
        for (const auto& page : m_pages)
            count += page ? 1u : 0u;
        return count;
    }

private:
    static constexpr int kPageBits = 8;
    static constexpr std::uint16_t kPageMask = (1u << kPageBits) - 1u;
    static constexpr std::size_t kPages = (1u << 16) >> kPageBits;
    struct Page {
        std::array<T*, 1u << kPageBits> slots{};
        int used = 0;
    };
    std::array<std::unique_ptr<Page>, kPages> m_pages;
    bool m_keepPages;
};

} // namespace game
