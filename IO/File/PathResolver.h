#pragma once
// Finds the spelling on disk of a path whose letter case may differ.
//
// Each component is matched against its folder: an exact match first, else
// the first name in byte order that matches without regard to ASCII case
// (an ambiguous match is logged once). Folder listings are cached; a miss
// re-reads a listing when the folder changed since it was read.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace io {

// The path with every '\\' turned into '/'.
std::string withSlashes(const std::string& path);

// A relative name as the file system opens it: '\\' read as '/', empty and
// "." components dropped ("a//b/./c/" is "a/b/c"). False when a ".."
// component or a leading '/' or '\\' would reach outside the folder the name
// is relative to. Every check on a name (its kind, whether it exists) looks
// at this form, so it judges the file that will be opened.
bool normalizeRelativeName(const std::string& raw, std::string& out);

// ASCII-only case folding, the one used for matching file names.
std::string foldCase(const std::string& text);
bool equalsFolded(const std::string& a, const std::string& b);
// Negative, 0 or positive, comparing folded bytes.
int compareFolded(const std::string& a, const std::string& b);
bool startsWithFolded(const std::string& text, const std::string& prefix);
// Orders names by their folded bytes.
struct LessFolded {
    bool operator()(const std::string& a, const std::string& b) const { return compareFolded(a, b) < 0; }
};

class PathResolver {
public:
    // The path as it exists on disk ('\' read as '/'). Components that do
    // not exist keep the spelling given; exists (when given) tells whether
    // the whole path exists.
    std::string resolve(const std::string& path, bool* exists = nullptr);
    // Drops the cached listing of the folder that holds path.
    void forgetParentOf(const std::string& path);
    void forgetAll();

private:
    struct Listing {
        // (folded name, name), sorted: the first of a folded run is the
        // first match in byte order.
        std::vector<std::pair<std::string, std::string>> names;
        std::int64_t folderModifiedNs = 0;
        std::int64_t readAtNs = 0;
    };

    bool readListing(const std::string& folder, Listing& listing);
    // The name in folder that matches name without regard to case.
    bool findNoCase(const std::string& folder, const std::string& name, std::string& found);

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_cache;
    std::set<std::string> m_reported;
};

// join("a", "b") = "a/b"; join("", "b") = "b"; join("/", "b") = "/b".
std::string joinPath(const std::string& folder, const std::string& name);
// The folder part of a path as joinPath builds it ("" for a plain name, "/"
// for a name at the top).
std::string parentOf(const std::string& path);
// The last component of a path (trailing '/' ignored).
std::string lastComponent(const std::string& path);

} // namespace io
