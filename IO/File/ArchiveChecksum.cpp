/*
 * Computes three MD5 digests and formats a digest as hexadecimal text. compute first hashes the
 * full bytes of a fixed list of scripts, then walks the sorted names of the mounted archives
 * twice, once for general and once for level archives. Archives are sampled by hashArchive instead
 * of being read whole. The sample slot has to be set before compute runs, since it decides which
 * blocks enter the digests.
 */
#include "IO/File/ArchiveChecksum.h"

#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/PathResolver.h"
#include "IO/File/Stream.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace io {

namespace {

const char* const kScripts[] = {"ClientArchives.con", "ServerArchives.con", "Init.con", "GameLogicInit.con"};
const std::string kLevelFolder = "/levels/";

class Md5 {
public:
    Md5() : m_context(EVP_MD_CTX_new())
    {
        // Without a context, add does nothing and finish returns an all-zero digest.
        if (m_context)
            EVP_DigestInit_ex(m_context, EVP_md5(), nullptr);
    }
    ~Md5() { EVP_MD_CTX_free(m_context); }
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void add(const void* data, std::size_t n)
    {
        if (m_context && n)
            EVP_DigestUpdate(m_context, data, n);
    }
    Digest finish()
    {
        Digest digest{};
        unsigned int length = 0;
        if (m_context)
            EVP_DigestFinal_ex(m_context, digest.data(), &length);
        return digest;
    }

private:
    EVP_MD_CTX* m_context;
};

// The walk covers 500 blocks of 16384 bytes, or 8192000 bytes. An archive of 20000000 bytes has
// its first 10 blocks hashed, then a seek to 11808000, and one block in ten hashed from there to
// the end.
void hashArchive(Md5& md5, IStream* stream, int sampleSlot)
{
    const std::uint32_t size = stream->getSize();
    const std::uint32_t walkBytes = ArchiveChecksum::kBlockSize * ArchiveChecksum::kWalkBlocks;
    std::vector<unsigned char> block(ArchiveChecksum::kBlockSize);
    auto hashBlock = [&] {
        std::fill(block.begin(), block.end(), 0);
        md5.add(block.data(), stream->read(block.data(), ArchiveChecksum::kBlockSize));
    };
    std::uint32_t blocks;
    if (size > walkBytes) {
        for (std::uint32_t i = 0; i < ArchiveChecksum::kHeadBlocks; ++i)
            hashBlock();
        stream->seek(SeekSet, static_cast<std::int32_t>(size - walkBytes));
        blocks = ArchiveChecksum::kWalkBlocks;
    } else {
        // The added one covers a partial last block: 40000 bytes give 2 + 1 = 3 blocks. A size of
        // exactly walkBytes would give 501, so it is set to 500.
        blocks = size == walkBytes ? ArchiveChecksum::kWalkBlocks : size / ArchiveChecksum::kBlockSize + 1;
    }
    for (std::uint32_t j = 0; j < blocks; ++j) {
        // Slot 3 hashes blocks 3, 13, 23 and so on, counted from where the walk begins. The other
        // blocks are seeked over, which keeps the position on block boundaries.
        if (static_cast<int>(j % 10) == sampleSlot)
            hashBlock();
        else
            stream->seek(SeekCurrent, static_cast<std::int32_t>(ArchiveChecksum::kBlockSize));
    }
    char text[16];
    // The size enters the digest as decimal text, so a change of length counts even when the
    // sampled blocks are the same.
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(size));
    md5.add(text, static_cast<std::size_t>(length));
}

} // namespace

std::string ArchiveChecksum::formatDigestHex(const Digest& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned char byte : digest) {
        // The high half goes first: byte 0x3f becomes "3f".
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

void ArchiveChecksum::compute(bool scriptsOnly)
{
    {
        Md5 md5;
        std::vector<unsigned char> buffer(kBlockSize);
        for (const char* script : kScripts) {
            FileHandle file;
            // A script that cannot be opened adds nothing, and the array order is the hashing
            // order.
            if (!file.open(script, FileOpenMode::OpenExisting, FileAccess::Read))
                continue;
            while (file.getAvailableBytes() > 0) {
                // A read of zero bytes ends the loop, which would otherwise spin while bytes are
                // still reported as available.
                const std::uint32_t got = file.read(buffer.data(), kBlockSize);
                if (got == 0)
                    break;
                md5.add(buffer.data(), got);
            }
        }
        m_scriptDigest = md5.finish();
    }
    if (scriptsOnly)
        return;

    std::vector<std::string> names;
    if (g_fileManager) {
        std::vector<IArchive*> archives;
        g_fileManager->getArchives(archives);
        for (IArchive* archive : archives)
            names.push_back(foldCase(archive->getName()));
    }
    // Sorting the folded names makes the digests independent of mount order.
    std::sort(names.begin(), names.end());
    for (int pass = 0; pass < 2; ++pass) {
        Md5 md5;
        for (const std::string& name : names) {
            std::string slashed = name;
            // Only the copy gets forward slashes, for the folder test; the file is opened under
            // its unchanged folded name.
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            const bool level = slashed.find(kLevelFolder) != std::string::npos;
            if (level != (pass == 1))
                continue;
            FileHandle file;
            if (!file.open(name, FileOpenMode::OpenExisting, FileAccess::Read, Unbuffered))
                continue;
            hashArchive(md5, file.get(), m_sampleSlot);
        }
        (pass == 0 ? m_archiveDigest : m_levelArchiveDigest) = md5.finish();
    }
}

} // namespace io
