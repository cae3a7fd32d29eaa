// The map list block a client reads (data block kind 5). A block that reads
// builds again into a block that reads back to the same list; a refused
// block leaves the list as it was.

#include "support/FuzzSupport.h"

#include "Game/ServerSettings/MapList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 18)
        return 0;
    // A list that already holds an entry, as a client's does after the
    // first block.
    const std::uint8_t first[] = {1, 0, 0, 0, 1, 0, 'm', 2, 0, 'c', 'q', 16, 0};
    game::MapList list;
    if (!list.readBlock(first, sizeof first))
        fuzz::fail("the first block does not read");
    const std::string before = list.list(true);
    if (!list.readBlock(data, static_cast<std::uint32_t>(size))) {
        if (list.list(true) != before || list.getCurrentIndex() != 0)
            fuzz::fail("a refused block changed the list");
        return 0;
    }
    const std::vector<std::uint8_t> block(list.getBlock(), list.getBlock() + list.getBlockSize());
    if (block.size() > size)
        fuzz::fail("a read list builds a block larger than the one read");
    game::MapList again;
    if (!again.readBlock(block.data(), static_cast<std::uint32_t>(block.size())))
        fuzz::fail("a built block does not read back");
    if (again.list(true) != list.list(true) || again.getCurrentIndex() != list.getCurrentIndex() ||
        again.getMapCount() != list.getMapCount())
        fuzz::fail("a built block reads back a different list");
    return 0;
}
