/*
 * Checks the exact bits a stream puts on the wire and what a reader makes of them. The main test
 * walks a table: a writer function fills a stream, the bytes, length and error are compared with
 * the row, and a reader function then decodes a copy of those bytes. The other tests cover moving
 * back to patch a header, undoing a failed block, limits and modes, and refused precisions.
 * Quantised floats and directions are compared with reference formulas computed here without the
 * stream.
 */
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using math::Quat;
using math::Vec3;
using net::BitStream;

namespace {

// Prints the bytes that hold the given number of bits, rounded up: 12 bits give two bytes, 0 bits
// give an empty string without touching the data. Unused high bits of the last byte are printed
// too, so an expected image also states that they are zero.
std::string hexBytes(const uint8_t* data, uint32_t bits)
{
    std::string out;
    char cell[4];
    for (uint32_t i = 0; i < (bits + 7) / 8; ++i) {
        std::snprintf(cell, sizeof(cell), i ? " %02X" : "%02X", data[i]);
        out += cell;
    }
    return out;
}

// Compares without tolerance; callers that expect rounding use EXPECT_NEAR on the components
// instead.
void expectVec(const Vec3& got, const Vec3& want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

// One row: what a writer puts on the wire, the exact wire image it must give
// (hex bytes of the written bits, the length in bits, the error kind left),
// and what a reader of that image gets back (with the error kind it leaves).
struct WireCase {
    const char* name;
    uint32_t capacity; // bytes of the writing stream
    std::function<void(BitStream&)> write;
    const char* bytes;
    uint32_t bits;
    // The error kind after the last write, 0 for none. The image and length in the row are those
    // left in the stream after that error.
    int writeError;
    std::function<void(BitStream&)> read;
    int readError;
};

// The reference position of the delta cases. Small whole numbers keep its sums with the test
// offsets exact, so results can be compared for equality.
const Vec3 kRef(10.0f, 20.0f, 30.0f);

std::vector<WireCase> wireCases()
{
    return {
        // Bit order: bit p is bit p%8 of byte p/8; fields are least significant first.
        {"12 bits then 4 bits", 8,
         [](BitStream& s) {
             // The low eight bits of 0xABC fill byte 0 with BC. The remaining A takes the low half
             // of byte 1 and the 5 its high half, which gives 5A.
             const uint32_t a = 0xABC, b = 0x5;
             s.writeBits(&a, 12);
             s.writeBits(&b, 4);
         },
         "BC 5A", 16, 0,
         [](BitStream& s) {
             EXPECT_EQ(s.readUInt(12), 0xABCu);
             EXPECT_EQ(s.readUInt(4), 0x5u);
         },
         0},
        {"a field rewritten inside a byte keeps the bits around it", 8,
         [](BitStream& s) {
             const uint8_t ones = 0xFF, zeros = 0;
             s.writeBits(&ones, 8);
             // Going back to bit 5 and writing two zeros clears bits 5 and 6 only: 1111 1111
             // becomes 1001 1111, or 9F. The length stays 8, because the rewrite ends inside data
             // already written.
             ASSERT_TRUE(s.seekToMark(BitStream::Mark{5, BitStream::kModeWrite}));
             s.writeBits(&zeros, 2);
         },
         "9F", 8, 0, [](BitStream& s) { EXPECT_EQ(s.readUInt(8), 0x9Fu); }, 0},
        {"fields wider than 32 bits take the source bytes in order", 16,
         [](BitStream& s) {
             // The single leading bit shifts the wide field by one, so its bytes appear doubled:
             // 11 becomes 23 with the leading 1 in bit 0, and 22 becomes 44. Of the sixth byte
             // only 43 - 40 = 3 bits are sent, 110, which land as 0C.
             const uint8_t one = 1;
             const uint8_t wide[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x06};
             s.writeBits(&one, 1);
             s.writeBits(wide, 43);
         },
         "23 44 66 88 AA 0C", 44, 0,
         [](BitStream& s) {
             // Filled with EE so that the result shows the upper five bits of the last byte being
             // cleared, not left as they were.
             uint8_t out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
             EXPECT_TRUE(s.readBool());
             EXPECT_TRUE(s.readBits(out, 43));
             EXPECT_EQ(hexBytes(out, 48), "11 22 33 44 55 06");
         },
         0},

        // Signed integers: sign bit, then the magnitude; sign 1 with magnitude 0 is 0.
        {"signed integers", 16,
         [](BitStream& s) {
             // The sign is the lowest bit: -5 goes out as 5 * 2 + 1 = 0B and 5 as 0A. In the
             // 32-bit field -1 becomes 3. The last four bits are written raw, since they stand for
             // a negative zero, which must read back as plain 0.
             s.writeSignedInt(-5, 8);
             s.writeSignedInt(5, 8);
             s.writeInt32(-1);
             const uint8_t negativeZero = 0x1;
             s.writeBits(&negativeZero, 4);
         },
         "0B 0A 03 00 00 00 01", 52, 0,
         [](BitStream& s) {
             EXPECT_EQ(s.readSignedInt(8), -5);
             EXPECT_EQ(s.readSignedInt(8), 5);
             EXPECT_EQ(s.readSignedInt(32), -1);
             EXPECT_EQ(s.readSignedInt(4), 0);
         },
         0},

        // Ranged integers take bitsForValue(max - min + 1) bits: 0..255 is 9, 0..1 is 2.
        {"ranged integers", 8,
         [](BitStream& s) {
             // The value minus the minimum is sent. 255 takes 9 bits, 1 takes 2 bits starting at
             // bit 9, and -3 becomes 2 in 4 bits starting at bit 11. Byte 1 is therefore 02 + 10 =
             // 12 in hex, and the length is 9 + 2 + 4 = 15.
             EXPECT_TRUE(s.writeRangedInt(255, 0, 255));
             EXPECT_TRUE(s.writeRangedInt(1, 0, 1));
             EXPECT_TRUE(s.writeRangedInt(-3, -5, 5));
         },
         "FF 12", 15, 0,
         [](BitStream& s) {
             EXPECT_EQ(s.readRangedInt(0, 255), 255);
             EXPECT_EQ(s.readRangedInt(0, 1), 1);
             EXPECT_EQ(s.readRangedInt(-5, 5), -3);
         },
         0},
        {"a ranged value outside its range goes out as the nearest end", 8,
         [](BitStream& s) {
             // The leading bit puts the fields off the byte boundary. 256 is sent as 255, and both
             // -1 and INT32_MIN as their range's minimum, which is offset 0. The calls still
             // return true: clamping is not an error. The length is 1 + 9 + 9 + 4 = 23.
             EXPECT_TRUE(s.writeBool(true));
             EXPECT_TRUE(s.writeRangedInt(256, 0, 255));
             EXPECT_TRUE(s.writeRangedInt(-1, 0, 255));
             EXPECT_TRUE(s.writeRangedInt(INT32_MIN, -5, 5));
         },
         "FF 01 00", 23, 0,
         [](BitStream& s) {
             EXPECT_TRUE(s.readBool());
             EXPECT_EQ(s.readRangedInt(0, 255), 255);
             EXPECT_EQ(s.readRangedInt(0, 255), 0);
             EXPECT_EQ(s.readRangedInt(-5, 5), -5);
         },
         0},

        // Unit floats truncate: 0.5 in 8 bits is 127; signed 0 snaps back to exactly 0.
        {"unit floats", 8,
         [](BitStream& s) {
             // 1.0 gives 255, 0.5 gives 127.5 cut to 127, and -3 is clamped to 0. A signed 0 is
             // first mapped to 0.5 and so also gives 127. It would read back as -1/255, but that
             // lies inside the zero window.
             s.writeUnitFloat(1.0f, 8);
             s.writeUnitFloat(0.5f, 8);
             s.writeUnitFloat(-3.0f, 8);
             s.writeSignedUnitFloat(0.0f, 8);
             const uint8_t justAboveHalf = 0x80, twoAboveHalf = 0x81;
             s.writeBits(&justAboveHalf, 8);
             s.writeBits(&twoAboveHalf, 8);
         },
         "FF 7F 00 7F 80 81", 48, 0,
         [](BitStream& s) {
             EXPECT_EQ(s.readUnitFloat(8), 1.0f);
             EXPECT_EQ(s.readUnitFloat(8), static_cast<float>(127.0 / 255.0));
             EXPECT_EQ(s.readUnitFloat(8), 0.0f);
             EXPECT_EQ(s.readSignedUnitFloat(8), 0.0f);
             // 2q/m - 1 = 1/255: inside the zero window of 2/255.
             EXPECT_EQ(s.readSignedUnitFloat(8), 0.0f);
             // 3/255: outside it.
             EXPECT_NEAR(s.readSignedUnitFloat(8), 3.0f / 255.0f, 1e-6f);
         },
         0},
        {"32-bit signed unit floats are raw floats with the zero window", 16,
         [](BitStream& s) {
             // At 32 bits the window is 2 / (2^32 - 1), which as a float is 2^-31. The second
             // value lies exactly on that edge and reads back as 0; the third, twice as large,
             // survives. The wire carries both unchanged, so the window belongs to the reader.
             s.writeSignedUnitFloat(0.7f, 32);
             s.writeSignedUnitFloat(std::ldexp(1.0f, -31), 32);
             s.writeSignedUnitFloat(std::ldexp(1.0f, -30), 32);
         },
         "33 33 33 3F 00 00 00 30 00 00 80 30", 96, 0,
         [](BitStream& s) {
             EXPECT_EQ(s.readSignedUnitFloat(32), 0.7f);
             EXPECT_EQ(s.readSignedUnitFloat(32), 0.0f);
             EXPECT_EQ(s.readSignedUnitFloat(32), std::ldexp(1.0f, -30));
         },
         0},

        // Position deltas.
        {"unchanged position is the 3-bit class 7 alone", 8,
         [](BitStream& s) { s.writePositionDelta(kRef, kRef, 0.01f); }, "07", 3, 0,
         [](BitStream& s) { expectVec(s.readPositionDelta(kRef, 0.01f), kRef); }, 0},
        {"scaled length 128 skips the 8-bit class for the 10-bit one", 8,
         [](BitStream& s) { s.writePositionDelta(kRef + Vec3(128, 0, 0), kRef, 1.0f); }, "05 08 00 00 00", 33,
         0, [](BitStream& s) { expectVec(s.readPositionDelta(kRef, 1.0f), kRef + Vec3(128, 0, 0)); }, 0},
        {"small delta takes the narrowest class", 8,
         [](BitStream& s) { s.writePositionDelta(kRef + Vec3(-3, 2, 0), kRef, 0.5f); }, "6E 40 00 00", 27, 0,
         [](BitStream& s) { expectVec(s.readPositionDelta(kRef, 0.5f), kRef + Vec3(-3, 2, 0)); }, 0},
        {"delta too large for every class goes out absolute", 16,
         [](BitStream& s) { s.writePositionDelta(Vec3(1e6f, 2, 3), Vec3(), 0.01f); },
         "00 20 A1 4B 02 00 00 00 02 00 00 02 02", 99, 0,
         [](BitStream& s) { expectVec(s.readPositionDelta(kRef, 0.01f), Vec3(1e6f, 2, 3)); }, 0},
        {"2-bit delta A truncates toward zero", 8,
         [](BitStream& s) { s.writePositionDeltaA(kRef + Vec3(100, -50, -0.75f), kRef, 0.5f); },
         "43 46 32 0C 00", 38, 0,
         [](BitStream& s) { expectVec(s.readPositionDeltaA(kRef, 0.5f), kRef + Vec3(100, -50, -0.5f)); }, 0},
        {"2-bit delta B class 0 reads as the absolute position", 16,
         [](BitStream& s) { s.writePositionDeltaB(Vec3(3001, 2, 3), Vec3(1, 2, 3), 1.0f); },
         "00 40 EE 14 01 00 00 00 01 00 00 01 01", 98, 0,
         [](BitStream& s) { expectVec(s.readPositionDeltaB(Vec3(100, 100, 100), 1.0f), Vec3(3001, 2, 3)); },
         0},

        // Directions and rotations.
        {"directions", 8,
         [](BitStream& s) {
             // The two angles are atan2(y, x) and acos(z), each divided by pi. For (0, 0, 1) both
             // are 0 and give 7F. For (0, -1, 0) they are -0.5 and 0.5, mapped to 0.25 and 0.75:
             // 63.75 is cut to 63 (3F) and 191.25 to 191 (BF).
             s.writeDirection(Vec3(0, 0, 1), 8);
             s.writeDirection(Vec3(0, -1, 0), 8);
         },
         "7F 7F 3F BF", 32, 0,
         [](BitStream& s) {
             expectVec(s.readDirection(8), Vec3(0, 0, 1));
             // a' = (2 * 63/255 - 1) pi, b' = (2 * 191/255 - 1) pi.
             const Vec3 side = s.readDirection(8);
             // Truncation moves the angles from -90 and 90 degrees to -129/255 and 127/255 of pi,
             // so x and z come back slightly off zero.
             EXPECT_NEAR(side.x, -0.0184786f, 1e-5f);
             EXPECT_NEAR(side.y, -0.9998103f, 1e-5f);
             EXPECT_NEAR(side.z, 0.0061599f, 1e-5f);
         },
         0},
        {"rotation sends w first and normalises on reading", 8,
         [](BitStream& s) { s.writeRotation(Quat(2, 0, 0, 0), 8); }, "7F FF 7F 7F", 32, 0,
         [](BitStream& s) {
             // The x of 2 was clamped to 1 and sent as FF, the zeros as 7F. Unlike a signed unit
             // float, a component 7F is not snapped to 0 here: it stays near -1/255, and the
             // tolerance of 1e-4 is tight enough to tell the two apart.
             const Quat q = s.readRotation(8);
             EXPECT_NEAR(q.x, 1.0f, 1e-4f);
             EXPECT_NEAR(q.w, -1.0f / 255.0f, 1e-4f);
         },
         0},
        {"smallest-three rotation rebuilds w with its sign", 8,
         [](BitStream& s) {
             // Each rotation takes 25 bits: a sign bit for w, 0 and then 1, and three 8-bit
             // components that are 7F here. Those do snap to exactly 0 on reading, so w is rebuilt
             // as exactly 1 or -1.
             s.writeRotationSmallest(Quat(0, 0, 0, 1), 8);
             s.writeRotationSmallest(Quat(0, 0, 0, -1), 8);
         },
         "FE FE FE FE FD FD 01", 50, 0,
         [](BitStream& s) {
             const Quat a = s.readRotationSmallest(8);
             const Quat b = s.readRotationSmallest(8);
             EXPECT_EQ(a.w, 1.0f);
             EXPECT_EQ(a.x, 0.0f);
             EXPECT_EQ(b.w, -1.0f);
             EXPECT_EQ(b.z, 0.0f);
         },
         0},

        // Overruns and reads past the end.
        {"a write into a stream without room fails", 0, [](BitStream& s) { EXPECT_FALSE(s.writeBits("\x01", 1)); },
         "", 0, BitStream::kErrorWrite, [](BitStream& s) { EXPECT_EQ(s.readUInt(1), 0u); }, BitStream::kErrorRead},
        {"after an overrun even a fitting write is refused", 2,
         [](BitStream& s) {
             // The capacity is 16 bits. After 12 bits, 8 more do not fit. The single bit would
             // fit, but the error from the failed write is still set and blocks it, so the write
             // position stays at 12.
             const uint32_t v = 0xFFF;
             EXPECT_TRUE(s.writeBits(&v, 12));
             EXPECT_FALSE(s.writeBits(&v, 8));
             EXPECT_FALSE(s.writeBits(&v, 1));
             EXPECT_EQ(s.getWritePosition(), 12u);
         },
         "FF 0F", 12, BitStream::kErrorWrite, [](BitStream& s) { EXPECT_EQ(s.readUInt(12), 0xFFFu); }, 0},
        {"the write limit bounds writes below the capacity", 8,
         [](BitStream& s) {
             // 8 bits fit below the limit of 10, but 4 more would end at 12, so the second write
             // fails although the stream has 64 bits of capacity. Only the first field, -1 as 03,
             // is left.
             s.setWriteLimit(10);
             s.writeSignedInt(-1, 8);
             s.writeUnitFloat(1.0f, 4);
         },
         "03", 8, BitStream::kErrorWrite, [](BitStream& s) { EXPECT_EQ(s.readSignedInt(8), -1); }, 0},
        {"a read past the end fails and leaves the position", 8,
         [](BitStream& s) {
             const uint8_t v = 5;
             s.writeBits(&v, 3);
         },
         "05", 3, 0,
         [](BitStream& s) {
             // Asking for 4 of 3 bits gives 0 and moves nothing, so the 3-bit read still gets the
             // whole value. Unlike a failed write, a failed read does not block the next one,
             // though the error kind stays set to the end.
             EXPECT_EQ(s.readUInt(4), 0u);
             EXPECT_EQ(s.getReadPosition(), 0u);
             EXPECT_EQ(s.readUInt(3), 5u); // later reads are still attempted
             EXPECT_FALSE(s.readBool());   // at position = length
         },
         BitStream::kErrorRead},
        {"reading nothing is no error", 8, [](BitStream& s) { s.writeBool(true); }, "01", 1, 0,
         [](BitStream& s) {
             // A request for zero bits or a null target returns false but leaves neither an error
             // nor a moved position: readBool still gets the first bit.
             uint8_t out = 0;
             EXPECT_FALSE(s.readBits(&out, 0));
             EXPECT_FALSE(s.readBits(nullptr, 1));
             EXPECT_FALSE(s.hasError());
             EXPECT_TRUE(s.readBool());
         },
         0},
        {"a cut-off position delta fails the read", 8,
         [](BitStream& s) {
             // Class 6 announces three components of 8 bits, 27 bits with the class. Only one
             // component follows, so the data ends at bit 11. The bytes are 6 + (2 << 3) = 16 in
             // hex, the 1 being sent as 2 because its sign bit comes first.
             const uint8_t cls = 6;
             s.writeBits(&cls, 3);
             s.writeSignedInt(1, 8);
         },
         "16 00", 11, 0, [](BitStream& s) { s.readPositionDelta(kRef, 1.0f); }, BitStream::kErrorRead},
        {"a cut-off raw vector fails the read", 8, [](BitStream& s) { s.writeUnitFloat(1.0f, 31); },
         "FF FF FF 7F", 31, 0, [](BitStream& s) { expectVec(s.readVec3(), Vec3()); }, BitStream::kErrorRead},
    };
}

TEST(BitStreamTest, WireImagesAndErrors)
{
    for (const WireCase& c : wireCases()) {
        SCOPED_TRACE(c.name);
        // One byte more than the stream is told about. It stays 0 unless a write runs past the
        // capacity, which the check after the write looks for.
        std::vector<uint8_t> storage(c.capacity + 1, 0);
        BitStream out(c.capacity ? storage.data() : nullptr, c.capacity);
        c.write(out);
        EXPECT_EQ(hexBytes(storage.data(), out.getLength()), c.bytes);
        EXPECT_EQ(out.getLength(), c.bits);
        EXPECT_EQ(out.getErrorKind(), c.writeError);
        EXPECT_EQ(out.hasError(), c.writeError != 0);
        EXPECT_EQ(storage[c.capacity], 0) << "wrote past the capacity";

        // The receiver wraps the datagram bytes and trims to the sent length.
        std::vector<uint8_t> wire(storage.begin(), storage.begin() + (out.getLength() + 7) / 8);
        // A reader without storage of its own takes the bytes first and is trimmed afterwards. The
        // buffer size counts whole bytes, so without setLength a 3-bit image would count as 8 bits
        // and reading past its end would not fail. The trimming has to follow the buffer, because
        // a length beyond the capacity is ignored.
        BitStream in(nullptr, 0);
        in.setReadBuffer(wire.data(), static_cast<uint32_t>(wire.size()));
        in.setLength(out.getLength());
        in.setMode(BitStream::kModeRead);
        c.read(in);
        EXPECT_EQ(in.getErrorKind(), c.readError);
    }
}

TEST(BitStreamTest, BitsForValue)
{
    // The width is the number of bits up to the highest one set. 71 lies between 64 and 127 and
    // needs 7, 256 needs one more than 255, and 0 needs none.
    const std::pair<uint32_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {7, 3}, {71, 7},
                                              {255, 8}, {256, 9}, {0x7FFFFFFF, 31}};
    for (const auto& [v, bits] : cases)
        EXPECT_EQ(net::bitsForValue(v), bits) << v;
}

TEST(BitStreamTest, ReadBitsClearsOnlyThePartialLastByte)
{
    uint8_t wire[2] = {0xFF, 0xFF};
    BitStream in(nullptr, 0);
    in.setReadBuffer(wire, 2);
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // 12 bits fill byte 0 and half of byte 1. The other half of byte 1 is cleared, giving 0F,
    // while the two bytes after it keep their AA.
    ASSERT_TRUE(in.readBits(out, 12));
    EXPECT_EQ(hexBytes(out, 32), "FF 0F AA AA");
}

// Back-patching a header: mark, skip its width, write the body, go back,
// write the header, return to the end.
TEST(BitStreamTest, BackPatchKeepsPositionAndLength)
{
    BitStream s(16u);
    const BitStream::Mark mark = s.getMark();
    // Reserves the 12 bits of the header; its value is written only after the body.
    ASSERT_TRUE(s.skipBits(12));
    const uint32_t body = 0xABCDE;
    ASSERT_TRUE(s.writeBits(&body, 20));
    // Goes to the mark and remembers the place it came from, bit 32, for returnToSavedPosition.
    // Without that return, later writes would overwrite the body.
    ASSERT_TRUE(s.restorePosition(mark));
    EXPECT_EQ(s.getPosition(), 0u);
    const uint32_t header = 0x123;
    ASSERT_TRUE(s.writeBits(&header, 12));
    ASSERT_TRUE(s.returnToSavedPosition());
    EXPECT_EQ(s.getWritePosition(), 32u);
    EXPECT_EQ(s.getLength(), 32u);
    EXPECT_FALSE(s.returnToSavedPosition()); // nothing pending any more
    // The header is in the low 12 bits and the body above it: 0xABCDE123, lowest byte first. The
    // body is intact next to the header although they share byte 1.
    EXPECT_EQ(hexBytes(s.getData(), 32), "23 E1 CD AB");

    // A mark past the data is refused.
    EXPECT_FALSE(s.seekToMark(BitStream::Mark{33, BitStream::kModeWrite}));
    EXPECT_EQ(s.getPosition(), 32u);
}

// A block that did not fit is undone: position, length and error return to
// the rollback point.
TEST(BitStreamTest, RollbackUndoesAFailedBlock)
{
    BitStream s(4u);
    s.writeSignedInt(7, 8);
    // The state is saved at bit 8. The next field ends at 24 and fits into the 32 bits; the one
    // after would end at 40 and fails. The rollback drops both, including the one that had fitted,
    // and uses up the saved state.
    s.saveState();
    s.writeSignedInt(7, 16);
    s.writeSignedInt(7, 16); // does not fit
    ASSERT_TRUE(s.hasError());
    s.rollback();
    EXPECT_FALSE(s.hasError());
    EXPECT_EQ(s.getErrorKind(), 0);
    EXPECT_EQ(s.getWritePosition(), 8u);
    EXPECT_EQ(s.getLength(), 8u);
    EXPECT_FALSE(s.hasSavedState());
    EXPECT_TRUE(s.writeBool(true)); // writable again
}

TEST(BitStreamTest, StreamStateOperations)
{
    BitStream s(4u);
    s.setWriteLimit(16);
    s.setContext(Vec3(1, 2, 3));
    s.writeInt32(9);
    EXPECT_TRUE(s.hasError()); // past the write limit

    // reset keeps the limit but clears the rest.
    s.reset();
    // The free space is counted against the limit that was kept, 16 bits, and not against the
    // capacity of 32.
    EXPECT_FALSE(s.hasError());
    EXPECT_FALSE(s.hasContext());
    EXPECT_EQ(s.getWriteLimit(), 16u);
    EXPECT_EQ(s.getBitsFree(), 16u);

    // setData refuses more than the capacity and leaves the stream alone.
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    // One bit is written first so that the refused setData can be seen to leave the length at 1.
    // The accepted one replaces the content, makes the length 32 and sets the write limit to 0.
    s.writeBool(true);
    EXPECT_FALSE(s.setData(data, 5));
    EXPECT_EQ(s.getLength(), 1u);
    ASSERT_TRUE(s.setData(data, 4));
    EXPECT_EQ(s.getLength(), 32u);
    EXPECT_EQ(s.getWriteLimit(), 0u);
    EXPECT_EQ(s.readUInt(32), 0x04030201u);

    // setLength beyond the capacity is ignored.
    s.setLength(33);
    EXPECT_EQ(s.getLength(), 32u);

    // Skipping in reading mode follows the read rule.
    s.setMode(BitStream::kModeRead);
    // The read above left the position at the end, so it is moved back to 0 first. After skipping
    // 30 bits only 2 are left, and a skip of 3 fails with the read error.
    s.seekToMark(BitStream::Mark{0, BitStream::kModeRead});
    EXPECT_TRUE(s.skipBits(30));
    EXPECT_FALSE(s.skipBits(3));
    EXPECT_EQ(s.getErrorKind(), BitStream::kErrorRead);
}

// The receiver's formulas, written out here on their own: q = trunc(clamp(v)
// * (2^n - 1)) with an exact product, read back as q / (2^n - 1) in double.
double unitScaleOf(int n)
{
    // The largest value that fits in n bits: 255 for n = 8, 65535 for n = 16.
    return n == 32 ? 4294967295.0 : std::ldexp(1.0, n) - 1.0;
}

// Clamps to 0..1, with a NaN going to 0 because both comparisons fail. The product can need 24 +
// 32 = 56 significant bits, more than a double's 53, hence the long double. For example 0.5 at 8
// bits gives 127.5, cut to 127, and comes back as 127/255.
float unitReference(float v, int n)
{
    const long double clamped = v > 1.0f ? 1.0L : (v > 0.0f ? static_cast<long double>(v) : 0.0L);
    const auto q = static_cast<uint64_t>(clamped * static_cast<long double>(unitScaleOf(n)));
    return static_cast<float>(static_cast<double>(q) / unitScaleOf(n));
}

// A signed unit float as readSignedUnitFloat returns it, with its zero window.
float signedReference(float v, int n)
{
    // Widths below 32 map -1..1 to 0..1 and back, so 0 at 8 bits becomes 127 and then -1/255. The
    // window in the next line turns that into 0; it applies to the raw 32-bit value as well.
    const float d = n == 32 ? v : 2.0f * unitReference((v + 1.0f) * 0.5f, n) - 1.0f;
    return std::fabs(d) <= static_cast<float>(2.0 / unitScaleOf(n)) ? 0.0f : d;
}

Vec3 directionReference(const Vec3& v, int n)
{
    const float pi = 3.1415927f;
    const float a = signedReference(std::atan2(v.y, v.x) / pi, n) * pi;
    // z is clamped before acos, since a length slightly over 1 would otherwise give NaN. Both
    // angles are divided by pi to fit -1..1 and multiplied by it again after quantising.
    const float b = signedReference(std::acos(std::fmax(-1.0f, std::fmin(1.0f, v.z))) / pi, n) * pi;
    return Vec3(std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), std::cos(b));
}

