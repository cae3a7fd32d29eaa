// The two-string message read as a client reads it from a received
// datagram. A message that reads holds two texts of at most 255 characters
// without a zero character, and its byte form reads back to the same texts;
// a refused message leaves the reader's texts as they were.

#include "support/FuzzSupport.h"

#include "Game/GameServer/TwoStringMessage.h"
#include "IO/Network/BitStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    game::TwoStringMessage message;
    message.setFirst("kept");
    message.setSecond("also kept");
    net::BitStream bits(nullptr, 0);
    bits.setReadBuffer(data, static_cast<std::uint32_t>(size));
    if (!message.read(bits)) {
        if (message.getFirst() != "kept" || message.getSecond() != "also kept")
            fuzz::fail("a refused message changed the reader");
        return 0;
    }
    if (bits.getReadPosition() > size * 8)
        fuzz::fail("the reader went past the data");
    for (const std::string* text : {&message.getFirst(), &message.getSecond()})
        if (text->size() > game::TwoStringMessage::kMaxTextLength || text->find('\0') != std::string::npos)
            fuzz::fail("a text above its limit or with a zero character was read");
    const std::size_t bytes = message.getSize();
    if (bytes != 2 + message.getFirst().size() + message.getSecond().size() ||
        bytes > game::TwoStringMessage::kMaxBytes)
        fuzz::fail("the byte form has the wrong size");
    net::BitStream again(nullptr, 0);
    again.setReadBuffer(message.getData(), static_cast<std::uint32_t>(bytes));
    game::TwoStringMessage copy;
    if (!copy.read(again) || copy.getFirst() != message.getFirst() || copy.getSecond() != message.getSecond())
        fuzz::fail("a message read did not write back to itself");
    return 0;
}
