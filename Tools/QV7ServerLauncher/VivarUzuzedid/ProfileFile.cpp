/*
 * Keeps a settings file as a list of its lines and edits single lines in place, so comments, blank
 * lines and unrecognised text survive a rewrite. A lookup finds the section header's index first,
 * then searches from there up to the next header; these indexes hold only until a line is
 * inserted. The one-call functions at the end build a fresh object each time, so nothing is cached
 * between calls and every write rewrites the whole file.
 */
#include "Tools/QV7ServerLauncher/VivarUzuzedid/ProfileFile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace VivarUzuzedid {

namespace {

// The result is a view into the caller's text and must not outlive it. The casts matter because
// isspace is undefined for negative values, which UTF-8 bytes can be where char is signed.
std::string_view trimmed(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The section name of a "[name]" line, or false.
bool sectionName(std::string_view line, std::string_view& name)
{
    line = trimmed(line);
    if (line.empty() || line.front() != '[')
        return false;
    // Whatever follows the first closing bracket is ignored: "[ Net ] x" names the section "Net".
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return false;
    name = trimmed(line.substr(1, close - 1));
    return true;
}

// Cuts a value to at most MaxValueLength bytes without splitting a UTF-8
// sequence.
std::string cutValue(std::string_view value)
{
    if (value.size() <= ProfileFile::MaxValueLength)
        return std::string(value);
    std::size_t n = ProfileFile::MaxValueLength;
    // value[n] is the first byte to be dropped. While it is a continuation byte the cut moves
    // back, so the character goes as a whole: a two-byte character at 254 and 255 leaves 254
    // bytes.
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
        --n;
    return std::string(value.substr(0, n));
}

bool hasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

void ProfileFile::parse(std::string_view text)
{
    m_lines.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_lines.emplace_back(line);
        // A final line break adds no empty line: "a\nb\n" gives two lines, as does "a\nb".
        start = end + 1;
    }
}

bool ProfileFile::load(const std::string& path)
{
    m_lines.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    char buffer[4096];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and puts the stream in a failed state, but gcount
        // still tells how many bytes arrived, so they are appended before the loop ends.
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked while reading, so an oversized file is given up at most one buffer past the
        // limit.
        if (text.size() > MaxFileSize)
            return false;
    }
    if (in.bad())
        return false;
    parse(text);
    return true;
}

std::string ProfileFile::text() const
{
    std::string out;
    // The reader drops one byte-order mark; a first line that begins with
    // another keeps it only if one goes before it.
    if (!m_lines.empty() && m_lines.front().compare(0, 3, "\xEF\xBB\xBF") == 0)
        out = "\xEF\xBB\xBF";
    // Each line ends in a bare line feed, so a file read with CR LF endings is written back
    // without the CRs.
    for (const std::string& line : m_lines) {
        out += line;
        out += '\n';
    }
    return out;
}

bool ProfileFile::save(const std::string& path) const
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const std::string contents = text();
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        // Buffered output may fail only when flushed, so the stream is tested after this and not
        // just after the write.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The block above has closed the stream by now. Until this rename the file at path is
    // untouched, so a failed write leaves the old settings as they were.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int ProfileFile::findSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view name;
        if (sectionName(m_lines[i], name) && sameName(name, trimmed(section)))
            return static_cast<int>(i);
    }
    return -1;
}

int ProfileFile::sectionEnd(int header) const
{
    // Gives the index just past the section's last line, which is the line count when no other
    // header follows.
    std::size_t i = static_cast<std::size_t>(header) + 1;
    std::string_view name;
    while (i < m_lines.size() && !sectionName(m_lines[i], name))
        ++i;
    return static_cast<int>(i);
}

int ProfileFile::findKey(int header, std::string_view key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const std::string_view line = trimmed(m_lines[static_cast<std::size_t>(i)]);
        if (line.empty() || line.front() == ';')
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        if (sameName(trimmed(line.substr(0, eq)), trimmed(key)))
            return i;
    }
    return -1;
}

std::string ProfileFile::getString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    // The fallback is trimmed and cut like a stored value, but quotes around it are kept.
    if (line < 0)
        return cutValue(trimmed(fallback));
    const std::string& text = m_lines[static_cast<std::size_t>(line)];
    // findKey accepts only lines with an equals sign, so find succeeds here. The value starts
    // after the first one: "a=b=c" reads as "b=c".
    std::string_view value = trimmed(std::string_view(text).substr(text.find('=') + 1));
    // The length test keeps a lone quote from counting as both ends. White space inside the quotes
    // survives, since trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return cutValue(value);
}

bool ProfileFile::setString(std::string_view section, std::string_view key, std::string_view value)
{
    section = trimmed(section);
    key = trimmed(key);
    // An equals sign in the key or a closing bracket in the section would end the name early on
    // reading, so the entry could not be found again.
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)
        || key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos)
        return false;
    std::string entry = std::string(key) + "=" + std::string(value);
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.empty() && !trimmed(m_lines.back()).empty())
            m_lines.emplace_back();
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::move(entry));
        return true;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        m_lines[static_cast<std::size_t>(line)] = std::move(entry);
        return true;
    }
    // After the section's last non-blank line.
    int at = sectionEnd(header);
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, at goes from 3 to 2
    // and the entry lands before the blank. The lower bound keeps it below its own header.
    while (at > header + 1 && trimmed(m_lines[static_cast<std::size_t>(at - 1)]).empty())
        --at;
    m_lines.insert(m_lines.begin() + at, std::move(entry));
    return true;
}

std::string readProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback)
{
    ProfileFile file;
    // The result can be ignored: a failed load leaves no lines, so the lookup returns the
    // fallback.
    file.load(path);
    return file.getString(section, key, fallback);
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value)
{
    ProfileFile file;
    // The probe tells a missing file, which starts out empty, from one that load refuses.
    std::ifstream probe(path, std::ios::binary);
    const bool exists = static_cast<bool>(probe);
    probe.close();
    // A file that exists but cannot be read in full is never overwritten.
    if (exists && !file.load(path))
        return false;
    if (!file.setString(section, key, value))
        return false;
    return file.save(path);
}

} // namespace VivarUzuzedid
