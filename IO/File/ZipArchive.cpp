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

namespace io {

namespace {

constexpr std::uint32_t kHandleBufferSize = 65536;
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

    std::size_t read(void* out, std::size_t n)
    {
        auto* target = static_cast<unsigned char*>(out);
        std::size_t done = 0;
        while (done < n) {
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

voidpf ZCALLBACK zipOpen(voidpf, const void* filename, int mode)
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

uLong ZCALLBACK zipRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    return static_cast<uLong>(static_cast<ZipFile*>(stream)->read(buffer, size));
}

uLong ZCALLBACK zipWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK zipTell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<ZipFile*>(stream)->tell());
}

long ZCALLBACK zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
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

int ZCALLBACK zipClose(voidpf, voidpf stream)
{
    delete static_cast<ZipFile*>(stream);
    return 0;
}

int ZCALLBACK zipError(voidpf, voidpf)
{
    return 0;
}

zlib_filefunc64_def* zipFileFunctions()
{
    static zlib_filefunc64_def functions = {zipOpen, zipRead, zipWrite, zipTell, zipSeek, zipClose, zipError, nullptr};
    return &functions;
}

// An entry name that stays inside the archive's folder: relative, without
// ".." components.
bool isPlainEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        if (slash - start == 2 && name.compare(start, 2, "..") == 0)
            return false;
        start = slash + 1;
    }
    return true;
}

// --- the archive -------------------------------------------------------------

struct ZipEntry {
    std::string name;
    unz_file_info64 info{};
    unz64_file_pos position{};
    std::uint32_t size() const { return static_cast<std::uint32_t>(info.uncompressed_size); }
};

struct ZipHandle {
    unzFile file = nullptr;
    std::unique_ptr<unsigned char[]> buffer;
};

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

private:
    ~ZipArchive() override
    {
        for (auto& handle : m_handles)
            unzClose(handle->file);
        m_handler->release();
    }

    const ZipEntry* lookup(const std::string& path);

    IArchiveHandler* m_handler;
    std::string m_name;
    std::string m_diskPath;
    std::string m_mountPoint;
    std::map<std::string, ZipEntry> m_entries;
    // (folded name, entry) sorted: the directory order and the case-blind
    // index.
    std::vector<std::pair<std::string, const ZipEntry*>> m_folded;
    std::vector<ZipHandle*> m_free; // the back is the front of the pool
    std::vector<std::unique_ptr<ZipHandle>> m_handles;
    std::set<std::string> m_reported;
    bool m_mountFlag = true;
};

// --- the entry stream ----------------------------------------------------------

class ZipReadStream final : public core::RefCounted<IStream> {
public:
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
    std::uint32_t getAvailableBytes() override { return m_entry.size() - m_position; }
    IStreamBase* clone() override
    {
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
        if (m_handle)
            m_archive->giveBack(m_handle);
        m_archive->release();
    }

    bool openEntry()
    {
        m_position = m_fill = m_cursor = 0;
        m_inflated = 0;
        m_finished = false;
        unzCloseCurrentFile(m_handle->file);
        return unzGoToFilePos64(m_handle->file, &m_entry.position) == UNZ_OK &&
               unzOpenCurrentFile(m_handle->file) == UNZ_OK;
    }
    // Inflates up to n bytes; -1 on damaged data or a checksum mismatch at
    // the end of the entry.
    std::int64_t inflate(unsigned char* out, std::uint32_t n);

    ZipArchive* m_archive;
    const ZipEntry& m_entry;
    ZipHandle* m_handle = nullptr;
    bool m_ok = false;
    bool m_finished = false;
    std::uint32_t m_position = 0;
    std::uint32_t m_fill = 0;
    std::uint32_t m_cursor = 0;
    std::uint32_t m_inflated = 0;
};

std::int64_t ZipReadStream::inflate(unsigned char* out, std::uint32_t n)
{
    std::uint32_t done = 0;
    while (done < n) {
        const int got = unzReadCurrentFile(m_handle->file, out + done, n - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    m_inflated += done;
    if (m_inflated >= m_entry.size() && !m_finished) {
        // The whole entry is out: the checksum is checked when it closes.
        m_finished = true;
        if (unzCloseCurrentFile(m_handle->file) != UNZ_OK)
            return -1;
    }
    return done;
}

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
        m_position = m_entry.size();
        return true;
    }
    return false;
}

