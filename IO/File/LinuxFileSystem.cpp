/*
 * Serves the file-system interface from the local disk and reports changed folders to listeners. A
 * path first goes through the resolver, which gives the on-disk path and whether it exists; after
 * names are created, removed or renamed the resolver is told to forget the folders concerned, so
 * that later lookups do not rest on old entries. Streams from open hold a reference to the file
 * system until they are destroyed. Copies, whole-file writes and the emptying of an existing
 * regular file write a temporary file first and rename it into place on commit, so the target
 * keeps its old content until then. Watches made by addListener are reported only when update is
 * called.
 */
#include "IO/File/LinuxFileSystem.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/LoadStat.h"
#include "IO/File/BufferedStream.h"
#include "IO/File/CompletedRequest.h"
#include "IO/File/Stream.h"
#include "Platform/DirectoryWatch.h"
#include "Platform/File.h"
#include "Platform/Paths.h"

#include <algorithm>
#include <cstdlib>

namespace io {

namespace {

// Bounds the recursion of both listFolder and copyTree, with different results: a listing silently
// stops descending, while a copy fails as a whole.
constexpr int kMaxListingDepth = 64;
// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffset = 116444736000000000LL;

FileTime toFileTime(std::int64_t unixNs)
{
    FileTime time;
    // One unit is 100 ns, hence the division. One second after the Unix epoch, 1000000000 ns,
    // becomes 10000000 units plus the offset: 116444736010000000.
    const std::int64_t units = unixNs / 100 + kFileTimeEpochOffset;
    time.set(units > 0 ? static_cast<std::uint64_t>(units) : 0);
    return time;
}

void fillInfo(const std::string& name, const platform::FileStatus& status, FileInfo& out)
{
    out.name = name;
    out.isDirectory = status.isDirectory;
    // Only the low 32 bits are kept: a file of 5368709120 bytes (5 GiB) is reported as 1073741824.
    out.size = static_cast<std::uint32_t>(status.size);
    out.creationTime = toFileTime(status.createdNs);
    out.lastAccessTime = toFileTime(status.accessedNs);
    out.lastWriteTime = toFileTime(status.modifiedNs);
}

void countOpenedFile()
{
    if (core::g_loadStat) {
        core::g_loadStat->countOpenedFile();
        core::g_loadStat->restoreText();
    }
}

bool validMode(FileOpenMode mode)
{
    // The value may have been cast from an arbitrary number, so the range is checked before
    // dispositionOf, which would treat an unknown mode as OpenExisting.
    const auto value = static_cast<std::int32_t>(mode);
    return value >= 0 && value <= 3;
}

bool validAccess(FileAccess access)
{
    const auto value = static_cast<std::int32_t>(access);
    return value >= 0 && value <= 2;
}

platform::OpenDisposition dispositionOf(FileOpenMode mode)
{
    switch (mode) {
    case FileOpenMode::CreateAlways:
        return platform::OpenDisposition::CreateAlways;
    case FileOpenMode::CreateNew:
        return platform::OpenDisposition::CreateNew;
    case FileOpenMode::OpenAlways:
        return platform::OpenDisposition::OpenAlways;
    case FileOpenMode::OpenExisting:
        break;
    }
    return platform::OpenDisposition::OpenExisting;
}

// Temporary files are hidden names beside their target.
std::string temporaryPrefix(const std::string& target)
{
    // For the target "maps/list.txt" the prefix is ".list.txt.". The leading dot makes
    // findFileOnDisc and listFolder pass over the file, so an unfinished copy does not show up in
    // listings.
    return "." + lastComponent(target) + ".";
}

// Writes a temporary file beside target, then renames it over target (or
// onto a free name when replace is false). The temporary file is removed on
// any failure.
class Replacement {
public:
    bool begin(const std::string& target)
    {
        m_target = target;
        // The temporary file is made in the target's own folder because a rename can only replace
        // a file within one file system.
        return m_file.createTemporary(parentOf(target), temporaryPrefix(target), m_temp);
    }
    platform::File& file() { return m_file; }
    const std::string& temporaryPath() const { return m_temp; }
    bool commit(bool replace, unsigned permissions)
    {
        bool ok = m_file.setPermissions(permissions);
        // The data is synced before the rename; otherwise a crash could leave the target's name on
        // a file whose content never reached the disk. Each call stands before "&& ok" so that it
        // runs even after an earlier failure, and the descriptor is closed in every case.
        ok = m_file.syncData() && ok;
        ok = m_file.close() && ok;
        if (ok)
            ok = platform::renamePath(m_temp, m_target, replace) == platform::RenameResult::Ok;
        if (!ok)
            platform::removeFile(m_temp);
        // An empty m_temp marks the work as finished, which turns the abandon call in the
        // destructor into a no-op.
        m_temp.clear();
        return ok;
    }
    void abandon()
    {
        if (m_temp.empty())
            return;
        m_file.close();
        platform::removeFile(m_temp);
        m_temp.clear();
    }
    // Leaving scope without a commit discards the temporary file, so callers can simply return on
    // an error.
    ~Replacement() { abandon(); }

private:
    std::string m_target;
    std::string m_temp;
    platform::File m_file;
};


// Permissions of a new file: 0644 less the process's creation mask, as an
// ordinary create gives.
unsigned newFilePermissions(const platform::File& created)
{
    platform::FileStatus status;
    // The mode is read back from the file just created; 0644 is used only when its status cannot
    // be read.
    return created.status(status) ? status.permissions : 0644u;
}

// --- the file stream -------------------------------------------------------

class LinuxFile final : public IStream, public IAsyncStream {
public:
    // The reference keeps the file system, and with it the resolver that close still uses, alive
    // for as long as the stream exists.
    explicit LinuxFile(LinuxFileSystem* fileSystem) : m_fileSystem(fileSystem) { m_fileSystem->addRef(); }

