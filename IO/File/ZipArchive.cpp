/*
 * Serves the entries of a zip file as a read-only file system. openArchive creates a ZipArchive,
 * whose buildDirectory walks the central directory once with minizip and keeps the usable entries;
 * later calls find names through lookup in those tables. Contents come out through EntryReader,
 * either whole into a memory stream or, for large entries, piece by piece through ZipReadStream. A
 * reader works on a ZipHandle from the archive's pool, so streams open at the same time have
 * separate file positions and inflate states. A stream holds a reference on its archive, and the
 * archive one on its handler.
 */
#include "IO/File/ZipArchive.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/File/MemStream.h"
#include "IO/File/PathResolver.h"
#include "IO/File/Stream.h"
#include "Platform/File.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unzip.h>
#include <vector>
#include <zlib.h>

namespace io {

namespace {

constexpr std::uint32_t kHandleBufferSize = 65536;
// One byte is kept for the terminator, so names up to 4095 bytes fit; refusalText spells out that
// number and must change with this one.
constexpr std::size_t kNameBufferSize = 4096;

// --- zip file access through the platform layer -----------------------------

// The zip reader reads its headers a few bytes at a time: reads go through a
// buffer of their own.
class ZipFile {
public:
    static constexpr std::size_t kBufferSize = 65536;

    bool open(const char* path)
    {
        return m_file.open(path, true, false, platform::OpenDisposition::OpenExisting);
    }

    // Loops over three cases: bytes already in the buffer, a large remainder read straight into
    // out, and a refill. With 100 bytes buffered, a read of 70000 copies those 100, then asks the
    // file for the other 69900 directly, since that is at least 65536. A file read that yields
    // nothing ends the loop, so the count is short at the end of the file or on an error.
    std::size_t read(void* out, std::size_t n)
    {
        auto* target = static_cast<unsigned char*>(out);
        std::size_t done = 0;
        while (done < n) {
            // The buffer mirrors the file range from m_start to m_start + m_fill; a fill of 0
            // matches no position.
            if (m_position >= m_start && m_position < m_start + m_fill) {
                const std::size_t offset = static_cast<std::size_t>(m_position - m_start);
                const std::size_t part = std::min(n - done, m_fill - offset);
                std::copy_n(m_buffer.get() + offset, part, target + done);
                done += part;
                m_position += part;
                continue;
            }
            if (n - done >= kBufferSize) {
                // Large reads go straight to the caller.
                const std::int64_t got = m_file.readAt(target + done, n - done, m_position);
                if (got <= 0)
                    break;
                done += static_cast<std::size_t>(got);
                m_position += static_cast<std::uint64_t>(got);
                continue;
            }
            const std::int64_t got = m_file.readAt(m_buffer.get(), kBufferSize, m_position);
            m_start = m_position;
            m_fill = got > 0 ? static_cast<std::size_t>(got) : 0;
            if (m_fill == 0)
                break;
        }
        return done;
    }

    std::uint64_t tell() const { return m_position; }
    std::int64_t fileSize() const { return m_file.size(); }

    // Reads at an absolute position; the count read.
    std::size_t readAt(void* out, std::size_t n, std::uint64_t position)
    {
        m_position = position;
        return read(out, n);
    }

    // Only the position moves. The buffer stays usable because it is matched by absolute file
    // position, so hopping about within the buffered block costs no new file read. A target before
    // the start is refused; one past the end is accepted.
    bool seek(std::int64_t offset, int origin)
    {
        std::int64_t base = 0;
        if (origin == 1) {
            base = static_cast<std::int64_t>(m_position);
        } else if (origin == 2) {
            base = m_file.size();
            if (base < 0)
                return false;
        }
        const std::int64_t target = base + offset;
        if (target < 0)
            return false;
        m_position = static_cast<std::uint64_t>(target);
        return true;
    }

private:
    platform::File m_file;
    std::unique_ptr<unsigned char[]> m_buffer{new unsigned char[kBufferSize]};
    std::uint64_t m_start = 0;
    std::size_t m_fill = 0;
    std::uint64_t m_position = 0;
};

// minizip's open callback. The mask leaves the read and write bits; anything but plain reading
// gets null, which makes minizip fail the open. The ZipFile made here is deleted by
// archiveStreamClose.
voidpf ZCALLBACK archiveStreamOpen(voidpf, const void* filename, int mode)
{
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    auto* file = new ZipFile();
    if (!file->open(static_cast<const char*>(filename))) {
        delete file;
        return nullptr;
    }
    return file;
}

uLong ZCALLBACK archiveStreamRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(static_cast<ZipFile*>(stream)->read(buffer, size));
}

uLong ZCALLBACK archiveStreamWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK archiveStreamTell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<ZipFile*>(stream)->tell());
}

