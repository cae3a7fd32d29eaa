/*
 * Keeps a fixed array of slots whose free members are threaded into a queue through nextFree:
 * allocate takes the head and release appends at the tail. Slot numbers start at 1, so 0 can stand
 * for an empty queue, and array accesses subtract 1. The methods that change an issued slot
 * (release, set, swap) resolve their handle through valid, while lookup goes through the inline
 * get. Two global pointers publish the holders to the library without owning them.
 */
#include "AI/Main/ObjectHandleTable.h"

namespace ai {

ObjectHandleTableHolder* detail::g_objectInformationTable = nullptr;

namespace {
WeaponInformationTable* g_weaponTable = nullptr;
} // namespace

ObjectHandleTable::ObjectHandleTable()
{
    for (std::uint32_t i = 0; i < kSlotCount; ++i)
        m_slots[i] = Slot{nullptr, 0, 0, 0};
    reset();
}

void ObjectHandleTable::reset()
{
    // Slot n lies at index n - 1 and links to slot n + 1, so index 0 receives 2; the last slot
    // gets 0, the end of the queue.
    for (std::uint32_t n = 1; n < kSlotCount; ++n)
        m_slots[n - 1].nextFree = static_cast<std::uint16_t>(n + 1);
    m_slots[kSlotCount - 1].nextFree = 0;
    m_firstFree = 1;
    m_lastFree = kSlotCount;
}

std::uint32_t ObjectHandleTable::allocate(void* object)
{
    const std::uint32_t f = m_firstFree;
    if (f < 1)
        return 0;
    Slot& slot = m_slots[f - 1];
    const std::uint32_t serial = slot.serial;
    slot.object = object;
    slot.used = 1;
    // With one free slot left, head and tail are the same; both become 0, which release later
    // reads as an empty queue.
    if (m_lastFree == f) {
        m_firstFree = 0;
        m_lastFree = 0;
    } else {
        m_firstFree = slot.nextFree;
    }
    // Slot 5 with serial 2 gives 0x00020005.
    return f | (serial << 16);
}

ObjectHandleTable::Slot* ObjectHandleTable::valid(std::uint32_t handle)
{
    const std::uint32_t n = handle & 0xFFFFu;
    // A handle of -1 has 65535 in its low half, one above kSlotCount, and so is refused before the
    // array is indexed.
    if (n == 0 || n > kSlotCount)
        return nullptr;
    Slot& slot = m_slots[n - 1];
    return slot.used && slot.serial == (handle >> 16) ? &slot : nullptr;
}

std::uint32_t ObjectHandleTable::release(std::uint32_t handle)
{
    const std::uint32_t n = handle & 0xFFFFu;
    if (n == 0 || n > kSlotCount)
        return 0;
    Slot* slot = valid(handle);
    if (!slot)
        return n;
    slot->serial = static_cast<std::uint16_t>(slot->serial + 1);
    slot->object = nullptr;
    slot->used = 0;
    slot->nextFree = 0;
    if (m_lastFree != 0)
        m_slots[m_lastFree - 1].nextFree = static_cast<std::uint16_t>(n);
    else
        m_firstFree = n;
    m_lastFree = n;
    return n;
}

void* ObjectHandleTable::lookup(std::uint32_t handle, std::uint32_t& slot) const
{
    const std::uint32_t n = handle & 0xFFFFu;
    // The slot number is reported even when the handle is stale and the returned object is null.
    slot = n <= kSlotCount ? n : 0;
    return get(handle);
}

void ObjectHandleTable::listObjects(std::vector<void*>& out) const
{
    for (const Slot& slot : m_slots)
        if (slot.used && slot.object)
            out.push_back(slot.object);
}

bool ObjectHandleTable::set(std::uint32_t handle, void* object)
{
    Slot* slot = valid(handle);
    if (!slot)
        return false;
    slot->object = object;
    return true;
}

bool ObjectHandleTable::swap(std::uint32_t first, std::uint32_t second)
{
    Slot* a = valid(first);
    Slot* b = valid(second);
    if (!a || !b)
        return false;
    // Serials stay with their slots, so both handles remain valid and simply name each other's
    // object afterwards.
    void* object = a->object;
    a->object = b->object;
    b->object = object;
    return true;
}

ObjectHandleTableHolder::ObjectHandleTableHolder() : m_table(new ObjectHandleTable()) {}

ObjectHandleTableHolder::~ObjectHandleTableHolder()
{
    delete m_table;
}

WeaponInformationTable::WeaponInformationTable()
{
    if (!g_weaponTable)
        g_weaponTable = this;
}

WeaponInformationTable::~WeaponInformationTable()
{
    if (g_weaponTable == this)
        g_weaponTable = nullptr;
}

void setObjectInformationTable(ObjectHandleTableHolder* holder)
{
    detail::g_objectInformationTable = holder;
}

WeaponInformationTable* weaponInformationTable()
{
    return g_weaponTable;
}

} // namespace ai