    bool open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags)
    {
        m_access = access;
        m_flags = flags;
        m_position = 0;
        m_cachedSize = 0;
        // Counted before the arguments are checked, so failed opens and clones count as well.
        countOpenedFile();
        if (!validMode(mode) || !validAccess(access) || path.empty())
            return false;
        const bool reading = access != FileAccess::Write;
        const bool writing = access != FileAccess::Read;
        bool exists = false;
        m_path = m_fileSystem->resolver().resolve(path, &exists);
        // A mode that may create a file creates it also for read access; the
        // descriptor is then opened for writing too, the stream still only
        // reads.
        const bool creating = mode != FileOpenMode::OpenExisting && !(mode == FileOpenMode::OpenAlways && exists);
        if (mode != FileOpenMode::OpenExisting) {
            const std::string folder = parentOf(m_path);
            // A folder that cannot be made fails here, with its own reason.
            if (!folder.empty() && folder != "/" && !platform::makeDirectories(folder))
                return false;
            m_fileSystem->resolver().forgetParentOf(m_path);
        }
        platform::FileStatus status;
        // Only an existing regular file is replaced through a temporary one. A missing target, or
        // something such as a device, is opened directly further down.
        if (mode == FileOpenMode::CreateAlways && exists && platform::getFileStatus(m_path, status) &&
            status.isRegular) {
            // Replacing a file: the old one stays until the new one is whole.
            m_replacement = std::make_unique<Replacement>();
            if (!m_replacement->begin(m_path)) {
                // Without a temporary file there is nothing to commit; dropping the object keeps
                // the destructor's close from trying to.
                m_replacement.reset();
                return false;
            }
            // The new content takes over the old file's permissions when it is committed.
            m_permissions = status.permissions;
            return true;
        }
        const bool openForWriting = writing || creating;
        return m_file.open(m_path, reading, openForWriting,
                           openForWriting ? dispositionOf(mode) : platform::OpenDisposition::OpenExisting);
    }

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override
    {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }
    void* queryInterface(int id) override
    {
        // The two bases lie at different addresses, so each id must give a pointer cast to its own
        // base; the caller has to use the result as exactly that type. No reference is added.
        if (id == core::kIdRefCounted || id == kIdStreamBase || id == kIdStream)
            return static_cast<IStream*>(this);
        if (id == kIdAsyncStream)
            return static_cast<IAsyncStream*>(this);
        return nullptr;
    }

    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        if (n == 0 || m_access == FileAccess::Write || m_closed)
            return 0;
        const std::int64_t got = file().read(buffer, n);
        // End of file and a read error both come back as 0; a caller cannot tell them apart here.
        if (got <= 0)
            return 0;
        m_position += static_cast<std::uint32_t>(got);
        return static_cast<std::uint32_t>(got);
    }