// The origins are mapped to the 0, 1 and 2 that ZipFile::seek tests. offset arrives unsigned; the
// cast back to signed lets a wrapped negative offset count backwards from the current position or
// the end.
long ZCALLBACK archiveStreamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    int from;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        from = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        from = 1;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        from = 2;
        break;
    default:
        return -1;
    }
    return static_cast<ZipFile*>(stream)->seek(static_cast<std::int64_t>(offset), from) ? 0 : -1;
}

int ZCALLBACK archiveStreamClose(voidpf, voidpf stream)
{
    delete static_cast<ZipFile*>(stream);
    return 0;
}

// No error state is kept; a failed read shows in the short count of archiveStreamRead.
int ZCALLBACK archiveStreamError(voidpf, voidpf)
{
    return 0;
}

zlib_filefunc64_def* zipFileFunctions()
{
    // Filled by position, so the order must stay that of zlib_filefunc64_def: open, read, write,
    // tell, seek, close, error, then the opaque pointer, which these callbacks ignore.
    static zlib_filefunc64_def functions = {archiveStreamOpen, archiveStreamRead, archiveStreamWrite, archiveStreamTell, archiveStreamSeek, archiveStreamClose, archiveStreamError, nullptr};
    return &functions;
}

// Why an entry is left out of the directory. Each reason is logged once per
// archive with one example name.
enum class Refusal {
    Outside,    // a name reaching outside the archive's folder
    LongName,   // a name longer than the name buffer
    Large,      // larger than 4 GiB: sizes and positions are 32-bit
    Encrypted,  // the server holds no keys
    Method,     // neither stored nor deflated
    Damaged,    // a directory record that contradicts itself
    // Sizes the array of examples in buildDirectory and stands there for "not refused".
    Count
};

const char* refusalText(Refusal reason)
{
    switch (reason) {
    case Refusal::Outside:
        return "names outside the archive";
    case Refusal::LongName:
        return "names longer than 4095 bytes";
    case Refusal::Large:
        return "sizes over 4 GiB";
    case Refusal::Encrypted:
        return "encryption";
    case Refusal::Method:
        return "a compression method other than stored or deflated";
    case Refusal::Damaged:
        return "damaged directory records";
    case Refusal::Count:
        break;
    }
    return "";
}

// Names in log lines are cut to this many bytes.
constexpr std::size_t kLoggedNameLength = 200;

std::string loggedName(const std::string& name)
{
    if (name.size() <= kLoggedNameLength)
        return name;
    return name.substr(0, kLoggedNameLength) + "...";
}

std::uint16_t le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The bytes are widened to unsigned first, as p[3] << 24 on a promoted int could run into the sign
// bit. The bytes 50 4b 03 04 give 0x04034b50, the local header signature.
std::uint32_t le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t le64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

// In a 32-bit field this value says that the real one is in the zip64 extra field, where
// applyZip64Extra looks it up.
constexpr std::uint32_t kZip64Marker = 0xffffffffu;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;

// The sizes and position of a directory record whose 32-bit fields may be
// kept in its zip64 extra field (id 1). Each field that holds 0xffffffff is
// replaced, in the order uncompressed size, compressed size, local header
// position, by the next 64-bit value of that field. False when the extra
// data lacks a value it should hold.
bool applyZip64Extra(const unsigned char* extra, std::size_t extraSize, std::uint64_t& uncompressed,
                     std::uint64_t& compressed, std::uint64_t& offset)
{
    // Pointers in the order the values are stored. With uncompressed and offset at the marker and
    // compressed at 100, the first 8 bytes go to uncompressed and the next 8 to offset; compressed
    // keeps 100 and uses up nothing.
    std::uint64_t* fields[] = {&uncompressed, &compressed, &offset};
    bool needed = false;
    for (std::uint64_t* field : fields)
        needed = needed || *field == kZip64Marker;
    if (!needed)
        return true;
    std::size_t at = 0;
    // The extra data is a chain of blocks: 2 bytes of id, 2 bytes of size, then the body. Blocks
    // with another id are stepped over; a block that claims more than is there fails the record.
    while (at + 4 <= extraSize) {
        const std::uint16_t id = le16(extra + at);
        const std::uint16_t size = le16(extra + at + 2);
        const std::size_t body = at + 4;
        if (body + size > extraSize)
            return false;
        if (id == 1) {
            std::size_t used = 0;
            for (std::uint64_t* field : fields) {
                if (*field != kZip64Marker)
                    continue;
                // Bounded by this block's own size, so a missing value is not taken from the block
                // behind it.
                if (used + 8 > size)
                    return false;
                *field = le64(extra + body + used);
                used += 8;
            }
            return true;
        }
        at = body + size;
    }
    return false;
}

