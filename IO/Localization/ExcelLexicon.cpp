/*
 * Holds a table from upper-case keys to 16-bit text and fills it from two file formats: load reads
 * a tab-separated table with one language per column, loadConversions a run of key and text pairs.
 * Both take the whole file through readUnits and pass their pairs to add, where the first text for
 * a key wins. lookup puts its key into the same upper-case form, so searches ignore case, and
 * falls back to the key itself.
 */
#include "IO/Localization/ExcelLexicon.h"

#include "Core/ClassManager.h"
#include "Core/HashTable.h"
#include "Core/StringUtils.h"
#include "IO/File/Stream.h"

#include <vector>

namespace io {

ExcelLexicon* g_lexicon = nullptr;

namespace {

constexpr char16_t kTab = 9;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kBlank = 32;
constexpr char16_t kEscape = 27;

// The base holds the key. add puts only nodes of this type into the table, which is what makes the
// cast in lookup valid.
struct TextNode : core::HashNode {
    TextNode(const std::string& key, const std::u16string& value) : core::HashNode(key), text(value) {}
    std::u16string text;
};

// The file as 16-bit little-endian units; false when it cannot be opened.
bool readUnits(const std::string& path, std::vector<char16_t>& units, bool& hasByteOrderMark)
{
    FileHandle file;
    if (!file.open(path, FileOpenMode::OpenExisting, FileAccess::Read))
        return false;
    // All bytes are gathered before they are paired, since a read may return an odd count and
    // split a unit.
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const std::uint32_t got = file.read(buffer, sizeof buffer);
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    // The mark is only reported, not removed: it stays in units as the first element, and callers
    // must allow for it.
    hasByteOrderMark = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xff &&
                       static_cast<unsigned char>(bytes[1]) == 0xfe;
    units.clear();
    units.reserve(bytes.size() / 2);
    // The low byte comes first: E4 00 becomes 0x00E4. The unsigned casts keep a byte above 7F from
    // spreading its sign into the high half. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return true;
}

// Splits a row into its fields: tab-separated, leading blanks skipped; a
// carriage return ends the last field.
std::vector<std::u16string> splitRow(const std::u16string& row)
{
    // The result always has at least one field, so load may read fields[0] unchecked. A tab before
    // the row's end adds an empty field: "A", tab, blank, "B", tab, carriage return gives "A", "B"
    // and "". Blanks after a text are kept.
    std::vector<std::u16string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < row.size() && row[i] == kBlank)
            ++i;
        std::u16string field;
        while (i < row.size() && row[i] != kTab && row[i] != kCarriageReturn)
            field.push_back(row[i++]);
        fields.push_back(std::move(field));
        if (i >= row.size() || row[i] == kCarriageReturn)
            return fields;
        ++i; // the tab
    }
}

} // namespace

ExcelLexicon::ExcelLexicon() : m_entries(std::make_unique<core::HashTable>(0, kBucketCount)) {}

ExcelLexicon::~ExcelLexicon() = default;

int ExcelLexicon::addRef()
{
    return ++m_refCount;
}

int ExcelLexicon::getRefCount()
{
    return m_refCount;
}

int ExcelLexicon::release()
{
    // The count is copied because the member is gone once the object has deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* ExcelLexicon::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdExcelLexicon)
        return this;
    return nullptr;
}

// The key must already be upper-case, or lookup will not find it. A key that is present keeps its
// old text and the result is false.
bool ExcelLexicon::add(const std::string& upperKey, const std::u16string& text)
{
    const int bucket = static_cast<int>(m_entries->bucketOf(upperKey));
    if (m_entries->contains(upperKey, bucket))
        return false;
    m_entries->insertFront(bucket, new TextNode(upperKey, text));
    return true;
}

std::u16string ExcelLexicon::lookup(const std::string& key)
{
    const std::string upper = core::toUpper(key);
    const int bucket = static_cast<int>(m_entries->bucketOf(upper));
    if (auto* node = static_cast<TextNode*>(m_entries->find(upper, bucket)))
        return node->text;
    // The fallback uses the key as given, not its upper-case form: "menu_ok" without an entry
    // comes back as "menu_ok".
    return core::toWide(key);
}

