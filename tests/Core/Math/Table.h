/*
 * Parses a number table into rows of doubles and reports bad input as test failures instead of
 * throwing.
 */
#pragma once

// Reads the reference tables of tests/fixtures/math/: one case per line,
// numbers separated by blanks, '#' lines are comments.

#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace mathtest {

using Row = std::vector<double>;

inline std::vector<Row> loadTable(const std::string& name, std::size_t columns)
{
    std::vector<Row> rows;
    const std::string path = std::string(QV_TEST_FIXTURES) + "/math/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.is_open()) << "cannot open " << path;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // Keeps the decimal point a dot whatever the global locale is.
        fields.imbue(std::locale::classic());
        Row row;
        double v;
        while (fields >> v)
            row.push_back(v);
        // A line of the wrong width is reported and dropped, so callers can index every column
        // they asked for.
        EXPECT_EQ(row.size(), columns) << name << ": " << line;
        if (row.size() == columns)
            rows.push_back(row);
    }
    // Without this, a loop over an empty table would pass without checking anything.
    EXPECT_FALSE(rows.empty()) << name;
    return rows;
}

inline float f(double v) { return static_cast<float>(v); }

} // namespace mathtest