// Every width reads back what the receiver's formula gives, and what
// quantizeUnitFloat predicts for the sender; a few values pinned by hand.
TEST(BitStreamTest, UnitFloatsReadBackAsTheFormulaSays)
{
    // These pin the reference itself to numbers worked out by hand, so that it cannot drift
    // together with the stream.
    EXPECT_EQ(unitReference(0.5f, 8), static_cast<float>(127.0 / 255.0));
    EXPECT_EQ(unitReference(0.5f, 16), static_cast<float>(32767.0 / 65535.0));
    EXPECT_EQ(unitReference(0.1f, 24), static_cast<float>(1677721.0 / 16777215.0));
    EXPECT_EQ(unitReference(1.0f, 32), 1.0f);

    const float values[] = {0.0f, 1e-9f, 0.1f, 0.3333333f, 0.5f, 0.7f, 0.9999999f, 1.0f, -0.5f, 2.0f};
    for (int n = 1; n <= 32; ++n) {
        // 64 bytes hold the ten values even at 32 bits each, 320 of 512 bits, so no write fails
        // for lack of room. The values are read in the order written, as the stream carries
        // neither names nor widths.
        BitStream s(64u);
        for (float v : values)
            ASSERT_TRUE(s.writeUnitFloat(v, n));
        s.setMode(BitStream::kModeRead);
        for (float v : values) {
            const float got = s.readUnitFloat(n);
            EXPECT_EQ(got, unitReference(v, n)) << "n=" << n << " v=" << v;
            // quantizeUnitFloat must agree to the last bit, because it tells a sender what the
            // receiver will hold without a stream being written.
            EXPECT_EQ(net::quantizeUnitFloat(v, n), unitReference(v, n)) << "n=" << n << " v=" << v;
        }
    }
}

