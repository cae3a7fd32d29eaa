// The end-of-round block a client reads (data block kind 8). A refused
// block leaves the record as it was; a block that reads gives a text of the
// length it declared, at most 255 players with 15-bit scores, and builds
// again into a block that reads back the same.

#include "support/FuzzSupport.h"

#include "Game/Common/EndOfRoundInfo.h"
#include "Game/Common/EndOfRoundReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    game::EndOfRoundData record;
    record.text = "before";
    record.value = 7;
    std::string error;
    if (!game::readEndOfRoundBlock(data, size, record, error)) {
        if (error.empty() || record.text != "before" || record.value != 7 || !record.players.empty())
            fuzz::fail("a refused block changed the record or gave no reason");
        return 0;
    }
    if (size < 8 || record.text.size() != (data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24))
        fuzz::fail("the text is not the length the block declares");
    if (record.text.size() > game::kEndOfRoundMaxTextBytes || record.players.size() > 255)
        fuzz::fail("a block read past its caps");
    for (const game::EndOfRoundInfo::PlayerEntry& entry : record.players) {
        if (entry.index < 0 || entry.index > 255)
            fuzz::fail("a player index outside 8 bits");
        for (int value : entry.values)
            if (value < -32767 || value > 32767)
                fuzz::fail("a score outside 15 bits");
    }
    game::EndOfRoundInfo info;
    info.setText(record.text);
    info.setValue(record.value);
    info.setPlayers(record.players);
    // The input may have used a stronger compression than the server's.
    if (!info.build(error))
        return 0;
    game::EndOfRoundData again;
    if (!game::readEndOfRoundBlock(info.getBlock().data(), info.getBlock().size(), again, error))
        fuzz::fail("a built block does not read back");
    if (again.text != record.text || again.value != record.value || again.players.size() != record.players.size())
        fuzz::fail("a built block reads back different data");
    for (std::size_t i = 0; i < again.players.size(); ++i)
        for (int v = 0; v < 6; ++v)
            if (again.players[i].index != record.players[i].index ||
                again.players[i].values[v] != record.players[i].values[v])
                fuzz::fail("a built block reads back different scores");
    return 0;
}