    std::uint32_t write(const void* data, std::uint32_t n) override
    {
        if (n == 0 || m_access == FileAccess::Read || m_closed)
            return 0;
        const auto written = static_cast<std::uint32_t>(file().write(data, n));
        // One short write marks the whole stream as failed for good. From then on flush and close
        // return false, and a pending replacement is abandoned instead of being renamed over the
        // old file.
        if (written != n)
            m_writeFailed = true;
        m_position += written;
        return written;
    }

    bool skip(std::uint32_t n) override
    {
        const std::int64_t position = file().seek(n, SeekCurrent);
        if (position < 0)
            return false;
        m_position = static_cast<std::uint32_t>(position);
        return true;
    }

    std::uint32_t getAvailableBytes() override
    {
        const std::uint32_t size = getSize();
        const std::uint32_t position = getPosition();
        // A position beyond the end gives 0. With size 10 and position 15 a plain unsigned
        // subtraction would give 4294967291.
        return size > position ? size - position : 0;
    }

    IStreamBase* clone() override
    {
        // The copy has its own descriptor and starts at position 0. While a replacement is
        // pending, m_path still names the old content, so the temporary file is opened instead.
        // OpenExisting keeps the clone of a writer from emptying the file.
        auto* copy = new LinuxFile(m_fileSystem);
        // A clone that cannot reopen the file reads nothing.
        copy->open(m_replacement ? m_replacement->temporaryPath() : m_path, FileOpenMode::OpenExisting, m_access,
                   m_flags);
        return static_cast<IStream*>(copy);
    }

    bool canRead() override { return m_access == FileAccess::Read || m_access == FileAccess::ReadWrite; }
    bool canWrite() override { return m_access == FileAccess::Write || m_access == FileAccess::ReadWrite; }
    bool flush() override { return !m_writeFailed; }

    // A replacement is committed here (synced, then renamed over the old
    // file); any other file is closed. False when a write fell short or the
    // commit or close failed.
    bool close() override
    {
        if (m_closed)
            return m_closeResult;
        // Set before the work is done, so a second call, or the destructor after an explicit
        // close, returns the stored result and does not commit twice.
        m_closed = true;
        bool ok = !m_writeFailed;
        if (m_replacement) {
            if (!ok)
                m_replacement->abandon();
            else
                ok = m_replacement->commit(true, m_permissions);
            // The rename gave the folder a new entry, so what the resolver holds for it is
            // dropped.
            m_fileSystem->resolver().forgetParentOf(m_path);
        } else {
            ok = m_file.close() && ok;
        }
        m_closeResult = ok;
        return ok;
    }

    bool seek(int origin, std::int32_t offset) override
    {
        // A reader that is already at the requested offset needs no system call. This relies on
        // m_position following each read, skip and seek; beginRead leaves the position alone.
        if (origin == SeekSet && m_access == FileAccess::Read && offset >= 0 &&
            static_cast<std::uint32_t>(offset) == m_position)
            return true;
        const std::int64_t position = file().seek(offset, origin);
        if (position < 0)
            return false;
        m_position = static_cast<std::uint32_t>(position);
        return true;
    }

