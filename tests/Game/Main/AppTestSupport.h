#pragma once
// What the application's tests share: a screen in memory in place of the
// terminal, and a working folder of the test's own.

#include "Game/Main/StatusMonitor.h"

#include <filesystem>
#include <string>
#include <vector>

namespace game::test {

// A text screen in memory: rows of columns cells, as the server console
// window keeps them.
class MemoryScreen : public TextConsole {
public:
    MemoryScreen(int columns = 80, int rows = 35);

    bool update(bool) override { return redraw; }
    void clear() override;
    void getSize(int& columns, int& rows) override;
    void writeText(int x, int y, const std::string& text) override;
    void present() override { ++presents; }

    // Row y as shown, trailing blanks removed.
    std::string row(int y) const;
    // The text at column x of row y, up to the next run of two blanks.
    std::string textAt(int x, int y) const;

    bool redraw = true;
    int presents = 0;
    int columns;
    int rows;
    std::vector<char> cells;
};

// The whole content of a file ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// Copies the sample mod's tracked files (never what a server run left in the
// working tree: logs, user settings, demos) to `to`, which is created.
void copySampleMod(const std::filesystem::path& to);

// The factory the in-process tests install: no screen at all.
TextConsole* noScreen();

// Makes a new folder the working folder and takes it away again.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& name);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_saved;
};

} // namespace game::test
