/*
 * Turns the tab-separated text of a back-end reply into rows of name and value pairs, and looks
 * values up in them. A field reader hands out one token at a time; parseWebResponse and
 * readRankResponse use it to reach the first "H" and then pass it on, at its current position, to
 * one shared section loop that fills the table. That loop only appends rows, so on refusal its
 * callers restore the table by cutting it back to the row count they noted beforehand.
 */
#include "Game/Persistence/WebResponseTable.h"

#include "Core/StringUtils.h"

#include <cstdlib>

namespace game {

namespace {

// The fields of a reply in order: lines split at newlines (blank lines
// skipped), each line split at tabs, empty fields kept.
class WebResponseFields {
public:
    // Keeps a reference, not a copy, so the text must outlive the reader.
    explicit WebResponseFields(const std::string& text) : m_text(text) {}

    // Line ends and tabs both end a field, but only a newline lets the next call skip further
    // newlines. "H\ta\t\tb\n\nD" gives "H", "a", an empty field, "b" and "D".
    bool next(std::string& field)
    {
        // Callers move the string away after a call, so it is put back into a known state first.
        field.clear();
        const std::size_t size = m_text.size();
        if (m_atLineStart) {
            while (m_position < size && m_text[m_position] == '\n')
                ++m_position;
            if (m_position >= size)
                return false;
        } else if (m_position >= size) {
            return false;
        }
        const std::size_t start = m_position;
        while (m_position < size && m_text[m_position] != '\t' && m_text[m_position] != '\n')
            ++m_position;
        field.assign(m_text, start, m_position - start);
        if (m_position >= size) {
            m_atLineStart = true;
        } else {
            m_atLineStart = m_text[m_position] == '\n';
            ++m_position;
        }
        return true;
    }

private:
    const std::string& m_text;
    std::size_t m_position = 0;
    bool m_atLineStart = true;
};

// Text that does not start with a number gives 0, so the caller cannot tell it from a real 0.
int webResponseAtoi(const std::string& text)
{
    return std::atoi(text.c_str());
}

WebResponseRow webResponseNamesOf(const WebResponseRow& row)
{
    WebResponseRow copy;
    copy.reserve(row.size());
    for (const WebResponsePair& p : row)
        copy.emplace_back(p.first, std::string());
    return copy;
}

int webResponsePreambleLength(int kind)
{
    switch (kind) {
    case 1: return 12;
    case 2: return 6;
    case 3: return 8;
    case 4: return 6;
    case 5: return 10;
    case 6: return 6;
    default: return 4;
    }
}

// Steps through the sections after the preamble. With rankStyle, new data
// lines take the first row's names and "H" inside the data is a value.
// False when the cell cap was passed (the caller restores the table).
bool webResponseReadSections(WebResponseTable& table, WebResponseFields& fields, bool rankStyle)
{
    // The count starts with the pairs already in the table, so the cap covers earlier replies too.
    std::vector<WebResponseRow>& rows = table.rows();
    std::size_t cells = table.cellCount();
    // Names are collected in this new row, and the first "D" fills the values of the same row
    // instead of adding one.
    rows.emplace_back();
    bool dataMode = false;
    bool sawData = false;
    std::size_t column = 0;
    std::string token;
    while (fields.next(token)) {
        if (!dataMode) {
            if (token == "D") {
                dataMode = true;
                sawData = true;
                column = 0;
            } else if (token == "$") {
                // Column names without a single data line are no result: the whole table is
                // emptied, rows from before this reply included.
                if (!sawData)
                    table.clear();
                return true;
            } else {
                // With the cap at 65536, the 65536th pair is still taken and the next one refuses
                // the reply.
                if (++cells > kWebResponseMaxCells)
                    return false;
                rows.back().emplace_back(std::move(token), std::string());
            }
            continue;
        }
        if (token == "D") {
            const WebResponseRow& names = rankStyle ? rows.front() : rows.back();
            cells += names.size();
            if (cells > kWebResponseMaxCells)
                return false;
            // The copy of the names is complete before push_back can move the rows, which would
            // leave the reference dangling.
            rows.push_back(webResponseNamesOf(names));
            column = 0;
        } else if (token == "H" && !rankStyle) {
            rows.emplace_back();
            dataMode = false;
        } else if (token == "$") {
            return true;
        } else if (column < rows.back().size()) {
            // With names a and b, the values 1, 2, 3 set a and b and the 3 is dropped; a lone 1
            // leaves b empty.
            rows.back()[column++].second = std::move(token);
        }
    }
    return true;
}

} // namespace

// The pointer leads into the row itself and holds only until that row is changed or moved.
const WebResponsePair* findColumn(const WebResponseRow* row, const std::string& name)
{
    if (!row)
        return nullptr;
    for (const WebResponsePair& p : *row)
        if (core::compareNoCase(p.first, name) == 0)
            return &p;
    return nullptr;
}

const WebResponseRow* WebResponseTable::row(std::size_t index) const
{
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

WebResponseRow* WebResponseTable::row(std::size_t index)
{
    return index < m_rows.size() ? &m_rows[index] : nullptr;
}

// A missing column and an empty value look alike here; findColumn tells them apart.
std::string WebResponseTable::value(std::size_t rowIndex, const std::string& name) const
{
    const WebResponsePair* p = findColumn(row(rowIndex), name);
    return p ? p->second : std::string();
}

// On false, name and value are left untouched.
bool WebResponseTable::pair(std::size_t rowIndex, std::size_t column, std::string& name, std::string& value) const
{
    const WebResponseRow* r = row(rowIndex);
    if (!r || column >= r->size())
        return false;
    name = (*r)[column].first;
    value = (*r)[column].second;
    return true;
}

std::size_t WebResponseTable::columnCount() const
{
    return m_rows.empty() ? 0 : m_rows.front().size();
}

void WebResponseTable::clear()
{
    m_rows.clear();
}

std::size_t WebResponseTable::cellCount() const
{
    std::size_t n = 0;
    for (const WebResponseRow& r : m_rows)
        n += r.size();
    return n;
}

bool parseWebResponse(WebResponseTable& table, const std::string& reply, int preambleKind, int* out)
{
    WebResponseFields fields(reply);
    std::string token;
    if (!fields.next(token) || token != "O")
        return false;
    const int skip = webResponsePreambleLength(preambleKind);
    for (int i = 1; i <= skip; ++i) {
        // A reply that ends inside the preamble leaves the remaining out values unwritten, so
        // callers should set them beforehand.
        if (!fields.next(token))
            break;
        if (!out)
            continue;
        if (preambleKind == 1 && (i == 6 || i == 12))
            out[i == 6 ? 0 : 1] = webResponseAtoi(token);
        else if (preambleKind == 2 && (i == 5 || i == 6))
            out[i == 5 ? 0 : 1] = webResponseAtoi(token);
    }
    while (fields.next(token)) {
        // An end mark before any section is a complete reply without rows: true, with the table
        // unchanged.
        if (token == "$")
            return true;
        if (token != "H")
            continue;
        const std::size_t rowsBefore = table.rowCount();
        if (webResponseReadSections(table, fields, false))
            return true;
        table.rows().resize(rowsBefore);
        return false;
    }
    return false;
}

void readRankResponse(WebResponseTable& table, const std::string& reply)
{
    WebResponseFields fields(reply);
    std::string token;
    while (fields.next(token)) {
        if (token == "$")
            return;
        if (token != "H")
            continue;
        const std::size_t rowsBefore = table.rowCount();
        // The caller is not told of a refusal; it shows only in the row count staying the same.
        if (!webResponseReadSections(table, fields, true))
            table.rows().resize(rowsBefore);
        return;
    }
}

} // namespace game