    std::uint32_t getPosition() override
    {
        // A reader's position is tracked in m_position; other streams ask the descriptor, and an
        // error there gives 0.
        if (m_access == FileAccess::Read)
            return m_position;
        const std::int64_t position = file().seek(0, SeekCurrent);
        return position < 0 ? 0 : static_cast<std::uint32_t>(position);
    }

    std::uint32_t getSize() override
    {
        // Zero stands for "not known yet", so an empty file is asked again on each call. Only
        // readers fill the cache, because a writer's file can grow between two calls.
        if (m_cachedSize)
            return m_cachedSize;
        const std::int64_t size = file().size();
        if (size < 0)
            return 0;
        if (m_access == FileAccess::Read)
            m_cachedSize = static_cast<std::uint32_t>(size);
        return static_cast<std::uint32_t>(size);
    }

    // Reads complete at once (the position does not move).
    IAsyncRequest* beginRead(void* buffer, std::uint32_t offset, std::uint32_t size) override
    {
        if (size == 0 || m_access == FileAccess::Write)
            return nullptr;
        // readAt takes the offset itself, so an asynchronous read does not disturb a sequential
        // reader of the same stream. Reading at or past the end gives null, as an error does.
        const std::int64_t got = file().readAt(buffer, size, offset);
        if (got <= 0)
            return nullptr;
        return makeCompletedRequest(static_cast<std::uint32_t>(got));
    }
    std::uint32_t endRead(IAsyncRequest* request) override
    {
        std::uint32_t bytes = 0;
        completedRequestBytes(request, bytes);
        return bytes;
    }
    // Asynchronous writes are not offered: null tells the caller that no request was started.
    IAsyncRequest* beginWrite(const void*, std::uint32_t, std::uint32_t) override { return nullptr; }
    std::uint32_t endWrite(IAsyncRequest* request) override { return endRead(request); }

private:
    ~LinuxFile() override
    {
        // Releasing the last reference commits a pending replacement if the owner did not call
        // close. The message is limited to a failed commit, since a short write was already
        // reported by write itself. The file system is released last because close uses its
        // resolver.
        if (!m_closed && !close() && m_replacement && !m_writeFailed)
            QV_LOG << "Could not replace " << m_path << "; the previous file was kept";
        m_fileSystem->release();
    }

    // Reads, writes and seeks go through this, so they work on the temporary file while a
    // replacement is pending and on the opened file otherwise.
    platform::File& file() { return m_replacement ? m_replacement->file() : m_file; }

    // Starts at 1, the creator's reference. It is a plain int, so a stream must not be shared
    // between threads without a lock.
    int m_refCount = 1;
    FileAccess m_access = FileAccess::Read;
    platform::File m_file;
    std::unique_ptr<Replacement> m_replacement;
    unsigned m_permissions = 0644;
    bool m_writeFailed = false;
    bool m_closed = false;
    bool m_closeResult = false;
    std::string m_path;
    std::uint32_t m_position = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_cachedSize = 0;
    LinuxFileSystem* m_fileSystem;
};

IStream* wrapInBuffer(LinuxFile* file)
{
    // The class manager is asked first; when it is missing or returns nothing, the buffer is
    // created directly.
    IBufferedStream* buffered = nullptr;
    if (core::g_classManager)
        buffered = static_cast<IBufferedStream*>(
            core::g_classManager->createObject(kClassIdBufferedStream, kIdBufferedStream));
    if (!buffered)
        buffered = static_cast<IBufferedStream*>(createBufferedStream(kIdBufferedStream, nullptr));
    // A reader's buffer holds the file, up to the maximum; a writer's is of
    // the default size.
    std::uint32_t size = file->canRead() ? file->getSize() : BufferedStream::kDefaultBufferSize;
    // A 3000-byte file gets a 3000-byte buffer if the maximum allows it. Size 0, from an empty
    // file or one whose size could not be read, takes the maximum, as does a file larger than
    // that.
    if (size == 0 || size > LinuxFileSystem::kMaxBufferSize)
        size = LinuxFileSystem::kMaxBufferSize;
    buffered->setBufferSize(size);
    buffered->setStream(static_cast<IStream*>(file));
    // Drops the reference from construction; from here on the buffered stream is the file's owner.
    file->release();
    auto* stream = static_cast<IStream*>(buffered->queryInterface(kIdStream));
    return stream;
}

} // namespace