// Where the archive's own positions start in the file: the bytes in front
// of it (a self-extracting stub) are counted the way the zip reader counts
// them, from the end records.
bool findArchiveStart(ZipFile& file, std::uint64_t& start)
{
    const std::int64_t size = file.fileSize();
    if (size < 22)
        return false;
    // The end record may be followed by a comment of up to 65535 bytes, and the 20 bytes in front
    // of it may hold the zip64 locator, so at most 65577 bytes are searched.
    const std::size_t tail = static_cast<std::size_t>(std::min<std::int64_t>(size, 0xffff + 22 + 20));
    std::vector<unsigned char> data(tail);
    const std::uint64_t tailStart = static_cast<std::uint64_t>(size) - tail;
    if (file.readAt(data.data(), tail, tailStart) != tail)
        return false;
    // Searched from the back, so the last signature wins. end starts one past the last place where
    // 22 bytes still fit, which keeps the field reads below inside data. When nothing is found,
    // the final decrement wraps end to the largest value, which is tested after the loop.
    std::size_t end = tail - 22 + 1;
    while (end-- > 0) {
        if (le32(&data[end]) == 0x06054b50)
            break;
    }
    if (end == static_cast<std::size_t>(-1))
        return false;
    std::uint64_t directoryEnd = tailStart + end;
    std::uint64_t directorySize = le32(&data[end + 12]);
    std::uint64_t directoryOffset = le32(&data[end + 16]);
    // A zip64 locator stands directly before the end record and gives the position of the 64-bit
    // record, whose values then replace the 32-bit ones.
    if (end >= 20 && le32(&data[end - 20]) == 0x07064b50) {
        const std::uint64_t recordPosition = le64(&data[end - 20 + 8]);
        unsigned char record[56];
        if (file.readAt(record, sizeof record, recordPosition) != sizeof record || le32(record) != 0x06064b50)
            return false;
        directoryEnd = recordPosition;
        directorySize = le64(record + 40);
        directoryOffset = le64(record + 48);
    }
    // The offset is compared first, so the subtraction in the second test cannot go below zero.
    if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset)
        return false;
    // The directory ends where the end record begins, so what remains is the length of the bytes
    // in front. With the end record at 1500, a directory of 300 bytes and an offset of 1000, start
    // is 200.
    start = directoryEnd - directoryOffset - directorySize;
    return true;
}

// --- the archive -------------------------------------------------------------

struct ZipEntry {
    std::string name;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    // Of the local header, counted from the archive's start.
    std::uint64_t localOffset = 0;
    std::uint32_t crc = 0;
    std::uint16_t method = 0;
    // Loses nothing for a listed entry, because readRecord refuses sizes above UINT32_MAX.
    std::uint32_t size() const { return static_cast<std::uint32_t>(uncompressedSize); }
};

// Inflates one entry: its local header is found from the directory record,
// stored data is copied, deflated data goes through zlib, and the checksum
// is checked when the last byte is out.
class EntryReader {
public:
    EntryReader() = default;
    // zlib's inflate state points back at the z_stream it was set up with, so a reader must not be
    // copied.
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;
    ~EntryReader() { end(); }

    // Prepares the reader for one entry and ends the one before. file and entry are kept as
    // pointers and must stay alive while reading. After false the reader counts as failed and read
    // answers -1.
    bool start(ZipFile& file, const ZipEntry& entry, std::uint64_t archiveStart)
    {
        end();
        m_file = &file;
        m_entry = &entry;
        m_failed = false;
        m_produced = 0;
        m_crc = crc32(0, nullptr, 0);
        unsigned char header[kLocalHeaderSize];
        const std::uint64_t local = archiveStart + entry.localOffset;
        // The first test catches a 64-bit sum that wrapped: the result would be smaller than one
        // of its parts.
        if (local < entry.localOffset || file.readAt(header, sizeof header, local) != sizeof header ||
            le32(header) != kLocalSignature) {
            m_failed = true;
            return false;
        }
        // The data starts behind the local header's own name and extra field. Their lengths come
        // from this header because its extra field may differ in length from the one in the
        // directory record.
        m_next = local + kLocalHeaderSize + le16(header + 26) + le16(header + 28);
        m_compressedLeft = entry.compressedSize;
        if (entry.method == Z_DEFLATED) {
            m_stream = z_stream{};
            // Negative window bits select raw deflate data: zip entries carry no zlib header or
            // trailer.
            if (inflateInit2(&m_stream, -MAX_WBITS) != Z_OK) {
                m_failed = true;
                return false;
            }
            m_inflating = true;
        }
        return true;
    }

