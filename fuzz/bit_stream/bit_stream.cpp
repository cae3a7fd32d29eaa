// Network bit-stream reads in a sequence the input chooses. The first byte
// gives the length of the program that follows it; the program's bytes pick
// each read and its field widths, and every byte after the program is the
// received data, read as a datagram is read (setReadBuffer). Field widths
// stay in the ranges the callers use (they are constants in the code);
// everything else comes from the data.

#include "support/FuzzSupport.h"

#include "IO/Network/BitStream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

float precision(fuzz::InputReader& program)
{
    static const float kPrecisions[] = {0.001f, 0.01f, 0.05f, 0.1f, 0.5f, 1.0f, 4.0f, 100.0f};
    return kPrecisions[program.byte() % 8];
}

math::Vec3 reference(fuzz::InputReader& program)
{
    return math::Vec3(static_cast<float>(program.range(-4000, 4000)), static_cast<float>(program.range(-500, 500)),
                      static_cast<float>(program.range(-4000, 4000)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader input(data, size);
    const std::vector<std::uint8_t> code = input.bytes(input.byte());
    fuzz::InputReader program(code.data(), code.size());
    const std::vector<std::uint8_t> received(input.rest(), input.rest() + input.restSize());

    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(received.data(), static_cast<std::uint32_t>(received.size()));
    std::uint8_t bits[64];
    net::BitStream::Mark mark = stream.getMark();
    while (!program.empty()) {
        switch (program.byte() % 24) {
        case 0: stream.readBool(); break;
        case 1: stream.readUInt(program.range(0, 32)); break;
        case 2: stream.readSignedInt(program.range(1, 32)); break;
        case 3: {
            const std::int64_t low = static_cast<std::int32_t>(program.u32());
            const std::int64_t high = low + program.range(0, 1 << 20);
            if (high <= INT32_MAX)
                stream.readRangedInt(static_cast<std::int32_t>(low), static_cast<std::int32_t>(high));
            break;
        }
        case 4: stream.readVec3(); break;
        case 5: stream.readUnitFloat(program.range(1, 32)); break;
        case 6: stream.readSignedUnitFloat(program.range(1, 32)); break;
        case 7: stream.readPositionDeltaA(reference(program), precision(program)); break;
        case 8: stream.readPositionDeltaB(reference(program), precision(program)); break;
        case 9: stream.readPositionDelta(reference(program), precision(program)); break;
        case 10: stream.readDirection(program.range(1, 32)); break;
        case 11: stream.readRotation(program.range(1, 32)); break;
        case 12: stream.readRotationSmallest(program.range(1, 32)); break;
        case 13: stream.readBits(bits, program.range(0, 8 * sizeof bits)); break;
        case 14: stream.skipBits(program.u32() % (8 * (received.size() + 2))); break;
        case 15: mark = stream.getMark(); break;
        case 16: stream.seekToMark(mark); break;
        case 17: stream.restorePosition(mark); break;
        case 18: stream.returnToSavedPosition(); break;
        case 19: stream.saveState(); break;
        case 20: stream.rollback(); break;
        case 21: stream.clearError(); break;
        case 22: stream.setLength(program.u32() % (8 * (received.size() + 2))); break;
        case 23: {
            const std::int32_t value = stream.readSignedInt(32);
            (void)value;
            stream.getBitsFree();
            break;
        }
        }
    }
    return 0;
}
