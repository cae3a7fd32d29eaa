// The server information block a client reads (data block kind 0). A block
// that reads has at most three welcome lines of at most 256 characters and
// fits the block's capacity; a refused block leaves the reader's fields as
// they were.

#include "support/FuzzSupport.h"

#include "Game/Common/ServerInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    game::ServerInfo info;
    info.setWelcomeLine(1, "second");
    const std::string name = info.getServerName();
    const bool read = info.readBlock(data, static_cast<std::uint32_t>(size));
    if (!read) {
        if (info.getServerName() != name || info.getWelcomeLineCount() != 2 || info.getWelcomeLine(1) != "second")
            fuzz::fail("a refused block changed the reader");
        return 0;
    }
    if (size > game::ServerInfo::kBlockCapacity)
        fuzz::fail("a block larger than its capacity was read");
    const int lines = info.getWelcomeLineCount();
    if (lines < 1 || lines > game::ServerInfo::kMaxWelcomeLines)
        fuzz::fail("a block read with a welcome line count outside 1 to 3");
    for (int i = 0; i < lines; ++i) {
        if (info.getWelcomeLine(i).size() > game::ServerInfo::kWelcomeLineLength)
            fuzz::fail("a welcome line longer than 256 characters was read");
    }
    if (info.getServerName().size() > size)
        fuzz::fail("a server name longer than the block was read");
    return 0;
}