// --- ZipArchive ------------------------------------------------------------

ZipHandle* ZipArchive::takeHandle()
{
    if (m_free.empty()) {
        unzFile file = unzOpen2_64(m_diskPath.c_str(), zipFileFunctions());
        if (!file)
            return nullptr;
        auto handle = std::make_unique<ZipHandle>();
        handle->file = file;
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
    unzCloseCurrentFile(handle->file);
    m_free.push_back(handle);
}

bool ZipArchive::buildDirectory()
{
    ZipHandle* handle = takeHandle();
    if (!handle)
        return false;
    unzFile file = handle->file;
    bool ok = true;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(file, &global) != UNZ_OK) {
        ok = false;
    } else if (global.number_entry > 0 && unzGoToFirstFile(file) != UNZ_OK) {
        ok = false;
    }
    std::string rejected;
    for (ZPOS64_T i = 0; ok && i < global.number_entry; ++i) {
        char name[kNameBufferSize];
        ZipEntry entry;
        if (unzGetCurrentFileInfo64(file, &entry.info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        const bool fits = entry.info.size_filename < sizeof name;
        entry.name.assign(name, fits ? entry.info.size_filename : sizeof name - 1);
        std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
        const bool folder = !entry.name.empty() && entry.name.back() == '/';
        if (!entry.name.empty() && !folder) {
            if (!fits || !isPlainEntryName(entry.name) || entry.info.uncompressed_size > UINT32_MAX) {
                if (rejected.empty())
                    rejected = entry.name;
            } else if (!m_entries.count(entry.name)) {
                if (unzGetFilePos64(file, &entry.position) != UNZ_OK) {
                    ok = false;
                    break;
                }
                m_entries.emplace(entry.name, entry);
            }
        }
        if (i + 1 < global.number_entry && unzGoToNextFile(file) != UNZ_OK)
            ok = false;
    }
    if (ok && global.number_entry > 0)
        unzGoToFirstFile(file);
    giveBack(handle);
    if (!ok)
        return false;
    if (!rejected.empty())
        QV_LOG << "Archive " << m_name << ": entries with names outside the archive (such as " << rejected
               << ") are ignored";
    m_folded.reserve(m_entries.size());
    for (const auto& item : m_entries)
        m_folded.emplace_back(foldCase(item.first), &item.second);
    std::sort(m_folded.begin(), m_folded.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->name < b.second->name;
    });
    return true;
}

const ZipEntry* ZipArchive::lookup(const std::string& path)
{
    std::string name = path;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!startsWithFolded(name, m_mountPoint))
        return nullptr;
    name.erase(0, m_mountPoint.size());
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
        QV_LOG << "Archive " << m_name << ": " << name << " matches several entries that differ only in case; using "
               << first->second->name;
    return first->second;
}

bool ZipArchive::inflateWhole(const ZipEntry& entry, unsigned char* buffer)
{
    ZipHandle* handle = takeHandle();
    if (!handle)
        return false;
    bool ok = unzGoToFilePos64(handle->file, &entry.position) == UNZ_OK &&
              unzOpenCurrentFile(handle->file) == UNZ_OK;
    std::uint32_t done = 0;
    while (ok && done < entry.size()) {
        const int got = unzReadCurrentFile(handle->file, buffer + done, entry.size() - done);
        if (got <= 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    ok = ok && done == entry.size();
    // The checksum is checked when the entry closes.
    if (ok)
        ok = unzCloseCurrentFile(handle->file) == UNZ_OK;
    giveBack(handle);
    return ok;
}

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
    if (memory->getSize() != entry->size() || !inflateWhole(*entry, memory->getData())) {
        memory->release();
        return nullptr;
    }
    return memory;
}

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
        archive->release();
        return nullptr;
    }
    return archive;
}

std::string ZipArchiveHandler::getExtensions()
{
    return "ZIP PK3";
}

bool ZipArchiveHandler::createArchive()
{
    return false;
}

void* createZipArchiveHandler(int interfaceId, core::IRefCounted* outer)
{
    return core::createInstance<ZipArchiveHandler>(interfaceId, outer);
}

} // namespace io