    // Bytes delivered (0 once the whole entry is out), or -1 when the data is
    // damaged, ends before the entry's size or fails its checksum. After -1
    // every call answers -1.
    std::int64_t read(unsigned char* out, std::uint32_t n)
    {
        if (m_failed || !m_entry)
            return -1;
        const std::uint64_t left = m_entry->uncompressedSize - m_produced;
        // Capped at what is left of the declared size, so data that inflates to more writes
        // nothing beyond it.
        const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, left));
        if (want == 0)
            return 0;
        std::uint32_t done = 0;
        if (m_inflating) {
            m_stream.next_out = out;
            m_stream.avail_out = want;
            while (m_stream.avail_out > 0) {
                if (m_stream.avail_in == 0) {
                    // Input is taken in pieces of up to 16384 bytes and not past the entry's
                    // compressed size, so bytes of the next record do not reach zlib.
                    const auto chunk =
                        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof m_input, m_compressedLeft));
                    const std::size_t got = chunk ? m_file->readAt(m_input, chunk, m_next) : 0;
                    if (got == 0)
                        return fail();
                    m_next += got;
                    m_compressedLeft -= got;
                    m_stream.next_in = m_input;
                    m_stream.avail_in = static_cast<uInt>(got);
                }
                const int result = inflate(&m_stream, Z_NO_FLUSH);
                if (result == Z_STREAM_END && m_stream.avail_out > 0)
                    return fail(); // the data ends before the entry's size
                if (result != Z_OK && result != Z_STREAM_END)
                    return fail();
            }
            done = want;
        } else {
            // Stored data goes straight to out. When the compressed size is smaller than the
            // entry's size, the read comes up short and fails.
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(want, m_compressedLeft));
            done = static_cast<std::uint32_t>(chunk ? m_file->readAt(out, chunk, m_next) : 0);
            m_next += done;
            m_compressedLeft -= done;
            if (done < want)
                return fail();
        }
        m_crc = crc32(m_crc, out, done);
        m_produced += done;
        // The checksum covers the inflated bytes, so it can be compared only once the last one is
        // out. A caller that reads in pieces has the earlier ones by then and learns of a mismatch
        // at the last piece.
        if (m_produced == m_entry->uncompressedSize && m_crc != m_entry->crc)
            return fail();
        return done;
    }

    // May be called repeatedly: m_inflating is cleared, so inflateEnd runs once per successful
    // inflateInit2. Afterwards read answers -1 until the next start.
    void end()
    {
        if (m_inflating)
            inflateEnd(&m_stream);
        m_inflating = false;
        m_entry = nullptr;
        m_file = nullptr;
    }

private:
    std::int64_t fail()
    {
        m_failed = true;
        return -1;
    }

    ZipFile* m_file = nullptr;
    const ZipEntry* m_entry = nullptr;
    z_stream m_stream{};
    bool m_inflating = false;
    bool m_failed = false;
    std::uint64_t m_next = 0;
    std::uint64_t m_compressedLeft = 0;
    std::uint64_t m_produced = 0;
    uLong m_crc = 0;
    unsigned char m_input[16384];
};

// What one reader needs for itself: an open file with its own position, the inflate state, and the
// buffer that ZipReadStream fills. Handles go back to a pool after use, so the next entry can be
// read without opening the file again.
struct ZipHandle {
    ZipFile file;
    EntryReader reader;
    std::unique_ptr<unsigned char[]> buffer;
};

// One mounted archive. buildDirectory has to succeed before names are looked up; after it the
// entry tables stay unchanged, so a pointer or reference to a ZipEntry holds as long as the
// archive lives. Calls that would change a file answer false.
class ZipArchive final : public core::RefCounted<IArchive> {
public:
    ZipArchive(IArchiveHandler* handler, const std::string& name, const std::string& diskPath)
        : m_handler(handler), m_name(name), m_diskPath(diskPath)
    {
        m_handler->addRef();
    }

    void* queryInterface(int id) override
    {
        if (id == core::kIdRefCounted || id == kIdFileSystem || id == kIdArchive)
            return static_cast<IArchive*>(this);
        return nullptr;
    }

    // IArchive
    IArchiveHandler* getHandler() override { return m_handler; }
    const std::string& getName() override { return m_name; }
    // lookup compares this prefix with '/' as separator and cuts it off, so it has to use '/' and
    // end with one: mounted at "data", the path "data/x" would leave "/x", which
    // normalizeRelativeName refuses.
    void setMountPoint(const std::string& mountPoint) override { m_mountPoint = mountPoint; }
    void setMountFlag(bool flag) override { m_mountFlag = flag; }
    bool getMountFlag() override { return m_mountFlag; }

    // IFileSystem
    void initialize() override {}
    bool wasLastOpenFromArchive() override { return false; }
    IStream* open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags) override;
    bool exists(const std::string& path) override { return lookup(path) != nullptr; }
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead) override;
    bool writeFile(const std::string&, const void*, std::uint32_t, bool) override { return false; }
    std::uint32_t findFiles(const std::string& folder, bool recursive, std::vector<FileInfo>& out) override;
    bool getFileInfo(const std::string& path, FileInfo& out) override;
    bool compareFileTime(const std::string&, const std::string&) override { return false; }
    bool getFullFileName(std::string&) override { return false; }
    void update() override {}
    std::string getHomeDirectory() override { return {}; }
    std::string getRootDirectory() override { return {}; }

    // Reads the central directory; false when it cannot be read completely.
    bool buildDirectory();
    ZipHandle* takeHandle();
    void giveBack(ZipHandle* handle);
    // Inflates a whole entry into buffer; false on any error, a short entry
    // or a checksum mismatch.
    bool inflateWhole(const ZipEntry& entry, unsigned char* buffer);
    // Starts reading the entry on the handle.
    bool startEntry(ZipHandle* handle, const ZipEntry& entry)
    {
        return handle->reader.start(handle->file, entry, m_archiveStart);
    }