bool ExcelLexicon::load(const std::string& path, const std::string& language)
{
    std::vector<char16_t> units;
    bool byteOrderMark = false;
    if (!readUnits(path, units, byteOrderMark))
        return false;

    // Rows end at a line feed. Reading stops at the end of the file or at the
    // first empty row.
    std::vector<std::u16string> rows;
    std::size_t i = 0;
    while (i < units.size()) {
        std::u16string row;
        while (i < units.size() && units[i] != kLineFeed)
            row.push_back(units[i++]);
        if (i < units.size())
            ++i; // the line feed
        // With carriage return and line feed as line end, an empty line leaves a lone carriage
        // return, so that counts as empty too.
        if (row.empty() || (row.size() == 1 && row[0] == kCarriageReturn))
            break;
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return false;

    const std::vector<std::u16string> header = splitRow(rows[0]);
    std::size_t column = 0;
    bool found = false;
    // With the header Key, English, German and the language "german", column becomes 2; a later
    // row with only two fields is then skipped. The first matching column wins.
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (core::equalsNoCase(core::toNarrow(header[c]), language)) {
            column = c;
            found = true;
            break;
        }
    }
    // Column 0 holds the keys, so it cannot serve as a language. A byte-order mark left in the
    // first header field therefore does not matter.
    if (!found || column == 0)
        return false;

    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::u16string> fields = splitRow(rows[r]);
        // A row that ends before the language column has no text to add.
        if (fields.size() <= column)
            continue;
        add(core::toUpper(core::toNarrow(fields[0])), fields[column]);
    }
    return true;
}

// Unlike load, this insists on the byte-order mark. Pairs added before a false return stay in the
// table.
bool ExcelLexicon::loadConversions(const std::string& path)
{
    std::vector<char16_t> units;
    bool byteOrderMark = false;
    if (!readUnits(path, units, byteOrderMark) || !byteOrderMark)
        return false;

    std::size_t i = 1; // after the byte-order mark
    // Reads up to the escape unit (consumed), then skips one more unit.
    auto readItem = [&](std::u16string& item) {
        item.clear();
        // With any unit u behind each escape, A, escape, u, b, escape, u yields the key "A" and
        // then the text "b". If the file ends before u, the item counts as unread.
        while (i < units.size() && units[i] != kEscape)
            item.push_back(units[i++]);
        if (i >= units.size())
            return false;
        ++i; // the escape
        if (i >= units.size())
            return false;
        ++i; // the unit after it
        return true;
    };

    while (i < units.size()) {
        std::u16string key;
        std::u16string text;
        const bool keyRead = readItem(key);
        if (key.empty() || !keyRead)
            return false;
        const bool textRead = readItem(text);
        if (text.empty() || !textRead)
            return false;
        std::string narrow = core::toNarrow(key);
        // This key ends the reading with false. It is compared before upper-casing, so only the
        // lower-case spelling matches.
        if (narrow == "no_conversion_exists")
            return false;
        // Only the part before the first blank serves as key: "alpha beta" is stored under
        // "ALPHA".
        const auto blank = narrow.find(' ');
        if (blank != std::string::npos)
            narrow.erase(blank);
        add(core::toUpper(narrow), text);

        // Separators between pairs are skipped here, or they would become the start of the next
        // key.
        while (i < units.size() &&
               (units[i] == kTab || units[i] == kLineFeed || units[i] == kCarriageReturn || units[i] == kBlank))
            ++i;
        // A lone unit at the very end does not start another pair.
        if (i + 1 == units.size())
            break;
    }
    return true;
}

void* createExcelLexicon(int interfaceId, core::IRefCounted* outer)
{
    // The lexicon cannot be created as part of an outer object, so such a request gets null before
    // anything is allocated.
    if (outer)
        return nullptr;
    return core::queryNewObject(new ExcelLexicon(), interfaceId);
}

} // namespace io
