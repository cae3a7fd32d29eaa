/*
 * Wraps Linux file calls so that failures come back as return values, with the reason left in
 * errno for lastErrorText. File owns one descriptor, with -1 meaning closed, and its methods check
 * for that before calling the system. Reads and writes loop over short transfers and interrupted
 * calls. Steps that clean up after a failure can change errno, so the order of calls matters
 * wherever the reason is still needed.
 */
#include "Platform/File.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::int64_t toNs(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t toNs(const struct statx_timestamp& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Serves paths and open files alike: getFileStatus passes AT_FDCWD and a path, File::status a
// descriptor with an empty path and AT_EMPTY_PATH. out is left as it was on failure.
bool statAt(int dirFd, const char* path, int flags, FileStatus& out)
{
    struct statx sx;
    if (statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    out.isDirectory = S_ISDIR(sx.stx_mode);
    out.isRegular = S_ISREG(sx.stx_mode);
    out.size = sx.stx_size;
    out.modifiedNs = toNs(sx.stx_mtime);
    out.accessedNs = toNs(sx.stx_atime);
    // stx_mask tells which fields were really filled in; the birth time is not available on every
    // file system.
    out.createdNs = (sx.stx_mask & STATX_BTIME) ? toNs(sx.stx_btime) : toNs(sx.stx_ctime);
    out.permissions = sx.stx_mode & 07777;
    return true;
}

// The pointer can point into path, so it must not outlive that string.
const char* orCurrent(const std::string& path)
{
    return path.empty() ? "." : path.c_str();
}

} // namespace

bool getFileStatus(const std::string& path, FileStatus& out)
{
    return statAt(AT_FDCWD, orCurrent(path), 0, out);
}

std::int64_t wallClockNanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return toNs(now);
}

bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& out)
{
    out.clear();
    const int fd = ::open(orCurrent(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    // On success the stream owns fd and closedir closes it; only on failure is it still ours to
    // close.
    if (!dir) {
        ::close(fd);
        return false;
    }
    for (;;) {
        // A failed stat of one entry must not read as a failed listing.
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        DirectoryEntry item;
        item.name = name;
        // The type in the entry saves a stat for plain files and folders. Links and unknown types
        // are looked up, first as themselves and then through the link; a broken link stays a
        // non-folder.
        if (entry->d_type == DT_DIR) {
            item.isDirectory = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            item.isSymlink = entry->d_type == DT_LNK;
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                item.isSymlink = S_ISLNK(st.st_mode);
            if (fstatat(dirfd(dir), name, &st, 0) == 0)
                item.isDirectory = S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(item));
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart. It
    // must be read before closedir can change it. On false, out may hold part of the listing.
    const bool ok = errno == 0;
    closedir(dir);
    return ok;
}

// --- File --------------------------------------------------------------------

File::~File()
{
    close();
}

File::File(File&& other) noexcept : m_fd(other.m_fd)
{
    // Leaves the source closed, so that just one object closes the descriptor.
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept
{
    // Without this check, assigning a file to itself would close its descriptor and lose it.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool File::open(const std::string& path, bool read, bool write, OpenDisposition disposition)
{
    // The previous file is closed even when the new open then fails.
    close();
    if (path.empty() || (!read && !write))
        return false;
    int flags = O_CLOEXEC;
    flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
    case OpenDisposition::OpenExisting:
        break;
    case OpenDisposition::CreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case OpenDisposition::CreateAlways:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OpenDisposition::OpenAlways:
        flags |= O_CREAT;
        break;
    }
    // Truncating or creating needs write access.
    if ((flags & (O_CREAT | O_TRUNC)) && !write)
        return false;
    int fd;
    // Non-blocking until the file is known to be regular: opening a named
    // pipe would otherwise wait for its other end.
    do {
        fd = ::open(path.c_str(), flags | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Only regular files are served: a folder, a device or a pipe is not a
    // file to read or write here.
    struct stat st {};
    // The last fcntl takes O_NONBLOCK off again while keeping the other status flags.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        // Worked out before close can overwrite errno: a folder gives EISDIR, a pipe or device
        // EINVAL, and a failed fcntl on a regular file its own error.
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = reason;
        return false;
    }
    m_fd = fd;
    return true;
}

bool File::createTemporary(const std::string& folder, const std::string& prefix, std::string& path)
{
    close();
    // Shared by all File objects, so two threads get different numbers even at the same clock
    // reading.
    static std::atomic<unsigned> counter{0};
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Three numbers of up to ten digits, two dots and ".tmp" come to 36 characters, which
        // leaves room to spare.
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, "%d.%u.%lld.tmp", static_cast<int>(getpid()), counter.fetch_add(1),
                      static_cast<long long>(wallClockNanoseconds() % 1000000007));
        const std::string candidate = base + prefix + suffix;
        // O_EXCL is what guarantees a new file; the process id, counter and clock merely make a
        // clash rare.
        const int fd = ::open(candidate.c_str(), O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            m_fd = fd;
            path = candidate;
            return true;
        }
        // A name in use or an interrupted call gets another try with a fresh name; any other error
        // would repeat, so it ends the search. path is set only on success.
        if (errno != EEXIST && errno != EINTR)
            return false;
    }
    return false;
}

std::int64_t File::read(void* buffer, std::size_t n)
{
    if (m_fd < 0)
        return -1;
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    // One read may give fewer bytes than asked, so it repeats until n or the end of the file.
    // After an error the position may already have moved although -1 is returned.
    while (done < n) {
        const ssize_t got = ::read(m_fd, out + done, n - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t File::readAt(void* buffer, std::size_t n, std::uint64_t offset)
{
    if (m_fd < 0)
        return -1;
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
        // pread takes its own offset, so it must advance by done on each round.
        const ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::size_t File::write(const void* data, std::size_t n)
{
    if (m_fd < 0)
        return 0;
    std::size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
        const ssize_t put = ::write(m_fd, in + done, n - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Stops rather than looping forever when no progress is made.
        if (put == 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    return done;
}

std::int64_t File::seek(std::int64_t offset, int origin)
{
    if (m_fd < 0)
        return -1;
    // Any origin other than 0 or 2 counts as the current position.
    const int whence = origin == 0 ? SEEK_SET : (origin == 2 ? SEEK_END : SEEK_CUR);
    const off_t position = lseek(m_fd, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

std::int64_t File::size() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool File::status(FileStatus& out) const
{
    return m_fd >= 0 && statAt(m_fd, "", AT_EMPTY_PATH, out);
}

bool File::syncData()
{
    // Flushes the contents and the metadata needed to read them back, such as the size, but not
    // necessarily the times.
    return m_fd >= 0 && fdatasync(m_fd) == 0;
}

bool File::setPermissions(unsigned permissions)
{
    return m_fd >= 0 && fchmod(m_fd, static_cast<mode_t>(permissions & 07777)) == 0;
}

bool File::truncate(std::uint64_t size)
{
    return m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

// Both file positions advance. A failure leaves what was already copied in this file, so the
// caller has to discard it.
bool File::copyFrom(File& source)
{
    if (m_fd < 0 || source.m_fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const std::int64_t got = source.read(buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (write(buffer, static_cast<std::size_t>(got)) != static_cast<std::size_t>(got))
            return false;
    }
}

bool File::close()
{
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    // Cleared before closing, so a later close or the destructor cannot close a number the system
    // may have given to another file.
    m_fd = -1;
    // Linux releases the descriptor even when close reports an error, so it
    // is never retried.
    return ::close(fd) == 0;
}

// --- names -------------------------------------------------------------------

RenameResult renamePath(const std::string& from, const std::string& to, bool replace)
{
    if (from.empty() || to.empty())
        return RenameResult::Failed;
    int result;
    if (replace) {
        result = ::rename(from.c_str(), to.c_str());
    } else {
        // The kernel tests for the target and renames in one step.
        result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without no-replace renames: hard-link files (which
            // fails on an existing target), or check and rename folders.
            struct stat st;
            if (lstat(to.c_str(), &st) == 0)
                return RenameResult::Exists;
            if (lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                // link makes the new name only if it is free, so the file has both names for a
                // moment and then loses the old one.
                if (link(from.c_str(), to.c_str()) == 0) {
                    ::unlink(from.c_str());
                    return RenameResult::Ok;
                }
                if (errno == EEXIST)
                    return RenameResult::Exists;
                if (errno == EXDEV)
                    return RenameResult::CrossDevice;
                // EPERM can mean that the file system has no hard links; such files go on to the
                // plain rename below, as folders do.
                if (errno != EPERM)
                    return RenameResult::Failed;
            }
            result = ::rename(from.c_str(), to.c_str());
        }
    }
    if (result == 0)
        return RenameResult::Ok;
    // errno still comes from the rename that failed last.
    if (errno == EXDEV)
        return RenameResult::CrossDevice;
    if (errno == EEXIST)
        return RenameResult::Exists;
    return RenameResult::Failed;
}

bool removeFile(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool removeDirectory(const std::string& path)
{
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

namespace {

// Works relative to the open parent folder instead of building long paths. Each level of nesting
// holds one descriptor open until its contents are gone.
bool removeBelow(int parentFd, const char* name)
{
    struct stat st;
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(parentFd, name, 0) == 0;
    // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the check above.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // Names are gathered first because deleting entries while readdir is running can upset the
    // listing.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names.emplace_back(n);
    }
    // The call stands before "&& ok" so that the remaining entries are still removed after one has
    // failed.
    for (const std::string& n : names)
        ok = removeBelow(dirfd(dir), n.c_str()) && ok;
    closedir(dir);
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

} // namespace

bool removeTree(const std::string& path)
{
    if (path.empty())
        return false;
    return removeBelow(AT_FDCWD, path.c_str());
}

bool setPathPermissions(const std::string& path, unsigned permissions)
{
    return !path.empty() && ::chmod(path.c_str(), static_cast<mode_t>(permissions & 07777)) == 0;
}

bool makeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    if (::mkdir(path.c_str(), 0755) == 0)
        return true;
    struct stat st;
    // errno is tested before stat can change it. EEXIST is also given for a plain file, hence the
    // check for a folder.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void clearLastError()
{
    errno = 0;
}

std::string lastErrorText()
{
    // Taken first, before another call can change it.
    const int error = errno;
    if (error == 0)
        return {};
    char buffer[256];
    // The GNU form: the text may be a static string rather than the buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

} // namespace platform