private:
    ~ZipArchive() override { m_handler->release(); }

    // Reads the directory record of the entry minizip stands on and fills
    // entry from it; the refusal reason when the entry is left out.
    bool readRecord(ZipFile& raw, unzFile file, const unz_file_info64& info, const unsigned char* extra,
                    ZipEntry& entry, Refusal& reason);

    const ZipEntry* lookup(const std::string& path);

    IArchiveHandler* m_handler;
    std::string m_name;
    std::string m_diskPath;
    std::string m_mountPoint;
    // A std::map because its nodes do not move: m_folded and the open streams point at the
    // entries.
    std::map<std::string, ZipEntry> m_entries;
    // (folded name, entry) sorted: the directory order and the case-blind
    // index.
    std::vector<std::pair<std::string, const ZipEntry*>> m_folded;
    std::vector<ZipHandle*> m_free; // the back is the front of the pool
    // Owns the handles, including those lent out; m_free lists just the idle ones.
    std::vector<std::unique_ptr<ZipHandle>> m_handles;
    std::set<std::string> m_reported;
    // Bytes in front of the archive in its file.
    std::uint64_t m_archiveStart = 0;
    bool m_mountFlag = true;
};

// --- the entry stream ----------------------------------------------------------

class ZipReadStream final : public core::RefCounted<IStream> {
public:
    // The reference on the archive keeps both the entry and the handle alive. A failed open still
    // leaves an object that must be released, so callers ask isOpen.
    ZipReadStream(ZipArchive* archive, const ZipEntry& entry) : m_archive(archive), m_entry(entry)
    {
        m_archive->addRef();
        m_handle = m_archive->takeHandle();
        m_ok = m_handle && openEntry();
    }

    bool isOpen() const { return m_ok; }

    void* queryInterface(int id) override
    {
        if (id == core::kIdRefCounted || id == kIdStreamBase || id == kIdStream)
            return static_cast<IStream*>(this);
        return nullptr;
    }

    std::uint32_t read(void* buffer, std::uint32_t n) override;
    std::uint32_t write(const void*, std::uint32_t) override { return 0; }
    bool skip(std::uint32_t n) override;
    // 0 once the entry's data proved damaged.
    std::uint32_t getAvailableBytes() override { return m_ok ? m_entry.size() - m_position : 0; }
    IStreamBase* clone() override
    {
        // The copy takes a handle of its own and starts at byte 0, whatever position this stream
        // has.
        auto* copy = new ZipReadStream(m_archive, m_entry);
        if (!copy->isOpen()) {
            copy->release();
            return nullptr;
        }
        return copy;
    }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool flush() override { return true; }
    bool seek(int origin, std::int32_t offset) override;
    std::uint32_t getPosition() override { return m_position; }
    std::uint32_t getSize() override { return m_entry.size(); }

private:
    ~ZipReadStream() override
    {
        // The handle goes back before the release, which may delete the archive together with its
        // handles.
        if (m_handle)
            m_archive->giveBack(m_handle);
        m_archive->release();
    }

    bool openEntry()
    {
        // Starts again at the entry's first byte. While reading, m_inflated - m_position equals
        // m_fill - m_cursor: the bytes that left the reader but not yet the buffer.
        m_position = m_fill = m_cursor = 0;
        m_inflated = 0;
        return m_archive->startEntry(m_handle, m_entry);
    }
    // Inflates up to n bytes; -1 on damaged data or a checksum mismatch at
    // the end of the entry.
    std::int64_t inflate(unsigned char* out, std::uint32_t n);

    ZipArchive* m_archive;
    const ZipEntry& m_entry;
    ZipHandle* m_handle = nullptr;
    bool m_ok = false;
    std::uint32_t m_position = 0;
    std::uint32_t m_fill = 0;
    std::uint32_t m_cursor = 0;
    std::uint32_t m_inflated = 0;
};

std::int64_t ZipReadStream::inflate(unsigned char* out, std::uint32_t n)
{
    const std::int64_t done = m_handle->reader.read(out, n);
    if (done > 0)
        m_inflated += static_cast<std::uint32_t>(done);
    return done;
}