// --- the file system -------------------------------------------------------

LinuxFileSystem::LinuxFileSystem() = default;

LinuxFileSystem::~LinuxFileSystem()
{
    // Each watch holds the reference that addListener took.
    for (Watch& watch : m_watches)
        watch.listener->release();
}

int LinuxFileSystem::addRef()
{
    return ++m_refCount;
}

int LinuxFileSystem::getRefCount()
{
    return m_refCount;
}

int LinuxFileSystem::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* LinuxFileSystem::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdFileSystem)
        return static_cast<IFileSystem*>(this);
    if (interfaceId == kIdFileChangeNotifier)
        return static_cast<IFileChangeNotifier*>(this);
    return nullptr;
}

void LinuxFileSystem::initialize() {}

bool LinuxFileSystem::wasLastOpenFromArchive()
{
    return false;
}

IStream* LinuxFileSystem::open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags)
{
    auto* file = new LinuxFile(this);
    if (!file->open(path, mode, access, flags)) {
        // The reference from construction is the only one, so this destroys the file. When open
        // succeeds, that same reference passes to the caller or to the buffer.
        file->release();
        return nullptr;
    }
    // Plain reads and writes are buffered; a buffered write that cannot
    // reach the file fails the stream (flush and close report it). A file
    // opened for both is not: the buffer's read-ahead would put writes in
    // the wrong place.
    if (access != FileAccess::ReadWrite && !(flags & (AsyncRead | Unbuffered)))
        return wrapInBuffer(file);
    return file;
}

bool LinuxFileSystem::findFileOnDisc(const std::string& path, FileInfo& out, std::string* resolved)
{
    if (path.empty())
        return false;
    bool exists = false;
    const std::string onDisk = m_resolver.resolve(path, &exists);
    if (!exists)
        return false;
    // Names that begin with '.' count as missing here, which hides them from exists, getFileInfo,
    // deleteFile and compareFileTime. open, readFile, copyFile and moveFile use the resolver
    // directly and do not apply this rule. Both out and resolved are written only on success.
    const std::string name = lastComponent(onDisk);
    if (name.empty() || name[0] == '.')
        return false;
    platform::FileStatus status;
    if (!platform::getFileStatus(onDisk, status))
        return false;
    fillInfo(name, status, out);
    if (resolved)
        *resolved = onDisk;
    return true;
}

bool LinuxFileSystem::exists(const std::string& path)
{
    if (core::g_loadStat)
        core::g_loadStat->restoreText();
    FileInfo info;
    return findFileOnDisc(path, info);
}

bool LinuxFileSystem::getFileInfo(const std::string& path, FileInfo& out)
{
    if (findFileOnDisc(path, out))
        return true;
    // Clears the result, so a caller that ignores the return value does not read data from an
    // earlier call.
    out = FileInfo();
    return false;
}

bool LinuxFileSystem::deleteFile(const std::string& path)
{
    FileInfo info;
    std::string onDisk;
    if (!findFileOnDisc(path, info, &onDisk))
        return false;
    bool ok;
    // A folder is removed with everything in it. Paths at any depth below it may be known to the
    // resolver, so all is forgotten; for a single file its parent folder is enough.
    if (info.isDirectory) {
        ok = platform::removeTree(onDisk);
        m_resolver.forgetAll();
    } else {
        ok = platform::removeFile(onDisk);
        m_resolver.forgetParentOf(onDisk);
    }
    return ok;
}

std::string LinuxFileSystem::prepareCreation(const std::string& path)
{
    // Makes the target's missing parent folders and returns its on-disk path, or "" when they
    // cannot be made. The folders stay even if the write that follows fails. A bare name or one
    // directly below "/" has no folder to make.
    const std::string target = m_resolver.resolve(path);
    const std::string folder = parentOf(target);
    if (!folder.empty() && folder != "/" && !platform::makeDirectories(folder))
        return {};
    m_resolver.forgetParentOf(target);
    return target;
}

