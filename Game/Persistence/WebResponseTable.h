#pragma once
// The table a reply of the statistics web back-end is read into, and the
// readers of that reply format.
//
// A reply is lines of tab-separated fields: a status line "O" (or "E" and a
// code), a preamble, then sections opened by "H" and column names, rows
// opened by "D" and their values, and "$" at the end. All sections' rows go
// into one list; the first row of a section holds its names with the values
// of its first data line. An empty field keeps its column (the back-end
// writes every field, empty ones too); blank lines are skipped.
//
// A table holds at most kWebResponseMaxCells pairs; a reply that would need
// more is refused and leaves the table as it was.

#include <string>
#include <utility>
#include <vector>

namespace game {

constexpr std::size_t kWebResponseMaxCells = 1u << 16;

using WebResponsePair = std::pair<std::string, std::string>;
using WebResponseRow = std::vector<WebResponsePair>;

// The first pair whose name equals the name without regard to case, or none.
const WebResponsePair* findColumn(const WebResponseRow* row, const std::string& name);

class WebResponseTable {
public:
    std::size_t rowCount() const { return m_rows.size(); }
    // None when out of range.
    const WebResponseRow* row(std::size_t index) const;
    WebResponseRow* row(std::size_t index);
    // The value of the named column, or an empty text when the row or the
    // column is missing.
    std::string value(std::size_t rowIndex, const std::string& name) const;
    // False when either index is out of range.
    bool pair(std::size_t rowIndex, std::size_t column, std::string& name, std::string& value) const;
    // The number of pairs of row 0; 0 when empty.
    std::size_t columnCount() const;
    void clear();

    // For the readers.
    std::vector<WebResponseRow>& rows() { return m_rows; }
    std::size_t cellCount() const;

private:
    std::vector<WebResponseRow> m_rows;
};

// Reads a reply into the table (appending). Preamble kinds give the number
// of tokens after "O" that are skipped: 0 (and any kind not listed) 4,
// 1 12, 2 6, 3 8, 4 6, 5 10, 6 6. Kinds 1 and 2 store two of them, converted
// as the C library's atoi does, in out[0] and out[1] when out is given
// (tokens 6 and 12, and 5 and 6, counting from 1). False when the first
// token is not "O", when the reply ends before a section starts, or when
// the reply is too large for the table (then the table is as before).
bool parseWebResponse(WebResponseTable& table, const std::string& reply, int preambleKind, int* out = nullptr);

// The rank information's reader: no preamble (tokens before the first "H"
// are ignored, a "$" there ends the reading), every new data line takes the
// names of the table's first row, and "H" inside the data is a value.
void readRankResponse(WebResponseTable& table, const std::string& reply);

} // namespace game
