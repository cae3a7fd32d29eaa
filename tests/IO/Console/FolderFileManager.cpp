/*
 * Answers file opens from plain folders by way of an in-memory stream. A read loads the whole file
 * at open, from the write folder first and then from the read folders in order, so a file the test
 * has written hides a fixture of the same name. A write fills a buffer that reaches the disk when
 * the stream's last reference is released, so a written file can be read back only after that. The
 * flags set by the test are looked at during open and carried into the new stream.
 */
#include "FolderFileManager.h"

#include "IO/File/Stream.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace io::test {

namespace {

// The whole file in memory; a stream opened for writing is saved to disk
// when its last reference goes.
class MemoryFileStream final : public IStream {
public:
    // An empty savePath makes the stream read-only: canWrite answers false, write returns 0 and
    // nothing is saved on release.
    MemoryFileStream(std::string data, std::string savePath, std::uint32_t declaredExtra = 0)
        : m_data(std::move(data)), m_savePath(std::move(savePath)), m_declaredExtra(declaredExtra)
    {
    }

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override
    {
        // The count goes into a local because the member is gone once the object has deleted
        // itself.
        const int count = --m_refCount;
        if (count == 0) {
            if (!m_savePath.empty()) {
                std::ofstream out(m_savePath, std::ios::binary | std::ios::trunc);
                out << m_data;
            }
            delete this;
        }
        return count;
    }
    void* queryInterface(int) override { return nullptr; }

    std::uint32_t read(void* buffer, std::uint32_t n) override
    {
        // This cannot wrap below zero, since seek refuses targets beyond the end and write grows
        // the data first. With 10 bytes and position 8, a read of 5 is cut to 2.
        const std::uint32_t available = static_cast<std::uint32_t>(m_data.size()) - m_position;
        if (n > available)
            n = available;
        std::memcpy(buffer, m_data.data() + m_position, n);
        m_position += n;
        return n;
    }
    std::uint32_t write(const void* data, std::uint32_t n) override
    {
        if (m_savePath.empty())
            return 0;
        // Writing overwrites in place and grows the data only past its end: 5 bytes written at
        // position 2 of a 4-byte file leave 7 bytes.
        if (m_position + n > m_data.size())
            m_data.resize(m_position + n);
        std::memcpy(m_data.data() + m_position, data, n);
        m_position += n;
        return n;
    }
    bool skip(std::uint32_t n) override { return seek(SeekCurrent, static_cast<std::int32_t>(n)); }
    std::uint32_t getAvailableBytes() override { return static_cast<std::uint32_t>(m_data.size()) - m_position; }
    IStreamBase* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return !m_savePath.empty(); }
    bool flush() override { return true; }
    bool close() override { return !m_failCommit; }
    void failCommit() { m_failCommit = true; }
    bool seek(int origin, std::int32_t offset) override
    {
        const std::int64_t base = origin == SeekSet ? 0 : origin == SeekCurrent ? m_position : m_data.size();
        const std::int64_t target = base + offset;
        // The end itself is a valid position. A refused seek leaves the position where it was, so
        // a skip past the end moves nothing, while a read there is shortened.
        if (target < 0 || target > static_cast<std::int64_t>(m_data.size()))
            return false;
        m_position = static_cast<std::uint32_t>(target);
        return true;
    }
    std::uint32_t getPosition() override { return m_position; }
    // Only the reported size includes the extra bytes; reads and getAvailableBytes keep to the
    // real data. With 10 bytes held and 5 extra, this answers 15 but a read still ends after 10.
    std::uint32_t getSize() override { return static_cast<std::uint32_t>(m_data.size()) + m_declaredExtra; }

private:
    int m_refCount = 1;
    std::string m_data;
    std::string m_savePath;
    std::uint32_t m_position = 0;
    std::uint32_t m_declaredExtra = 0;
    bool m_failCommit = false;
};

bool readWhole(const std::filesystem::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    // Opening a directory as a stream can succeed on Linux, hence the second check. On failure out
    // keeps its old value.
    if (!in || !std::filesystem::is_regular_file(path))
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

} // namespace

FolderFileManager::FolderFileManager(std::vector<std::string> readFolders, std::string writeFolder)
    : m_readFolders(std::move(readFolders)), m_writeFolder(std::move(writeFolder))
{
}

IStream* FolderFileManager::open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t)
{
    if (mode == FileOpenMode::OpenExisting && access == FileAccess::Read) {
        // Cleared before the search, so a failed read open reports false. Opens for writing leave
        // the flag as it was.
        m_lastOpenFromArchive = false;
        std::string data;
        if (readWhole(std::filesystem::path(m_writeFolder) / path, data)) {
            m_lastOpenFromArchive = m_servedFromArchive;
            return new MemoryFileStream(std::move(data), {}, m_declaredExtra);
        }
        for (const std::string& folder : m_readFolders)
            if (readWhole(std::filesystem::path(folder) / path, data)) {
                m_lastOpenFromArchive = m_servedFromArchive;
                return new MemoryFileStream(std::move(data), {}, m_declaredExtra);
            }
        return nullptr;
    }
    const std::filesystem::path target = std::filesystem::path(m_writeFolder) / path;
    std::error_code ec;
    // The error code overload keeps a failure, or a folder that already exists, from throwing.
    std::filesystem::create_directories(target.parent_path(), ec);
    std::string data;
    // A missing file is no error here and leaves data empty. The stream starts at position 0 even
    // with old content, so appending needs a seek to the end first.
    if (mode == FileOpenMode::OpenAlways)
        readWhole(target, data);
    // Recorded at open with the path as the caller gave it; opening the same path twice gives two
    // entries.
    m_writes.push_back(path);
    auto* stream = new MemoryFileStream(std::move(data), target.string());
    if (m_failCommits)
        stream->failCommit();
    return stream;
}

bool FolderFileManager::exists(const std::string& path) { return !resolveExisting(path, false).empty(); }

std::string FolderFileManager::resolveExisting(const std::string& path, bool)
{
    // The answer is the path as given, without the folder it was found in; an empty string means
    // no folder has it.
    if (std::filesystem::is_regular_file(std::filesystem::path(m_writeFolder) / path))
        return path;
    for (const std::string& folder : m_readFolders)
        if (std::filesystem::is_regular_file(std::filesystem::path(folder) / path))
            return path;
    return {};
}

} // namespace io::test