bool LinuxFileSystem::copyTree(const std::string& from, const std::string& to, int depth)
{
    platform::FileStatus status;
    // The top call has depth 0, so levels 0 to 64 are copied and level 65 fails the whole copy.
    if (depth > kMaxListingDepth || !platform::getFileStatus(from, status))
        return false;
    if (!status.isDirectory) {
        platform::File source;
        if (!source.open(from, true, false, platform::OpenDisposition::OpenExisting))
            return false;
        Replacement copy;
        if (!copy.begin(to) || !copy.file().copyFrom(source))
            return false;
        // Existing files are not overwritten: the commit fails if the name is taken. The copy gets
        // the source's permissions.
        return copy.commit(false, status.permissions);
    }
    if (!platform::makeDirectory(to))
        return false;
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(from, entries))
        return false;
    for (const auto& entry : entries) {
        // A symbolic link inside the tree fails the copy, since following it could leave the tree
        // or loop. What was copied so far stays; moveFile clears it away.
        if (entry.isSymlink)
            return false;
        if (!copyTree(joinPath(from, entry.name), joinPath(to, entry.name), depth + 1))
            return false;
    }
    return true;
}

bool LinuxFileSystem::moveFile(const std::string& from, const std::string& to)
{
    bool exists = false;
    const std::string source = m_resolver.resolve(from, &exists);
    if (!exists)
        return false;
    // The variable exists is reused: it first answered for the source, where false is an error,
    // and now answers for the target, where true is one.
    const std::string target = m_resolver.resolve(to, &exists);
    if (exists || to.empty())
        return false;
    // Asked not to replace, so a target that appears after the check above is not overwritten.
    const platform::RenameResult result = platform::renamePath(source, target, false);
    bool ok = result == platform::RenameResult::Ok;
    if (result == platform::RenameResult::CrossDevice) {
        // Another file system: copy, then remove the source.
        ok = copyTree(source, target, 0);
        // The source is removed only once the copy is complete; an incomplete copy is removed
        // instead, which leaves the source as it was.
        if (ok)
            ok = platform::removeTree(source);
        else
            platform::removeTree(target);
    }
    // The moved name may be a folder, whose paths below change too, so forgetting one parent would
    // not do.
    m_resolver.forgetAll();
    return ok;
}

bool LinuxFileSystem::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    bool exists = false;
    const std::string source = m_resolver.resolve(from, &exists);
    platform::FileStatus status;
    if (!exists || !platform::getFileStatus(source, status) || !status.isRegular || to.empty())
        return false;
    const std::string target = m_resolver.resolve(to, &exists);
    if (exists && failIfExists)
        return false;
    platform::File input;
    if (!input.open(source, true, false, platform::OpenDisposition::OpenExisting))
        return false;
    Replacement copy;
    if (!copy.begin(target) || !copy.file().copyFrom(input))
        return false;
    // The check above refuses early; the rename applies the same rule again, for a target created
    // while the data was being copied.
    const bool ok = copy.commit(!failIfExists, status.permissions);
    m_resolver.forgetParentOf(target);
    return ok;
}

bool LinuxFileSystem::readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    if (path.empty())
        return false;
    countOpenedFile();
    platform::File file;
    if (!file.open(m_resolver.resolve(path), true, false, platform::OpenDisposition::OpenExisting))
        return false;
    const std::int64_t size = file.size();
    if (size < 0)
        return false;
    // The smaller value is taken in 64 bits before narrowing. A file of 4294967396 bytes cast
    // first would look like 100 bytes. A file larger than the buffer is not an error: 5000 bytes
    // with a capacity of 4096 returns true with bytesRead 4096.
    const std::uint32_t wanted = static_cast<std::uint32_t>(std::min<std::int64_t>(size, capacity));
    const std::int64_t got = file.read(buffer, wanted);
    if (got < 0)
        return false;
    bytesRead = static_cast<std::uint32_t>(got);
    return true;
}

