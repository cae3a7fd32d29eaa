#pragma once
// Handle tables: the AI hands out 32-bit handles to its records of game
// objects and weapons, never pointers. A handle holds a 1-based slot number
// in its low 16 bits and the slot's serial in its high 16 bits; releasing a
// record advances the slot's serial, so every handle still naming the old
// record stops resolving. 0 and -1 name nothing. The free slots form a
// queue: a released slot is used again only after every other free slot.
//
// Two tables exist while the AI is initialised, each in a holder: the
// object-information table and the weapon-information table.

#include <cstdint>
#include <vector>

namespace ai {

class ObjectHandleTable {
public:
    static constexpr std::uint32_t kSlotCount = 65534;

    ObjectHandleTable();
    ObjectHandleTable(const ObjectHandleTable&) = delete;
    ObjectHandleTable& operator=(const ObjectHandleTable&) = delete;

    // The handle of a slot now holding object; 0 when the table is full.
    std::uint32_t allocate(void* object);
    // Frees the slot of a valid handle; answers the slot number (0 for a
    // handle naming no slot). A stale handle changes nothing.
    std::uint32_t release(std::uint32_t handle);
    // The object of a valid handle, else null.
    void* get(std::uint32_t handle) const
    {
        // Slot 0 wraps to the largest index and fails the one test below.
        const std::uint32_t index = (handle & 0xFFFFu) - 1u;
        if (index >= kSlotCount)
            return nullptr;
        const Slot& entry = m_slots[index];
        return entry.serial == (handle >> 16) ? entry.object : nullptr;
    }
    // As get, with the slot number beside it (0 for a handle naming no slot).
    void* lookup(std::uint32_t handle, std::uint32_t& slot) const;
    // Replaces the object of a valid handle.
    bool set(std::uint32_t handle, void* object);
    // Exchanges the objects of two valid handles.
    bool swap(std::uint32_t first, std::uint32_t second);
    // Rebuilds the free list over every slot, objects and serials kept.
    void reset();
    // Appends the object of every allocated slot, in slot order.
    void listObjects(std::vector<void*>& out) const;

    std::uint32_t firstFree() const { return m_firstFree; }
    std::uint32_t lastFree() const { return m_lastFree; }

private:
    struct Slot {
        void* object;
        std::uint16_t nextFree;
        std::uint16_t serial;
        // Allocated (a free slot's current serial names nothing: such a
        // handle was never issued).
        std::uint16_t used;
    };
    // The slot of a valid handle; null for 0, a slot above the table, a
    // stale serial or a free slot.
    Slot* valid(std::uint32_t handle);

    Slot m_slots[kSlotCount];
    std::uint32_t m_firstFree = 1;
    std::uint32_t m_lastFree = kSlotCount;
};

// A table and the holder that owns it.
class ObjectHandleTableHolder {
public:
    ObjectHandleTableHolder();
    virtual ~ObjectHandleTableHolder();
    ObjectHandleTableHolder(const ObjectHandleTableHolder&) = delete;
    ObjectHandleTableHolder& operator=(const ObjectHandleTableHolder&) = delete;
    ObjectHandleTable& table() { return *m_table; }

private:
    ObjectHandleTable* m_table;
};

// The weapon-information table's holder: the first one made publishes itself
// as the library's weapon table, and withdraws when it goes.
class WeaponInformationTable final : public ObjectHandleTableHolder {
public:
    WeaponInformationTable();
    ~WeaponInformationTable() override;
};

namespace detail {
// The object-information table's holder, set through
// setObjectInformationTable; read on every record lookup.
extern ObjectHandleTableHolder* g_objectInformationTable;
} // namespace detail

// The library's tables; null while the AI is not initialised.
inline ObjectHandleTableHolder* objectInformationTable()
{
    return detail::g_objectInformationTable;
}
void setObjectInformationTable(ObjectHandleTableHolder* holder);
WeaponInformationTable* weaponInformationTable();

} // namespace ai