// Serves buffered bytes first, then either refills the buffer or, for a remainder of 64 KiB or
// more, inflates straight into the caller's memory. With 30 bytes buffered, a read of 100 copies
// 30, refills with up to 65536, copies 70 and leaves m_cursor at 70. The count is short at the end
// of the entry or when the data proves damaged.
std::uint32_t ZipReadStream::read(void* buffer, std::uint32_t n)
{
    if (!m_ok || n == 0 || m_position >= m_entry.size())
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t copied = 0;
    if (m_cursor < m_fill) {
        const std::uint32_t buffered = m_fill - m_cursor;
        if (buffered >= n) {
            std::copy_n(m_handle->buffer.get() + m_cursor, n, out);
            m_cursor += n;
            m_position += n;
            return n;
        }
        std::copy_n(m_handle->buffer.get() + m_cursor, buffered, out);
        m_cursor = m_fill;
        copied = buffered;
    }
    const std::uint32_t rest = n - copied;
    std::uint32_t part = 0;
    if (rest < kHandleBufferSize) {
        const std::uint32_t want = std::min(m_entry.size() - m_inflated, kHandleBufferSize);
        const std::int64_t got = want ? inflate(m_handle->buffer.get(), want) : 0;
        if (got < 0) {
            // Bytes copied from the buffer before the failure are still delivered; the cleared
            // m_ok makes later reads return 0.
            m_ok = false;
            m_fill = m_cursor = 0;
            m_position += copied;
            return copied;
        }
        m_fill = static_cast<std::uint32_t>(got);
        part = std::min(m_fill, rest);
        std::copy_n(m_handle->buffer.get(), part, out + copied);
        m_cursor = part;
    } else {
        m_fill = m_cursor = 0;
        const std::int64_t got = inflate(out + copied, std::min(rest, m_entry.size() - m_inflated));
        if (got < 0) {
            m_ok = false;
            m_position += copied;
            return copied;
        }
        part = static_cast<std::uint32_t>(got);
    }
    m_position += copied + part;
    return copied + part;
}

// Deflated data offers no jumps, so the bytes are read and thrown away, and the cost grows with n.
// True only when all n bytes could be passed.
bool ZipReadStream::skip(std::uint32_t n)
{
    if (n == 0)
        return true;
    std::unique_ptr<unsigned char[]> scratch(new unsigned char[std::min(n, kHandleBufferSize)]);
    std::uint32_t done = 0;
    while (done < n) {
        const std::uint32_t got = read(scratch.get(), std::min(n - done, kHandleBufferSize));
        if (got == 0)
            break;
        done += got;
    }
    return done == n;
}

// Forward seeks skip; a backward one restarts the entry: going from 5000 to 1000 inflates the
// first 1000 bytes again. Negative offsets from the current position, and offsets from the end
// other than 0, are refused.
bool ZipReadStream::seek(int origin, std::int32_t offset)
{
    if (!m_handle)
        return false;
    if (origin == SeekSet) {
        if (offset < 0)
            return false;
        const auto target = static_cast<std::uint32_t>(offset);
        if (target == m_position)
            return true;
        if (target > m_position)
            return skip(target - m_position);
        m_ok = openEntry();
        return m_ok && skip(target);
    }
    if (origin == SeekCurrent && offset >= 0)
        return skip(static_cast<std::uint32_t>(offset));
    if (origin == SeekEnd && offset == 0) {
        // Nothing is inflated, so going to the end is cheap. Reads there return 0, and a seek back
        // has a target below m_position, so it restarts the entry and brings the counters together
        // again.
        m_position = m_entry.size();
        return true;
    }
    return false;
}

// --- ZipArchive ------------------------------------------------------------

ZipHandle* ZipArchive::takeHandle()
{
    // A handle is opened when none is idle, so the pool grows to the largest number in use at
    // once. Null when the file cannot be opened.
    if (m_free.empty()) {
        auto handle = std::make_unique<ZipHandle>();
        if (!handle->file.open(m_diskPath.c_str()))
            return nullptr;
        handle->buffer.reset(new unsigned char[kHandleBufferSize]);
        m_free.push_back(handle.get());
        m_handles.push_back(std::move(handle));
    }
    ZipHandle* handle = m_free.back();
    m_free.pop_back();
    return handle;
}

void ZipArchive::giveBack(ZipHandle* handle)
{
    // Ends the inflate state and drops the pointer to the entry; the file stays open for the next
    // user.
    handle->reader.end();
    m_free.push_back(handle);
}

bool ZipArchive::readRecord(ZipFile& raw, unzFile file, const unz_file_info64& info, const unsigned char* extra,
                            ZipEntry& entry, Refusal& reason)
{
    // The record's own fields: Debian's zip reader leaves the sizes kept in
    // a zip64 extra field at 0xffffffff, and does not hand out the local
    // header's position at all.
    unsigned char record[kCentralRecordSize];
    // unzGetOffset64 counts from the archive's start, so the bytes in front are added.
    const std::uint64_t position = m_archiveStart + unzGetOffset64(file);
    // Comparing the name and extra lengths with minizip's shows that both look at the same record.
    if (raw.readAt(record, sizeof record, position) != sizeof record || le32(record) != kCentralSignature ||
        le16(record + 28) != info.size_filename || le16(record + 30) != info.size_file_extra) {
        reason = Refusal::Damaged;
        return false;
    }
    // The sizes and the position may still be zip64 markers here, so the size limit is tested
    // after applyZip64Extra.
    entry.crc = le32(record + 16);
    entry.method = le16(record + 10);
    entry.compressedSize = le32(record + 20);
    entry.uncompressedSize = le32(record + 24);
    entry.localOffset = le32(record + 42);
    if (!applyZip64Extra(extra, info.size_file_extra, entry.uncompressedSize, entry.compressedSize,
                         entry.localOffset)) {
        reason = Refusal::Damaged;
        return false;
    }
    if (le16(record + 8) & 1) {
        reason = Refusal::Encrypted;
        return false;
    }
    if (entry.method != 0 && entry.method != Z_DEFLATED) {
        reason = Refusal::Method;
        return false;
    }
    if (entry.uncompressedSize > UINT32_MAX) {
        reason = Refusal::Large;
        return false;
    }
    return true;
}