bool LinuxFileSystem::writeFile(const std::string& path, const void* data, std::uint32_t size, bool overwrite)
{
    if (path.empty())
        return false;
    const std::string target = prepareCreation(path);
    if (target.empty())
        return false;
    platform::FileStatus status;
    const bool exists = platform::getFileStatus(target, status);
    // An existing target needs overwrite and must be a regular file, so folders and devices are
    // refused.
    if (exists && (!overwrite || !status.isRegular))
        return false;
    Replacement replacement;
    if (!replacement.begin(target))
        return false;
    // On a short write the destructor of replacement removes the temporary file and the target
    // keeps its old content.
    if (replacement.file().write(data, size) != size)
        return false;
    const unsigned permissions = exists ? status.permissions : newFilePermissions(replacement.file());
    const bool ok = replacement.commit(overwrite, permissions);
    m_resolver.forgetParentOf(target);
    return ok;
}

void LinuxFileSystem::listFolder(const std::string& folder, const std::string& prefix, bool recursive, int depth,
                                 std::vector<FileInfo>& out)
{
    std::vector<platform::DirectoryEntry> entries;
    // A folder that cannot be read adds nothing; the rest of the listing goes on.
    if (!platform::listDirectory(folder, entries))
        return;
    for (const auto& entry : entries) {
        // Skips hidden names, among them the temporary files of unfinished replacements.
        if (entry.name[0] == '.')
            continue;
        const std::string path = joinPath(folder, entry.name);
        platform::FileStatus status;
        if (!platform::getFileStatus(path, status))
            continue;
        FileInfo info;
        // The prefix makes names relative to the folder first asked for: listing "maps"
        // recursively reports "maps/a/b.txt" as "a/b.txt".
        fillInfo(prefix + entry.name, status, info);
        out.push_back(std::move(info));
        // A linked folder is listed but not entered, so a link to a parent cannot cause an endless
        // walk. The test uses status because info has been moved from.
        if (recursive && status.isDirectory && !entry.isSymlink && depth < kMaxListingDepth)
            listFolder(path, prefix + entry.name + "/", true, depth + 1, out);
    }
}

