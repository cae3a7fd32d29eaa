/*
 * Gives the application's tests a text screen held in memory, a copy of the sample mod and a
 * temporary working folder. Written text lands in one flat array of cells, from which whole rows
 * or single fields are read back. The copy takes the file list from git and, failing that, walks
 * the mod folder and filters it. A WorkingFolder changes the current folder of the whole process,
 * so it must exist before relative paths are used.
 */
#include "AppTestSupport.h"

#include <algorithm>
#include <cstdio>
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
    // Text too long for its row runs on into the next one, and what passes the last cell is
    // dropped: on 80 by 35, four characters at x 78, y 34 start at cell 2798 and two are kept.
    for (std::size_t i = 0; i < text.size() && position + static_cast<int>(i) < columns * rows; ++i)
        cells[static_cast<std::size_t>(position) + i] = text[i];
}

std::string MemoryScreen::row(int y) const
{
    std::string text(cells.begin() + y * columns, cells.begin() + (y + 1) * columns);
    // In a blank row the search returns npos, and adding 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string MemoryScreen::textAt(int x, int y) const
{
    // The column is limited to the trimmed row's length, since substr throws for a start beyond
    // the end.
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

namespace {

namespace fs = std::filesystem;

// The files of the sample mod that the repository tracks, relative to the
// source root; false when git cannot say (not a clone, no git).
bool trackedSampleModFiles(std::vector<std::string>& files)
{
    // With -z each name ends in a zero byte and is printed unquoted, so blanks and unusual
    // characters survive.
    const std::string command = "git -C '" + std::string(QV_SOURCE_ROOT) + "' ls-files -z -- mods/qv7300 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        text.append(buffer, n);
    // A missing git shows up here, not at popen, because the shell starts and then exits with an
    // error.
    if (pclose(pipe) != 0)
        return false;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        files.push_back(text.substr(start, end - start));
    return !files.empty();
}

// What a server run writes into the mod folder (the repository ignores it).
bool isRunOutput(const fs::path& relative)
{
    const std::string first = relative.begin()->string();
    const std::string name = relative.filename().string();
    if (first == "Logs" || first == "Demos" || first == "demos" || first == "Profiler")
        return true;
    if (relative == fs::path("Settings") / "Usersettings.con" || name == "timedemo_report.txt")
        return true;
    // A .tmp file counts at any depth, a .csv only at the top: "a.csv" does, "Data/a.csv" does
    // not.
    return relative.extension() == ".tmp" || (relative.extension() == ".csv" && !relative.has_parent_path());
}

} // namespace

void copySampleMod(const fs::path& to)
{
    const fs::path root = QV_SOURCE_ROOT;
    const fs::path mod = root / "mods" / "qv7300";
    fs::create_directories(to);
    std::vector<std::string> files;
    if (trackedSampleModFiles(files)) {
        for (const std::string& file : files) {
            const fs::path relative = fs::path(file).lexically_relative("mods/qv7300");
            if (!fs::is_regular_file(root / file))
                continue; // deleted in the working tree
            // Git lists files only, so their folders have to be made here.
            fs::create_directories((to / relative).parent_path());
            fs::copy_file(root / file, to / relative, fs::copy_options::overwrite_existing);
        }
        return;
    }
    // Not a clone: everything but the outputs of a run.
    for (auto it = fs::recursive_directory_iterator(mod); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = it->path().lexically_relative(mod);
        if (isRunOutput(relative)) {
            // Without this the walk would still enter a folder such as "x.tmp", whose files need
            // not match the filter themselves.
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            fs::create_directories(to / relative);
        else if (it->is_regular_file())
            fs::copy_file(it->path(), to / relative, fs::copy_options::overwrite_existing);
    }
}

TextConsole* noScreen()
{
    return nullptr;
}

WorkingFolder::WorkingFolder(const std::string& name)
{
    m_saved = std::filesystem::current_path();
    // The process id keeps test processes running side by side apart; within one process the names
    // must differ.
    m_path = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    std::filesystem::current_path(m_path);
}

WorkingFolder::~WorkingFolder()
{
    // The process steps out of the folder before deleting it. The error code keeps a failed
    // removal from throwing out of the destructor.
    std::filesystem::current_path(m_saved);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace game::test
