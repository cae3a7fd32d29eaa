/*
 * Formats text, compares and maps case byte by byte, takes paths apart and rewrites them, and
 * converts between Latin-1, UTF-16 and UTF-8. The compare and equals functions go through
 * compareFolded, while findNoCase searches copies made by toLower, which maps five accented
 * letters as well. Narrow and wide variants of several path functions share templates.
 */
#include "Core/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace core {

const char* const kFormatStringTooLong = "WARNING: The original message was too long for formatString(). \n";

std::string formatString(const char* format, ...)
{
    thread_local char buffer[kFormatStringMax + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs: 4095 characters still fit beside the
    // terminating null, while 4096 or a negative error result gives the warning text.
    if (written < 0 || static_cast<std::size_t>(written) > kFormatStringMax)
        return kFormatStringTooLong;
    return std::string(buffer, static_cast<std::size_t>(written));
}

namespace {

inline unsigned char foldLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

inline unsigned char foldUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// The five accented Latin-1 letters that case mapping knows, small and
// capital.
constexpr unsigned char kSmallAccented[] = {0xE5, 0xE4, 0xF6, 0xFC, 0xE9};
constexpr unsigned char kCapitalAccented[] = {0xC5, 0xC4, 0xD6, 0xDC, 0xC9};

// Returns the difference of the first folded bytes that differ within limit: "Ab" against "aC"
// gives 98 - 99 = -1. A text that ends first is the smaller, so "ab" sorts before "abc". Lengths
// are passed in, so null characters inside a std::string take part.
int compareFolded(const char* a, std::size_t lengthA, const char* b, std::size_t lengthB, std::size_t limit)
{
    std::size_t i = 0;
    for (; i < limit; ++i) {
        const bool endA = i >= lengthA;
        const bool endB = i >= lengthB;
        if (endA || endB)
            return endA && endB ? 0 : (endA ? -1 : 1);
        const int ca = foldLower(static_cast<unsigned char>(a[i]));
        const int cb = foldLower(static_cast<unsigned char>(b[i]));
        // Folded values lie between 0 and 255, so the subtraction cannot overflow and bytes from
        // 0x80 up sort after ASCII.
        if (ca != cb)
            return ca - cb;
    }
    return 0;
}

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

template <class Str>
Str extensionOf(const Str& path)
{
    const auto dot = path.rfind(typename Str::value_type('.'));
    if (dot == Str::npos)
        return Str();
    // Two dots in a row give no extension: in "a..txt" the last dot is at 2 with another before
    // it. A plain ".." skips this test and gets an empty text from substr.
    if (dot >= 2 && path[dot - 1] == typename Str::value_type('.'))
        return Str();
    return path.substr(dot + 1);
}

template <class Str>
Str directoryOf(const Str& path, typename Str::value_type separator)
{
    using C = typename Str::value_type;
    // The zero ends the list, because this find_last_of overload reads a null-terminated array.
    const C separators[] = {C('/'), C('\\'), C(0)};
    const auto last = path.find_last_of(separators);
    if (last == Str::npos)
        return Str();
    Str result = path.substr(0, last);
    result += separator;
    return result;
}

template <class Str>
void replaceSeparators(Str& path, typename Str::value_type separator)
{
    using C = typename Str::value_type;
    for (auto& c : path) {
        if (c == C('/') || c == C('\\'))
            c = separator;
    }
}

} // namespace

int compareNoCase(const char* a, const char* b)
{
    return compareFolded(a, std::strlen(a), b, std::strlen(b), kNoLimit);
}

int compareNoCase(const std::string& a, const std::string& b)
{
    return compareFolded(a.data(), a.size(), b.data(), b.size(), kNoLimit);
}

// strnlen looks at no more than n characters, so an argument holding at least n needs no
// terminating null.
int compareNoCaseN(const char* a, const char* b, std::size_t n)
{
    return compareFolded(a, strnlen(a, n), b, strnlen(b, n), n);
}

int compareNoCaseN(const std::string& a, const std::string& b, std::size_t n)
{
    return compareFolded(a.data(), a.size(), b.data(), b.size(), n);
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && compareFolded(a.data(), a.size(), b.data(), b.size(), kNoLimit) == 0;
}

bool equalsNoCaseN(const std::string& a, const std::string& b, std::size_t n)
{
    return compareFolded(a.data(), a.size(), b.data(), b.size(), n) == 0;
}

// Case mapping is byte for byte, so a position in the lower-cased copy also holds in text. An
// empty searched text is found at 0. Unlike compareNoCase, this matches Latin-1 Å with å.
int findNoCase(const std::string& text, const std::string& searched)
{
    const std::string lowerText = toLower(text);
    const std::string lowerSearched = toLower(searched);
    const auto pos = lowerText.find(lowerSearched);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

const std::string& emptyString()
{
    // The object is never deleted, so the reference stays valid even while other statics are
    // destroyed at exit.
    static const std::string* empty = new std::string();
    return *empty;
}

void toUpperInPlace(std::string& s)
{
    for (auto& ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned char mapped = foldUpper(c);
        for (std::size_t i = 0; i < sizeof(kSmallAccented); ++i) {
            if (c == kSmallAccented[i])
                mapped = kCapitalAccented[i];
        }
        ch = static_cast<char>(mapped);
    }
}

void toLowerInPlace(std::string& s)
{
    for (auto& ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned char mapped = foldLower(c);
        for (std::size_t i = 0; i < sizeof(kCapitalAccented); ++i) {
            if (c == kCapitalAccented[i])
                mapped = kSmallAccented[i];
        }
        ch = static_cast<char>(mapped);
    }
}

std::string toUpper(const std::string& s)
{
    std::string copy = s;
    toUpperInPlace(copy);
    return copy;
}

std::string toLower(const std::string& s)
{
    std::string copy = s;
    toLowerInPlace(copy);
    return copy;
}

std::string getFileExtension(const std::string& path)
{
    return extensionOf(path);
}

std::u16string getFileExtensionW(const std::u16string& path)
{
    return extensionOf(path);
}

std::string getFileName(const std::string& path)
{
    const auto last = path.find_last_of("/\\");
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string getFileNameWithoutExtension(const std::string& path)
{
    // Taking the file name first keeps a dot in a directory name from matching: "a.b/c" gives "c",
    // and "a/b.tar.gz" gives "b.tar".
    std::string name = getFileName(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::string getDirectory(const std::string& path, char separator)
{
    return directoryOf(path, separator);
}

std::u16string getDirectoryW(const std::u16string& path, char16_t separator)
{
    return directoryOf(path, separator);
}

void replaceSlashes(std::string& path, char separator)
{
    replaceSeparators(path, separator);
}

void replaceSlashes(std::u16string& path, char16_t separator)
{
    replaceSeparators(path, separator);
}

std::string withSlashesReplaced(const std::string& path, char separator)
{
    std::string copy = path;
    replaceSlashes(copy, separator);
    return copy;
}

// An empty path stays empty instead of becoming a lone separator. Separators are unified before
// the last character is tested, so "a\" with '/' becomes "a/" and gets no second one.
void appendSeparator(std::string& path, char separator)
{
    if (path.empty())
        return;
    replaceSlashes(path, separator);
    if (path.back() != separator)
        path += separator;
}

std::string appendSeparatorCopy(const std::string& path, char separator)
{
    std::string copy = path;
    appendSeparator(copy, separator);
    return copy;
}

void collapseDoubleSlashes(std::string& path)
{
    // One pass leaves no "//": each run of slashes becomes a single one.
    std::string::size_type out = 0;
    for (std::string::size_type in = 0; in < path.size(); ++in) {
        // The test looks at the last character written, and out never passes in, so the text can
        // be compacted in place.
        if (path[in] == '/' && out > 0 && path[out - 1] == '/')
            continue;
        path[out++] = path[in];
    }
    path.resize(out);
}

// Each round cuts one "/../" together with the name before it, then starts again because the cut
// can leave a leading slash. In "a/b/../c" up is 3 and from is 1, so five characters go and "a/c"
// remains; "a/../b" becomes "/b" and then "b". Each cut shortens the text, so the loop ends.
void normalizePath(std::string& path)
{
    for (;;) {
        collapseDoubleSlashes(path);
        if (!path.empty() && path[0] == '/')
            path.erase(0, 1);
        const auto up = path.find("/../");
        if (up == std::string::npos)
            return;
        std::string::size_type from = 0;
        if (up > 0) {
            const auto slash = path.rfind('/', up - 1);
            if (slash != std::string::npos)
                from = slash;
        }
        // Remove [from, up + 3): the slash after the dots stays.
        path.erase(from, up + 3 - from);
    }
}

bool isAbsolutePath(const std::string& path)
{
    return path.find(":\\") != std::string::npos || path.find(":/") != std::string::npos;
}

std::string& replaceAll(std::string& text, const std::string& searched, const std::string& replacement)
{
    // An empty searched text would match at every position and the loop would never end.
    if (searched.empty())
        return text;
    std::string::size_type pos = 0;
    while ((pos = text.find(searched, pos)) != std::string::npos) {
        text.replace(pos, searched.size(), replacement);
        // Stepping over the inserted text keeps it from matching again: replacing "a" by "aa" in
        // "aa" gives "aaaa" and stops.
        pos += replacement.size();
    }
    return text;
}

std::string toNarrow(const std::u16string& wide)
{
    std::string narrow;
    narrow.reserve(wide.size());
    for (const char16_t c : wide) {
        if (c > 0xFF)
            return "no_conversion_exists";
        narrow += static_cast<char>(static_cast<unsigned char>(c));
    }
    return narrow;
}

// Going through unsigned char keeps byte 0xE9 at U+00E9; a signed char would be extended to
// 0xFFE9.
std::u16string toWide(const std::string& narrow)
{
    std::u16string wide;
    wide.reserve(narrow.size());
    for (const char c : narrow)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The first byte carries the length mark and the top bits, each further byte six bits: U+20AC
// becomes 0xE2 0x82 0xAC. Nothing is checked here, so callers must filter out surrogates first.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00.
void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

} // namespace

std::string utf8FromWide(const std::u16string& wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate counts only with a low one right after it, and ++i consumes that
            // second unit. Otherwise the high one alone is replaced and the next unit is read on
            // its own.
            if (i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
                const char32_t low = wide[++i];
                appendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
            } else {
                appendUtf8(out, kReplacement);
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string wideFromUtf8(const std::string& utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        // Leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values
        // past U+10FFFF. They end in the last branch with stray continuation bytes, one
        // replacement each.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1; cp = lead & 0x1F; minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2; cp = lead & 0x0F; minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3; cp = lead & 0x07; minimum = 0x10000;
        } else {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int read = 0;
        // Stops at the first byte that is no continuation and leaves it for the next round: 0xE2
        // 0x41 gives U+FFFD and then 'A'.
        while (read < extra && j < n && (s[j] & 0xC0) == 0x80) {
            cp = (cp << 6) | (s[j] & 0x3F);
            ++j;
            ++read;
        }
        // A truncated or overlong sequence, a surrogate or a value past
        // U+10FFFF becomes one replacement character for the bytes consumed.
        if (read < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out += static_cast<char16_t>(kReplacement);
        else
            appendUtf16(out, cp);
        i = j;
    }
    return out;
}

} // namespace core