// minizip steps through the directory on a file of its own, while handle serves the raw reads of
// readRecord. A step that fails rejects the whole archive; a refused entry is just left out. An
// archive without entries succeeds.
bool ZipArchive::buildDirectory()
{
    ZipHandle* handle = takeHandle();
    if (!handle)
        return false;
    bool ok = findArchiveStart(handle->file, m_archiveStart);
    unzFile file = ok ? unzOpen2_64(m_diskPath.c_str(), zipFileFunctions()) : nullptr;
    ok = file != nullptr;
    unz_global_info64 global{};
    if (ok && unzGetGlobalInfo64(file, &global) != UNZ_OK) {
        ok = false;
    } else if (ok && global.number_entry > 0 && unzGoToFirstFile(file) != UNZ_OK) {
        ok = false;
    }
    std::string refused[static_cast<int>(Refusal::Count)];
    // An extra field's length is a 16-bit number, so this holds the longest one.
    std::vector<unsigned char> extra(0x10000);
    for (ZPOS64_T i = 0; ok && i < global.number_entry; ++i) {
        char name[kNameBufferSize];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(file, &info, name, sizeof name, extra.data(), extra.size(), nullptr, 0) !=
            UNZ_OK) {
            ok = false;
            break;
        }
        // A longer name is cut to 4095 bytes, kept as the example for the log and refused below.
        const bool fits = info.size_filename < sizeof name;
        const std::string rawName(name, fits ? info.size_filename : sizeof name - 1);
        ZipEntry entry;
        Refusal reason = Refusal::Count;
        // Folder records are not listed; folders show only through the names of the files in them.
        const bool folder = !rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\');
        if (!fits)
            reason = Refusal::LongName;
        else if (!normalizeRelativeName(rawName, entry.name))
            reason = Refusal::Outside;
        // The record is read only for names that passed the tests above. Of two records with the
        // same name the first stays, and the second is dropped without a log line.
        if (reason == Refusal::Count && !folder && !entry.name.empty() &&
            readRecord(handle->file, file, info, extra.data(), entry, reason) && !m_entries.count(entry.name))
            m_entries.emplace(entry.name, entry);
        if (reason != Refusal::Count && refused[static_cast<int>(reason)].empty())
            refused[static_cast<int>(reason)] = rawName.empty() ? std::string("?") : rawName;
        if (i + 1 < global.number_entry && unzGoToNextFile(file) != UNZ_OK)
            ok = false;
    }
    if (file)
        unzClose(file);
    giveBack(handle);
    if (!ok)
        return false;
    for (int reason = 0; reason < static_cast<int>(Refusal::Count); ++reason) {
        if (!refused[reason].empty())
            QV_LOG << "Archive " << m_name << ": entries with " << refusalText(static_cast<Refusal>(reason))
                   << " (such as " << loggedName(refused[reason]) << ") are ignored";
    }
    m_folded.reserve(m_entries.size());
    for (const auto& item : m_entries)
        m_folded.emplace_back(foldCase(item.first), &item.second);
    // Equal folded names are ordered by their real bytes, so lookup picks the first in byte order,
    // the rule PathResolver follows for names on disk.
    std::sort(m_folded.begin(), m_folded.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->name < b.second->name;
    });
    return true;
}

// The exact spelling wins over a case-blind match: with "A.txt" and "a.txt" in the archive, both
// are found by their own names, while "a.TXT" gets "A.txt", the first in byte order, and the clash
// is logged once.
const ZipEntry* ZipArchive::lookup(const std::string& path)
{
    if (!startsWithFolded(withSlashes(path), m_mountPoint))
        return nullptr;
    std::string name;
    if (!normalizeRelativeName(path.substr(m_mountPoint.size()), name))
        return nullptr;
    auto exact = m_entries.find(name);
    if (exact != m_entries.end())
        return &exact->second;
    const std::string folded = foldCase(name);
    auto first = std::lower_bound(m_folded.begin(), m_folded.end(), folded,
                                  [](const auto& item, const std::string& key) { return item.first < key; });
    if (first == m_folded.end() || first->first != folded)
        return nullptr;
    auto next = std::next(first);
    if (next != m_folded.end() && next->first == folded && m_reported.insert(folded).second)
        QV_LOG << "Archive " << m_name << ": " << loggedName(name)
               << " matches several entries that differ only in case; using " << loggedName(first->second->name);
    return first->second;
}