std::uint32_t LinuxFileSystem::findFiles(const std::string& folder, bool recursive, std::vector<FileInfo>& out)
{
    out.clear();
    bool exists = false;
    const std::string onDisk = m_resolver.resolve(folder, &exists);
    if (!exists && !folder.empty())
        return 0;
    listFolder(onDisk, "", recursive, 0, out);
    std::stable_sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) {
        // Sorting makes the result independent of the order in which the disk returns entries.
        // Names that differ only in case compare equal when folded, so the exact bytes decide:
        // "Map.txt" comes before "map.txt".
        const int order = compareFolded(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return static_cast<std::uint32_t>(out.size());
}

bool LinuxFileSystem::compareFileTime(const std::string& a, const std::string& b)
{
    FileInfo first;
    FileInfo second;
    if (!findFileOnDisc(a, first) || !findFileOnDisc(b, second))
        return false;
    // Equal times count as not older, so a file compared with itself gives true.
    return first.lastWriteTime.value() >= second.lastWriteTime.value();
}

bool LinuxFileSystem::getFullFileName(std::string& path)
{
    if (path.empty())
        return false;
    std::string full = m_resolver.resolve(path);
    if (full.empty() || full[0] != '/')
        full = joinPath(platform::currentFolder(), full);
    // Fold "." and ".." components.
    std::vector<std::string> parts;
    // Starts behind the leading '/'. The folding works on the text alone and follows no links:
    // "/srv/game/../data/./a.txt" becomes "/srv/data/a.txt". Doubled and trailing slashes
    // disappear, and ".." at the top stays at "/".
    std::size_t start = 1;
    while (start <= full.size()) {
        std::size_t slash = full.find('/', start);
        if (slash == std::string::npos)
            slash = full.size();
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    path = result.empty() ? "/" : result;
    return true;
}

void LinuxFileSystem::update()
{
    if (!m_watcher || m_watches.empty())
        return;
    std::vector<int> changed;
    m_watcher->poll(changed);
    if (changed.empty())
        return;
    // A listener may add or remove watches while it is called.
    std::vector<Watch> watches = m_watches;
    // The extra references keep each listener alive until the round ends, even if a callback
    // removes it. A watch removed during the round can still be called once from this copy, and
    // one added now is first considered at the next update.
    for (Watch& watch : watches)
        watch.listener->addRef();
    for (const Watch& watch : watches) {
        if (std::find(changed.begin(), changed.end(), watch.id) != changed.end())
            watch.listener->onDirectoryChanged(watch.folder, watch.watchSubtree, watch.filter);
    }
    for (Watch& watch : watches)
        watch.listener->release();
}

namespace {

std::string homeFolder(bool required)
{
    // Looked up once and kept. With required set, a missing folder ends the process, so callers
    // that can do without it pass false.
    static const std::string home = platform::userDataFolder();
    if (home.empty() && required) {
        QV_LOG << "Couldn't resolve application data folder, terminating.";
        std::exit(1);
    }
    return home;
}

} // namespace

std::string LinuxFileSystem::getHomeDirectory()
{
    return homeFolder(true);
}

std::string LinuxFileSystem::getRootDirectory()
{
    // Taken from the current folder at the first call and kept, so later changes of the working
    // folder do not move the root. "/srv/game/" becomes "/srv/game".
    static const std::string root = [] {
        std::string folder = platform::currentFolder();
        if (folder.size() > 0 && folder.back() == '/' && folder.compare(0, 2, "//") != 0)
            folder.pop_back();
        return folder;
    }();
    return root;
}

std::string LinuxFileSystem::getDumpFolder()
{
    // The result ends in '/', which is cut off again for the call that makes the folder.
    const std::string folder = homeFolder(false) + "/dmp/";
    platform::makeDirectories(folder.substr(0, folder.size() - 1));
    return folder;
}

bool LinuxFileSystem::addListener(IFileChangeListener* listener, const std::string& folder, bool watchSubtree,
                                  std::uint32_t filter)
{
    if (!listener)
        return false;
    if (!m_watcher)
        m_watcher = std::make_unique<platform::DirectoryWatcher>();
    Watch watch;
    watch.folder = folder;
    std::replace(watch.folder.begin(), watch.folder.end(), '\\', '/');
    if (watch.folder.empty() || watch.folder.back() != '/')
        watch.folder += '/';
    watch.watchSubtree = watchSubtree;
    watch.filter = filter;
    // The mask 0x1f keeps the five FileChangeFilter bits, 0x01 to 0x10; the listener is still told
    // the filter as it was passed.
    watch.id = m_watcher->add(m_resolver.resolve(folder), watchSubtree, filter & 0x1f);
    if (watch.id < 0)
        return false;
    // Taken only after the watch was set, so the failure return above has nothing to release.
    listener->addRef();
    watch.listener = listener;
    m_watches.push_back(std::move(watch));
    return true;
}

void LinuxFileSystem::removeListener(IFileChangeListener* listener)
{
    for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
        // Removes the first watch of this listener only; one that was added for several folders
        // needs one call for each.
        if (it->listener == listener) {
            m_watcher->remove(it->id);
            // The pointer is saved because erase destroys the entry. The release comes last, when
            // the list is consistent again, since it may destroy the listener and run its code.
            IFileChangeListener* held = it->listener;
            m_watches.erase(it);
            held->release();
            return;
        }
    }
}

void* createLinuxFileSystem(int interfaceId, core::IRefCounted* outer)
{
    // Being created as part of an outer object is not supported.
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IFileSystem*>(new LinuxFileSystem()), interfaceId);
}

} // namespace io
