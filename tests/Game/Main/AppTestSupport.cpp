#include "AppTestSupport.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace game::test {

MemoryScreen::MemoryScreen(int c, int r) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r), ' ') {}

void MemoryScreen::clear()
{
    std::fill(cells.begin(), cells.end(), ' ');
}

void MemoryScreen::getSize(int& c, int& r)
{
    c = columns;
    r = rows;
}

void MemoryScreen::writeText(int x, int y, const std::string& text)
{
    const int position = y * columns + x;
    for (std::size_t i = 0; i < text.size() && position + static_cast<int>(i) < columns * rows; ++i)
        cells[static_cast<std::size_t>(position) + i] = text[i];
}

std::string MemoryScreen::row(int y) const
{
    std::string text(cells.begin() + y * columns, cells.begin() + (y + 1) * columns);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string MemoryScreen::textAt(int x, int y) const
{
    std::string text = row(y).substr(std::min<std::size_t>(static_cast<std::size_t>(x), row(y).size()));
    const std::size_t gap = text.find("  ");
    return gap == std::string::npos ? text : text.substr(0, gap);
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TextConsole* noScreen()
{
    return nullptr;
}

WorkingFolder::WorkingFolder(const std::string& name)
{
    m_saved = std::filesystem::current_path();
    m_path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    std::filesystem::current_path(m_path);
}

WorkingFolder::~WorkingFolder()
{
    std::filesystem::current_path(m_saved);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace game::test