// The loop is not entered for an empty entry, so there only the local header is checked.
bool ZipArchive::inflateWhole(const ZipEntry& entry, unsigned char* buffer)
{
    ZipHandle* handle = takeHandle();
    if (!handle)
        return false;
    bool ok = startEntry(handle, entry);
    std::uint32_t done = 0;
    while (ok && done < entry.size()) {
        const std::int64_t got = handle->reader.read(buffer + done, entry.size() - done);
        if (got <= 0)
            ok = false;
        else
            done += static_cast<std::uint32_t>(got);
    }
    // Reached on failure too, or the handle would stay out of the pool.
    giveBack(handle);
    return ok;
}

// Entries up to kMaxMemoryEntry are inflated whole, so damage found on the way fails the open
// itself and the stream can seek in memory. Larger ones are inflated as they are read, and damage
// shows there as a short read. The flags are ignored.
IStream* ZipArchive::open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t)
{
    if (mode == FileOpenMode::CreateAlways || mode == FileOpenMode::CreateNew || access == FileAccess::Write ||
        access == FileAccess::ReadWrite)
        return nullptr;
    const ZipEntry* entry = lookup(path);
    if (!entry)
        return nullptr;
    if (entry->size() > ZipArchiveHandler::kMaxMemoryEntry) {
        auto* stream = new ZipReadStream(this, *entry);
        if (!stream->isOpen()) {
            stream->release();
            return nullptr;
        }
        return stream;
    }
    IMemStream* memory = newMemStream();
    memory->setSize(entry->size());
    // setSize returns nothing; a block that did not reach the size shows in getSize.
    if (memory->getSize() != entry->size() || !inflateWhole(*entry, memory->getData())) {
        memory->release();
        return nullptr;
    }
    return memory;
}

// An entry larger than capacity is refused, not cut. On false bytesRead is 0, though buffer may
// already hold some inflated bytes.
bool ZipArchive::readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    const ZipEntry* entry = lookup(path);
    if (!entry || entry->size() > capacity)
        return false;
    if (!inflateWhole(*entry, static_cast<unsigned char*>(buffer)))
        return false;
    bytesRead = entry->size();
    return true;
}

// Scans the entire table, so results come in the order of the folded names. Recursive results are
// named relative to folder, the others by file name alone: with d as "data/", the entry
// "data/a/b.txt" is listed as "a/b.txt".
std::uint32_t ZipArchive::findFiles(const std::string& folder, bool recursive, std::vector<FileInfo>& out)
{
    out.clear();
    std::string d = foldCase(folder);
    std::replace(d.begin(), d.end(), '\\', '/');
    core::appendSeparator(d, '/');
    for (const auto& item : m_folded) {
        const ZipEntry& entry = *item.second;
        const std::string full = m_mountPoint + entry.name;
        FileInfo info;
        if (recursive) {
            if (!startsWithFolded(full, d))
                continue;
            info.name = full.substr(d.size());
        } else {
            if (!equalsFolded(core::getDirectory(full, '/'), d))
                continue;
            info.name = core::getFileName(full);
        }
        info.size = entry.size();
        out.push_back(std::move(info));
    }
    return static_cast<std::uint32_t>(out.size());
}

bool ZipArchive::getFileInfo(const std::string& path, FileInfo& out)
{
    const ZipEntry* entry = lookup(path);
    if (!entry)
        return false;
    out = FileInfo();
    // The name comes back as the caller spelled it, not as the archive stores it.
    out.name = path;
    out.size = entry->size();
    return true;
}

} // namespace

// --- the handler -------------------------------------------------------------

void* ZipArchiveHandler::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdArchiveHandler)
        return static_cast<IArchiveHandler*>(this);
    return nullptr;
}

// The zip directory decides whether the file is accepted, not its extension. path stays the
// archive's name in log lines, while diskPath, the full name when fileSystem can give one, is what
// the handles open.
IArchive* ZipArchiveHandler::openArchive(const std::string& path, IFileSystem* fileSystem, bool)
{
    std::string diskPath = path;
    if (fileSystem) {
        std::string full = path;
        if (fileSystem->getFullFileName(full))
            diskPath = full;
    }
    platform::FileStatus status;
    if (!platform::getFileStatus(diskPath, status) || !status.isRegular)
        return nullptr;
    auto* archive = new ZipArchive(this, path, diskPath);
    if (!archive->buildDirectory()) {
        QV_LOG << "Archive " << path << " is damaged or not a zip archive; it is not mounted";
        // Dropping the archive also gives up the reference its constructor took on this handler.
        archive->release();
        return nullptr;
    }
    return archive;
}

std::string ZipArchiveHandler::getExtensions()
{
    return "ZIP PK3";
}

// Archives can be read here but not made.
bool ZipArchiveHandler::createArchive()
{
    return false;
}

void* createZipArchiveHandler(int interfaceId, core::IRefCounted* outer)
{
    return core::createInstance<ZipArchiveHandler>(interfaceId, outer);
}

} // namespace io