TEST(BitStreamTest, DirectionsReadBackAsTheFormulaSays)
{
    const Vec3 dirs[] = {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0.6f, 0.8f, 0), Vec3(-0.48f, 0.6f, 0.64f),
                         Vec3(0, -1, 0)};
    for (int n : {8, 10, 16, 32}) {
        BitStream s(64u);
        for (const Vec3& d : dirs)
            ASSERT_TRUE(s.writeDirection(d, n));
        s.setMode(BitStream::kModeRead);
        for (const Vec3& d : dirs) {
            SCOPED_TRACE(n);
            const Vec3 want = directionReference(d, n);
            const Vec3 got = s.readDirection(n);
            expectVec(got, want);
            expectVec(net::quantizeDirection(d, n), want);
            // The checks above only show agreement with the formula; this one shows that the
            // formula gives back the direction. The tolerance is loose to suit 8 bits, where one
            // step of an angle is 2 pi / 255, about 0.025.
            EXPECT_NEAR(got.x, d.x, 0.05f);
            EXPECT_NEAR(got.y, d.y, 0.05f);
            EXPECT_NEAR(got.z, d.z, 0.05f);
        }
        EXPECT_FALSE(s.hasError());
    }
}

// A precision is a length unit: zero, negative, tiny negative, infinite or
// NaN ones are refused by every position encoder and decoder.
TEST(BitStreamTest, PositionDeltasRefuseAPrecisionThatIsNoLength)
{
    using Writer = bool (BitStream::*)(const Vec3&, const Vec3&, float);
    using Reader = Vec3 (BitStream::*)(const Vec3&, float);
    // Each encoder is paired with its own decoder, so the loop puts the three formats through the
    // same checks.
    const std::pair<Writer, Reader> codecs[] = {
        {&BitStream::writePositionDelta, &BitStream::readPositionDelta},
        {&BitStream::writePositionDeltaA, &BitStream::readPositionDeltaA},
        {&BitStream::writePositionDeltaB, &BitStream::readPositionDeltaB},
    };
    const float bad[] = {0.0f, -0.0f, -1.0f, -1e-30f, -1e-45f, INFINITY, -INFINITY, NAN};
    for (const auto& [write, read] : codecs) {
        for (float precision : bad) {
            SCOPED_TRACE(precision);
            BitStream out(64u);
            // A bit written beforehand makes the refusal visible: the length must still be 1
            // afterwards, so not even a class was sent.
            ASSERT_TRUE(out.writeBool(true));
            EXPECT_FALSE((out.*write)(kRef + Vec3(3, -2, 1), kRef, precision));
            EXPECT_EQ(out.getErrorKind(), BitStream::kErrorArgument);
            EXPECT_EQ(out.getLength(), 1u);

            // The low bits of 0x16 are class 6 in three bits or class 2 in two, so the data itself
            // could be decoded. The reader must refuse the precision before it reads anything: it
            // returns the reference and stays at position 0.
            const uint8_t wire[8] = {0x16, 0, 0, 0, 0, 0, 0, 0};
            BitStream in(nullptr, 0);
            in.setReadBuffer(wire, sizeof wire);
            in.setMode(BitStream::kModeRead);
            expectVec((in.*read)(kRef, precision), kRef);
            EXPECT_EQ(in.getErrorKind(), BitStream::kErrorArgument);
            EXPECT_EQ(in.getReadPosition(), 0u);
        }
        // A good precision still works, however small.
        BitStream out(64u);
        // 0.5 at a precision of 0.001 is about 500 steps, and the result may be off by two of
        // them.
        ASSERT_TRUE((out.*write)(kRef + Vec3(0.5f, 0, 0), kRef, 1e-3f));
        out.setMode(BitStream::kModeRead);
        EXPECT_NEAR((out.*read)(kRef, 1e-3f).x, kRef.x + 0.5f, 2e-3f);
    }
}

} // namespace

