#pragma once
// MD5 digests that identify the content a server runs: one over the mod's
// archive lists and start-up scripts, and sampled digests over the mounted
// archive files (general archives and level archives apart).

#include <array>
#include <cstdint>
#include <string>

namespace io {

using Digest = std::array<unsigned char, 16>;

class ArchiveChecksum {
public:
    // Bytes of one sampled block; archives are walked over at most
    // kWalkBlocks blocks at their end.
    static constexpr std::uint32_t kBlockSize = 16384;
    static constexpr std::uint32_t kWalkBlocks = 500;
    static constexpr std::uint32_t kHeadBlocks = 10;

    ArchiveChecksum() = default;

    // A block is hashed when its number modulo 10 equals the slot.
    void setSampleSlot(int slot) { m_sampleSlot = slot; }
    // Fills the script digest and, unless scriptsOnly, the archive digests.
    // Reads through the FileManager singleton.
    void compute(bool scriptsOnly);

    const Digest& getScriptDigest() const { return m_scriptDigest; }
    const Digest& getArchiveDigest() const { return m_archiveDigest; }
    const Digest& getLevelArchiveDigest() const { return m_levelArchiveDigest; }

    // 32 lower-case hexadecimal digits, byte 0 first.
    static std::string formatDigestHex(const Digest& digest);

private:
    int m_sampleSlot = 0;
    Digest m_scriptDigest{};
    Digest m_archiveDigest{};
    Digest m_levelArchiveDigest{};
};

} // namespace io
