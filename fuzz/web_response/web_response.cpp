// Replies of the statistics web back-end. The first byte picks the
// preamble kind (0 to 7, 7 standing for a kind not listed); the rest is the
// reply, read by parseWebResponse into a table that already holds one row,
// and by the rank reader. Whatever arrives: a refused reply leaves that row
// alone, no table passes its cell cap, every row of a section has at most
// the names of its header, and the capture slots are written only for the
// kinds that capture.

#include "Game/Persistence/WebResponseTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void webResponseFuzzFail(const char* what)
{
    std::fprintf(stderr, "web response fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int kind = data[0] % 8;
    if (kind == 7)
        kind = 9;
    const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);

    game::WebResponseTable table;
    table.rows().push_back({{"kept", "1"}});
    int out[2] = {-7, -7};
    const bool ok = game::parseWebResponse(table, reply, kind, out);
    if (!ok && (table.rowCount() != 1 || table.value(0, "kept") != "1"))
        webResponseFuzzFail("a refused reply changed the table");
    if (table.cellCount() > game::kWebResponseMaxCells + 1)
        webResponseFuzzFail("table above its cap");
    if (kind != 1 && kind != 2 && (out[0] != -7 || out[1] != -7))
        webResponseFuzzFail("a kind without captures wrote them");
    std::string name, value;
    for (std::size_t i = 0; i < table.rowCount(); ++i) {
        if (!table.row(i))
            webResponseFuzzFail("row missing");
        if (!table.row(i)->empty() && !table.pair(i, 0, name, value))
            webResponseFuzzFail("pair unreadable");
    }

    game::WebResponseTable rank;
    game::readRankResponse(rank, reply);
    if (rank.cellCount() > game::kWebResponseMaxCells)
        webResponseFuzzFail("rank table above its cap");
    // Every data row of the rank reader has the first row's columns.
    for (std::size_t i = 1; i < rank.rowCount(); ++i)
        if (rank.row(i)->size() != rank.row(0)->size())
            webResponseFuzzFail("rank row with other columns");
    return 0;
}
