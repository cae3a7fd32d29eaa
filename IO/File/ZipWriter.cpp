/*
 * Builds an archive in a temporary file in the target's folder and gives it the target's name only
 * once every step has succeeded. A successful open must come first, since add and close return
 * false without an open zip handle. A failed entry is remembered, so the later close discards the
 * whole archive. The failure paths, a repeated open and the destructor share abandon for cleanup.
 */
#include "IO/File/ZipWriter.h"

#include "IO/File/PathResolver.h"
#include "Platform/File.h"

#include <chrono>
#include <zip.h>
#include <zlib.h>

namespace io {

namespace {

// A file time (100 ns units since 1601) as the calendar date a zip entry
// keeps (1980 at the earliest).
tm_zip zipDateOf(const FileTime& time)
{
    using namespace std::chrono;
    constexpr std::int64_t kEpochDifference = 11644473600LL; // 1601 to 1970 in seconds
    // Ticks become whole seconds: 116444736000000000 gives 11644473600, less the difference 0,
    // which is 1970-01-01 and so ends up as 1980-01-01 below.
    const std::int64_t seconds = static_cast<std::int64_t>(time.value() / 10000000ULL) - kEpochDifference;
    const sys_seconds point{std::chrono::seconds(seconds)};
    // floor rounds down even before 1970, so the time of day stays within 0 to 24 hours.
    const sys_days day = floor<days>(point);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{point - day};
    tm_zip out{};
    const int year = static_cast<int>(date.year());
    if (year < 1980 || year > 2107) {
        out.tm_year = 1980;
        out.tm_mday = 1;
        return out;
    }
    out.tm_year = static_cast<uInt>(year);
    // tm_mon counts from 0, so March is stored as 2.
    out.tm_mon = static_cast<uInt>(unsigned(date.month()) - 1);
    out.tm_mday = static_cast<uInt>(unsigned(date.day()));
    out.tm_hour = static_cast<uInt>(clock.hours().count());
    out.tm_min = static_cast<uInt>(clock.minutes().count());
    out.tm_sec = static_cast<uInt>(clock.seconds().count());
    return out;
}

} // namespace

ZipWriter::~ZipWriter()
{
    abandon();
}

bool ZipWriter::open(const std::string& diskPath, bool keepExisting)
{
    abandon();
    // abandon leaves this flag alone, so a failure in an earlier archive has to be cleared here.
    m_failed = false;
    m_target = diskPath;
    platform::File temporary;
    if (!temporary.createTemporary(parentOf(diskPath), "." + lastComponent(diskPath) + ".", m_temporary))
        return false;
    bool append = false;
    platform::FileStatus status;
    if (keepExisting && platform::getFileStatus(diskPath, status) && status.isRegular) {
        platform::File existing;
        if (!existing.open(diskPath, true, false, platform::OpenDisposition::OpenExisting) ||
            !temporary.copyFrom(existing)) {
            temporary.close();
            abandon();
            return false;
        }
        // An empty file has no zip directory to append to, so it is treated as a new archive.
        append = status.size > 0;
    }
    if (!temporary.close()) {
        abandon();
        return false;
    }
    m_zip = zipOpen64(m_temporary.c_str(), append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!m_zip) {
        abandon();
        return false;
    }
    return true;
}

bool ZipWriter::add(const std::string& name, const void* data, std::uint32_t size, const FileTime& modified)
{
    if (!m_zip || name.empty())
        return false;
    zip_fileinfo info{};
    info.tmz_date = zipDateOf(modified);
    const int level = m_level >= 0 && m_level <= 9 ? m_level : Z_DEFAULT_COMPRESSION;
    const int method = level == 0 ? 0 : Z_DEFLATED;
    zipFile zip = static_cast<zipFile>(m_zip);
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0) != ZIP_OK) {
        m_failed = true;
        return false;
    }
    bool ok = size == 0 || zipWriteInFileInZip(zip, data, size) == ZIP_OK;
    // The entry is closed even after a failed write; ok comes last so that it cannot skip the
    // call.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    if (!ok)
        m_failed = true;
    return ok;
}

bool ZipWriter::close()
{
    if (!m_zip)
        return false;
    const bool closed = zipClose(static_cast<zipFile>(m_zip), nullptr) == ZIP_OK;
    // zipClose has released the handle even on failure; clearing it keeps abandon from closing it
    // twice.
    m_zip = nullptr;
    if (!closed || m_failed) {
        abandon();
        return false;
    }
    platform::File written;
    // The data is synced before the rename, so the target's name does not get contents that are
    // still unwritten.
    const bool synced = written.open(m_temporary, false, true, platform::OpenDisposition::OpenExisting) &&
                        written.setPermissions(0644) && written.syncData() && written.close();
    if (!synced || platform::renamePath(m_temporary, m_target, true) != platform::RenameResult::Ok) {
        abandon();
        return false;
    }
    m_temporary.clear();
    return true;
}

void ZipWriter::abandon()
{
    if (m_zip) {
        // The result doesn't matter, because the file is deleted next.
        zipClose(static_cast<zipFile>(m_zip), nullptr);
        m_zip = nullptr;
    }
    if (!m_temporary.empty()) {
        platform::removeFile(m_temporary);
        m_temporary.clear();
    }
}

} // namespace io
