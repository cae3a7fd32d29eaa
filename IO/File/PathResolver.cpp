/*
 * Maps a path typed in any ASCII letter case to the names the disk holds, and supplies the string
 * helpers for it. resolve first tries the path as given, then walks it component by component and
 * asks findNoCase about a component the disk lacks under that spelling. findNoCase searches folder
 * listings cached in m_cache, which readListing fills; m_mutex guards that cache and m_reported.
 * Code that adds or removes files can drop outdated listings with forgetParentOf or forgetAll.
 */
#include "IO/File/PathResolver.h"

#include "Core/DebugMessage.h"
#include "Platform/File.h"

#include <algorithm>

namespace io {

namespace {

// A listing read less than this after its folder last changed may miss a
// change made within the same file-time tick: it is read again on a miss.
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;
// Reaching this many folders empties the whole cache; nothing is evicted singly.
constexpr std::size_t kMaxCachedFolders = 8192;

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole and the locale plays no part.
char foldChar(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// The length stays the same; ZipArchive::lookup relies on that when it cuts a prefix off the
// original path.
std::string withSlashes(const std::string& path)
{
    std::string copy = path;
    std::replace(copy.begin(), copy.end(), '\\', '/');
    return copy;
}

// On false, out may hold the components before the refused one: "a/../b" leaves "a". An empty
// name, or ".", gives true with out empty.
bool normalizeRelativeName(const std::string& raw, std::string& out)
{
    out.clear();
    if (!raw.empty() && (raw[0] == '/' || raw[0] == '\\'))
        return false;
    std::size_t start = 0;
    while (start <= raw.size()) {
        std::size_t end = raw.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = raw.size();
        const std::size_t length = end - start;
        if (length == 2 && raw.compare(start, 2, "..") == 0)
            return false;
        if (length > 0 && !(length == 1 && raw[start] == '.')) {
            if (!out.empty())
                out += '/';
            out.append(raw, start, length);
        }
        start = end + 1;
    }
    return true;
}

std::string foldCase(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded)
        c = foldChar(c);
    return folded;
}

bool equalsFolded(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && compareFolded(a, b) == 0;
}

int compareFolded(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, or bytes from 0x80 up would sort before ASCII where char is
        // signed.
        const auto ca = static_cast<unsigned char>(foldChar(a[i]));
        const auto cb = static_cast<unsigned char>(foldChar(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool startsWithFolded(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (foldChar(text[i]) != foldChar(prefix[i]))
            return false;
    }
    return true;
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// "a/b/" gives "a" and "/x" gives "/". forgetParentOf needs the result to equal the folder string
// that findNoCase used as cache key.
std::string parentOf(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}

std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool PathResolver::readListing(const std::string& folder, Listing& listing)
{
    platform::FileStatus status;
    // The clock and the folder's time are taken before the names are read. A change made during
    // the listing then leaves the older time stored, so a later miss can see the difference.
    const std::int64_t now = platform::wallClockNanoseconds();
    if (!platform::getFileStatus(folder, status) || !status.isDirectory)
        return false;
    std::vector<platform::DirectoryEntry> entries;
    if (!platform::listDirectory(folder, entries))
        return false;
    listing.names.clear();
    listing.names.reserve(entries.size());
    // std::move is just a cast here: foldCase has read the name before the pair takes it over.
    for (auto& entry : entries)
        listing.names.emplace_back(foldCase(entry.name), std::move(entry.name));
    std::sort(listing.names.begin(), listing.names.end());
    listing.folderModifiedNs = status.modifiedNs;
    listing.readAtNs = now;
    return true;
}

bool PathResolver::findNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    const std::string folded = foldCase(name);
    auto search = [&](const Listing& listing) {
        auto range = std::equal_range(listing.names.begin(), listing.names.end(), std::make_pair(folded, std::string()),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        if (range.first == range.second)
            return false;
        found = range.first->second;
        if (std::next(range.first) != range.second) {
            // The folded key makes "Readme" and "README" one report.
            const std::string key = joinPath(folder, folded);
            if (m_reported.insert(key).second) {
                QV_LOG << "File name " << joinPath(folder, name) << " matches "
                       << std::distance(range.first, range.second) << " names that differ only in case; using "
                       << joinPath(folder, found);
            }
        }
        return true;
    };

    std::lock_guard<std::mutex> lock(m_mutex);
    auto cached = m_cache.find(folder);
    if (cached != m_cache.end()) {
        if (search(cached->second))
            return true;
        // A miss: trust the listing only while its folder is unchanged.
        platform::FileStatus status;
        if (!platform::getFileStatus(folder, status))
            return false;
        const Listing& listing = cached->second;
        // A folder changed at 10.0 s and listed at 10.5 s is read again, as 0.5 s is under the
        // window; had it been listed at 12.5 s, the miss would stand.
        if (status.modifiedNs == listing.folderModifiedNs &&
            listing.readAtNs - listing.folderModifiedNs >= kRacyWindowNs)
            return false;
    }
    if (m_cache.size() >= kMaxCachedFolders)
        m_cache.clear();
    Listing fresh;
    if (!readListing(folder, fresh)) {
        // The folder is gone or unreadable, so its old names must not answer later lookups.
        m_cache.erase(folder);
        return false;
    }
    Listing& stored = m_cache[folder] = std::move(fresh);
    return search(stored);
}

std::string PathResolver::resolve(const std::string& path, bool* exists)
{
    std::string given = path;
    std::replace(given.begin(), given.end(), '\\', '/');
    if (exists)
        *exists = false;
    if (given.empty())
        return given;

    platform::FileStatus status;
    if (platform::getFileStatus(given, status)) {
        if (exists)
            *exists = true;
        return given;
    }

    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= given.size()) {
        std::size_t slash = given.find('/', start);
        if (slash == std::string::npos)
            slash = given.size();
        std::string part = given.substr(start, slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
        start = slash + 1;
    }

    std::string current = given[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = joinPath(current, part);
        // ".." is appended as it stands, without a search in a listing.
        if (part == ".." || platform::getFileStatus(candidate, status)) {
            current = std::move(candidate);
            continue;
        }
        std::string found;
        if (findNoCase(current, part, found)) {
            current = joinPath(current, found);
            continue;
        }
        // Missing from here on: the rest keeps the spelling given.
        for (std::size_t j = i; j < parts.size(); ++j)
            current = joinPath(current, parts[j]);
        return current;
    }
    // A name may come from a cached listing although its file is gone since, so the disk is asked
    // once more.
    if (exists)
        *exists = platform::getFileStatus(current, status);
    return current;
}

void PathResolver::forgetParentOf(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.erase(parentOf(path));
}

// m_reported is kept, so an ambiguity already logged is not logged again.
void PathResolver::forgetAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache.clear();
}

} // namespace io
