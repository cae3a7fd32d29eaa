// Bit-stream throughput for a ghost-update mix: per object a few state
// flags, ranged integers, unit and signed unit floats, a position delta and
// a quantised direction, packed into packet-sized streams and read back.

#include "IO/Network/BitStream.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kPacketBytes = 1473;

struct GhostState {
    bool moving;
    bool firing;
    int pose;      // 0..4
    int item;      // 0..15
    float health;  // 0..1
    float yaw;     // -1..1
    float pitch;   // -1..1
    math::Vec3 position;
    math::Vec3 reference;
    math::Vec3 aim; // unit vector
};

// The generator starts from a fixed seed, so every run packs the same ghosts and results stay
// comparable.
std::vector<GhostState> makeGhosts(size_t count)
{
    std::vector<GhostState> ghosts;
    uint32_t x = 12345;
    auto next = [&x]() {
        // The unsigned product wraps modulo 2^32, which the generator relies on.
        x = x * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, so the result cannot round up to
        // 1. The largest draw times 5 therefore still truncates to pose 4, inside the range
        // writeGhost uses.
        return static_cast<float>(x >> 8) / 16777216.0f; // [0, 1)
    };
    for (size_t i = 0; i < count; ++i) {
        GhostState g;
        g.moving = next() < 0.7f;
        g.firing = next() < 0.2f;
        g.pose = static_cast<int>(next() * 5);
        g.item = static_cast<int>(next() * 16);
        g.health = next();
        g.yaw = next() * 2 - 1;
        g.pitch = next() - 0.5f;
        g.reference = math::Vec3(next() * 2000, next() * 200, next() * 2000);
        // Mostly small moves since the last update, sometimes a long jump.
        const float reach = next() < 0.9f ? 2.0f : 500.0f;
        // Each axis moves by at most half the reach: up to 1 unit for the small moves and 250 for
        // the jumps.
        g.position = g.reference + math::Vec3((next() - 0.5f) * reach, (next() - 0.5f) * reach, (next() - 0.5f) * reach);
        math::Vec3 aim(next() - 0.5f, next() - 0.5f, next() - 0.5f);
        // Three draws near 0.5 can give a vector too short to normalize; a fixed axis then keeps
        // aim a unit vector, as writeDirection expects.
        if (aim.normalize() != math::kOk)
            aim = math::Vec3(1, 0, 0);
        g.aim = aim;
        ghosts.push_back(g);
    }
    return ghosts;
}

// The field order, ranges, bit widths and the 0.01f must match readGhost exactly, since nothing in
// the stream marks the fields. The error flag is looked at once, after the last write, so false
// means that some field did not fit and the stream may hold part of a ghost.
bool writeGhost(net::BitStream& s, const GhostState& g)
{
    s.writeBool(g.moving);
    s.writeBool(g.firing);
    s.writeRangedInt(g.pose, 0, 4);
    s.writeRangedInt(g.item, 0, 15);
    s.writeUnitFloat(g.health, 8);
    s.writeSignedUnitFloat(g.yaw, 12);
    s.writeSignedUnitFloat(g.pitch, 10);
    if (g.moving)
        s.writePositionDelta(g.position, g.reference, 0.01f);
    s.writeDirection(g.aim, 10);
    return !s.hasError();
}

// g supplies only the reference that the position delta is added to. For a ghost that is not
// moving no position was written, so out.position keeps its former value.
void readGhost(net::BitStream& s, const GhostState& g, GhostState& out)
{
    out.moving = s.readBool();
    out.firing = s.readBool();
    out.pose = s.readRangedInt(0, 4);
    out.item = s.readRangedInt(0, 15);
    out.health = s.readUnitFloat(8);
    out.yaw = s.readSignedUnitFloat(12);
    out.pitch = s.readSignedUnitFloat(10);
    if (out.moving)
        out.position = s.readPositionDelta(g.reference, 0.01f);
    out.aim = s.readDirection(10);
}

// Fills packets with ghost updates until one does not fit, as the ghost
// manager does, rolling back the update that overflowed.
void BM_BitStreamWriteGhosts(benchmark::State& state)
{
    const std::vector<GhostState> ghosts = makeGhosts(4096);
    std::vector<uint8_t> buffer(kPacketBytes);
    net::BitStream s(buffer.data(), kPacketBytes);
    size_t next = 0;
    int64_t written = 0;
    int64_t bits = 0;
    for (auto _ : state) {
        s.init(buffer.data(), kPacketBytes);
        for (;;) {
            // Marks the start of this ghost so that a partial one can be undone. next advances
            // only after a success, so the ghost that overflowed becomes the first of the next
            // packet.
            s.saveState();
            if (!writeGhost(s, ghosts[next])) {
                s.rollback();
                break;
            }
            s.clearSavedState();
            next = (next + 1) % ghosts.size();
            ++written;
        }
        // Taken after the rollback; the length is in bits, hence the division by 8 below.
        bits += s.getLength();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(written);
    state.SetBytesProcessed(bits / 8);
    state.counters["ghosts/packet"] = benchmark::Counter(static_cast<double>(written) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BitStreamWriteGhosts);

void BM_BitStreamReadGhosts(benchmark::State& state)
{
    const std::vector<GhostState> ghosts = makeGhosts(256);
    // Room for 256 bytes per ghost on average, as all 256 go into one stream here instead of into
    // packets.
    std::vector<uint8_t> buffer(64 * 1024);
    net::BitStream out(buffer.data(), static_cast<uint32_t>(buffer.size()));
    for (const GhostState& g : ghosts)
        writeGhost(out, g);
    const uint32_t length = out.getLength();
    net::BitStream s(nullptr, 0);
    GhostState got{};
    for (auto _ : state) {
        // Rounds the bit length up to whole bytes so that the last partial byte is included: 13
        // bits need 2 bytes. Setting the buffer again in each iteration restarts the reading.
        s.setReadBuffer(buffer.data(), (length + 7) / 8);
        s.setMode(net::BitStream::kModeRead);
        // Ghosts must be read in the order they were written, because each one also supplies the
        // reference for its own delta.
        for (const GhostState& g : ghosts) {
            readGhost(s, g, got);
            benchmark::DoNotOptimize(got);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ghosts.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length / 8));
}
BENCHMARK(BM_BitStreamReadGhosts);

} // namespace
