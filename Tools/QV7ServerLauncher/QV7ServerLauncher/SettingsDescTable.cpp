/*
 * Reads a tab-separated table of 16-bit text and turns one named column into a lookup from setting
 * name to description. load fetches the bytes and setBuffer decodes them; selectColumn must
 * follow, as it fills the map that getDescription searches. The decoded text is kept, so another
 * column can be selected without loading again. Names and results are UTF-8, and the two
 * conversion functions bridge the widths.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/SettingsDescTable.h"

#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"

#include <vector>

namespace launcher {

namespace {

bool isLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// The fields of one line: blanks at a field's start are dropped, the field
// ends at the next tab.
std::vector<std::u16string_view> fieldsOf(std::u16string_view line)
{
    // The views point into the caller's text, so they are valid only as long as it is. "a", tab, "
    // b", tab gives three fields, "a", "b" and an empty one; blanks at a field's end stay.
    std::vector<std::u16string_view> fields;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && line[at] == u' ')
            ++at;
        const std::size_t tab = line.find(u'\t', at);
        fields.push_back(line.substr(at, tab == std::u16string_view::npos ? std::u16string_view::npos : tab - at));
        if (tab == std::u16string_view::npos)
            break;
        at = tab + 1;
    }
    return fields;
}

// Folds ASCII letters only and ignores the locale; bytes of multi-byte characters must match
// exactly.
char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

} // namespace

// UTF-16 to UTF-8. One unpaired surrogate makes the whole result kNoConversion, and what was
// converted before it is dropped.
std::string CSettingsDescTable::wideToNarrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return kNoConversion;
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second half is
            // consumed here, hence the extra step of i.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return kNoConversion;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Six bits go into each following byte: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// UTF-8 to UTF-16. Malformed input never stops it: each offending byte becomes U+FFFD and decoding
// resumes at the next byte.
std::u16string CSettingsDescTable::narrowToWide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t c = 0;
        int extra = 0;
        if (byte < 0x80) {
            c = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            extra = 1;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            extra = 2;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            extra = 3;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // The sequence's last byte sits at i + extra, so one cut off by the end of the text fails
        // before anything past the end is read.
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (next & 0x3F);
        }
        // Smallest value that needs each length; anything lower is an overlong form. C0 80 decodes
        // to 0, below 0x80, and so yields two U+FFFD, one for each byte.
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Splits into a surrogate pair, the reverse of the joining in wideToNarrow.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The old text is dropped first, so after a failure selectColumn returns false too. Needs the file
// manager, which must be set up beforehand.
bool CSettingsDescTable::load(const std::string& path)
{
    m_buffer.clear();
    m_length = 0;
    m_loaded = false;
    if (!io::g_fileManager)
        return false;
    io::IStream* stream =
        io::g_fileManager->open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read, 0);
    if (!stream)
        return false;
    std::string bytes;
    std::vector<char> piece(kReadPiece);
    while (true) {
        const std::uint32_t n = stream->read(piece.data(), kReadPiece);
        if (n == 0)
            break;
        bytes.append(piece.data(), n);
        // A short read alone is not the end; reading stops only when the stream also reports
        // nothing left, or returns no bytes.
        if (n < kReadPiece && stream->getAvailableBytes() == 0)
            break;
    }
    stream->release();
    setBuffer(bytes);
    return true;
}

void CSettingsDescTable::setBuffer(std::string_view bytes)
{
    // Counts bytes, while m_buffer holds characters: 5 bytes give a length of 5 and 2 characters.
    m_length = static_cast<std::uint32_t>(bytes.size());
    m_buffer.clear();
    // Two bytes per character, low byte first; an odd last byte is dropped.
    m_buffer.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        m_buffer += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
    m_loaded = true;
}

// The first line that is not empty is the header, and the later ones are entries keyed by their
// first field. The previous column's entries are cleared even when this fails.
bool CSettingsDescTable::selectColumn(const std::string& columnName)
{
    m_descriptions.clear();
    if (!m_loaded)
        return false;
    const std::u16string_view text(m_buffer);
    std::size_t position = 0;
    bool found = false;
    std::size_t at = 0;
    while (at < text.size()) {
        // Skips whole runs of line ends, so CR LF pairs and empty lines produce no entries.
        while (at < text.size() && isLineEnd(text[at]))
            ++at;
        if (at >= text.size())
            break;
        std::size_t end = at;
        while (end < text.size() && !isLineEnd(text[end]))
            ++end;
        const std::vector<std::u16string_view> fields = fieldsOf(text.substr(at, end - at));
        at = end;
        if (!found) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (equalsNoCase(wideToNarrow(fields[i]), columnName)) {
                    position = i;
                    found = true;
                    break;
                }
            }
            // Column 0 holds the keys, so it can't serve as the description column.
            if (!found || position == 0) {
                m_descriptions.clear();
                return false;
            }
            continue;
        }
        const std::string key = wideToNarrow(fields[0]);
        // A line too short for the column gets an empty description, and a repeated key keeps the
        // last one.
        m_descriptions[key] = position < fields.size() ? std::u16string(fields[position]) : std::u16string();
    }
    return true;
}

// Unlike the header search, the lookup is case-sensitive. An unknown name is returned itself, with
// malformed UTF-8 bytes replaced by U+FFFD on the way through both conversions.
std::string CSettingsDescTable::getDescription(const std::string& name) const
{
    const auto it = m_descriptions.find(name);
    if (it != m_descriptions.end())
        return wideToNarrow(it->second);
    return wideToNarrow(narrowToWide(name));
}

} // namespace launcher