// A position without a reference goes out as class 0 and three raw floats,
// whatever the precision; with one it is a delta of class A against it.
TEST(BitStreamTest, WritePositionUsesTheContextWhenThereIsOne)
{
    const Vec3 p(1234.5f, -7.25f, 0.125f);
    BitStream out(64u);
    // A precision of 1000 would wipe out this position if it were used for rounding. The exact
    // comparison below shows that it is ignored: two class bits and three 32-bit floats make 98
    // bits.
    ASSERT_TRUE(out.writePosition(p, 1000.0f));
    EXPECT_EQ(out.getLength(), 2u + 96u);
    EXPECT_EQ(out.getData()[0] & 3u, 0u);
    BitStream in(nullptr, 0);
    in.setReadBuffer(out.getData(), 16);
    in.setMode(BitStream::kModeRead);
    expectVec(in.readPosition(1000.0f), p);

    BitStream near(64u);
    // The reader further down is given the same reference. The wire holds only the offset, so
    // without it the position could not be rebuilt.
    near.setContext(kRef);
    const Vec3 q = kRef + Vec3(0.5f, -0.25f, 0.75f);
    ASSERT_TRUE(near.writePosition(q, 0.001f));
    EXPECT_LT(near.getLength(), 2u + 96u);
    // The low two bits are the class; anything but 0 means that a delta was sent.
    EXPECT_NE(near.getData()[0] & 3u, 0u);
    BitStream back(nullptr, 0);
    back.setReadBuffer(near.getData(), 16);
    back.setMode(BitStream::kModeRead);
    back.setContext(kRef);
    const Vec3 got = back.readPosition(0.001f);
    EXPECT_NEAR(got.x, q.x, 0.002f);
    EXPECT_NEAR(got.y, q.y, 0.002f);
    EXPECT_NEAR(got.z, q.z, 0.002f);
    EXPECT_FALSE(back.hasError());
}
