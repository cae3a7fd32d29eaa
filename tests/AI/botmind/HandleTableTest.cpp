// The object handle tables: handles, the queue of free slots, serials and
// the handles that name nothing.

#include "AI/Main/ObjectHandleTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace ai {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

int g_objects[4];

std::unique_ptr<ObjectHandleTable> makeTable()
{
    return std::make_unique<ObjectHandleTable>();
}

TEST(ObjectHandleTable, AReleasedSlotComesBackLastWithTheNextSerial)
{
    auto table = makeTable();
    const std::uint32_t first = table->allocate(&g_objects[0]);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(table->get(first), &g_objects[0]);
    EXPECT_EQ(table->release(first), 1u);
    EXPECT_EQ(table->get(first), nullptr);
    // The queue hands out every other free slot before slot 1 again.
    EXPECT_EQ(table->allocate(&g_objects[1]), 2u);
    for (std::uint32_t slot = 3; slot <= ObjectHandleTable::kSlotCount; ++slot)
        ASSERT_EQ(table->allocate(&g_objects[2]), slot);
    const std::uint32_t again = table->allocate(&g_objects[3]);
    EXPECT_EQ(again, 65537u);
    // The old handle still names nothing, though its slot is taken again.
    EXPECT_EQ(table->get(first), nullptr);
    EXPECT_EQ(table->get(again), &g_objects[3]);
    // Full.
    EXPECT_EQ(table->allocate(&g_objects[0]), 0u);
    EXPECT_EQ(table->firstFree(), 0u);
    EXPECT_EQ(table->lastFree(), 0u);
}

TEST(ObjectHandleTable, TheAllocationPastTheLastSlotAnswersZero)
{
    auto table = makeTable();
    for (std::uint32_t i = 0; i < ObjectHandleTable::kSlotCount; ++i)
        ASSERT_NE(table->allocate(&g_objects[0]), 0u);
    EXPECT_EQ(table->allocate(&g_objects[0]), 0u);
    // A release opens exactly that slot.
    EXPECT_EQ(table->release(700), 700u);
    EXPECT_EQ(table->allocate(&g_objects[1]), 700u | (1u << 16));
}

TEST(ObjectHandleTable, TheSerialWrapsAfter65536Releases)
{
    auto table = makeTable();
    for (std::uint32_t i = 0; i < ObjectHandleTable::kSlotCount; ++i)
        table->allocate(&g_objects[0]);
    // With the table full, a released slot is the only free one.
    std::uint32_t handle = 1;
    for (int i = 0; i < 65535; ++i) {
        ASSERT_EQ(table->release(handle), 1u);
        handle = table->allocate(&g_objects[1]);
    }
    EXPECT_EQ(handle, 0xFFFF0001u);
    table->release(handle);
    EXPECT_EQ(table->allocate(&g_objects[2]), 1u);
    EXPECT_EQ(table->get(1), &g_objects[2]);
}

TEST(ObjectHandleTable, HandlesThatNameNothingResolveToNullAndChangeNothing)
{
    auto table = makeTable();
    table->release(table->allocate(&g_objects[0]));
    const std::uint32_t a = table->allocate(&g_objects[0]);
    const std::uint32_t b = table->allocate(&g_objects[1]);
    const std::uint32_t stale = a + (1u << 16);
    const struct {
        const char* what;
        std::uint32_t handle;
        std::uint32_t slotAnswer;
    } cases[] = {
        {"zero", 0u, 0u},
        {"minus one", kNone, 0u},
        {"slot 65535", 0x0000FFFFu, 0u},
        {"stale serial", stale, 2u},
        // A free slot with its current serial: never issued.
        {"free slot", 5u, 5u},
        {"released slot", 0x00010001u, 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t first = table->firstFree();
        const std::uint32_t last = table->lastFree();
        EXPECT_EQ(table->get(c.handle), nullptr);
        std::uint32_t slot = 99;
        EXPECT_EQ(table->lookup(c.handle, slot), nullptr);
        EXPECT_FALSE(table->set(c.handle, &g_objects[3]));
        EXPECT_FALSE(table->swap(c.handle, b));
        EXPECT_FALSE(table->swap(b, c.handle));
        EXPECT_EQ(table->release(c.handle), c.slotAnswer);
        EXPECT_EQ(table->firstFree(), first);
        EXPECT_EQ(table->lastFree(), last);
        EXPECT_EQ(table->get(a), &g_objects[0]);
        EXPECT_EQ(table->get(b), &g_objects[1]);
    }
}

TEST(ObjectHandleTable, SetSwapLookupAndReset)
{
    auto table = makeTable();
    const std::uint32_t a = table->allocate(&g_objects[0]);
    const std::uint32_t b = table->allocate(&g_objects[1]);
    EXPECT_TRUE(table->swap(a, b));
    EXPECT_EQ(table->get(a), &g_objects[1]);
    EXPECT_EQ(table->get(b), &g_objects[0]);
    EXPECT_TRUE(table->set(a, &g_objects[2]));
    std::uint32_t slot = 0;
    EXPECT_EQ(table->lookup(b, slot), &g_objects[0]);
    EXPECT_EQ(slot, 2u);
    table->release(a);
    // Reset rebuilds the queue over every slot and keeps serials and
    // objects: the next allocation takes slot 1 with its advanced serial.
    table->reset();
    EXPECT_EQ(table->firstFree(), 1u);
    EXPECT_EQ(table->lastFree(), ObjectHandleTable::kSlotCount);
    EXPECT_EQ(table->get(b), &g_objects[0]);
    EXPECT_EQ(table->allocate(&g_objects[3]), 1u | (1u << 16));
}

TEST(ObjectHandleTable, TheFirstWeaponTableIsTheLibrarys)
{
    EXPECT_EQ(weaponInformationTable(), nullptr);
    auto* first = new WeaponInformationTable();
    auto* second = new WeaponInformationTable();
    EXPECT_EQ(weaponInformationTable(), first);
    delete second;
    EXPECT_EQ(weaponInformationTable(), first);
    delete first;
    EXPECT_EQ(weaponInformationTable(), nullptr);
}

} // namespace
} // namespace ai
