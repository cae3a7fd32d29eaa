/*
 * Checks how the platform code finds the user data folder and the program's own folder, and how it
 * makes nested folders. The first test changes environment variables of the whole process, so it
 * holds guards that put them back.
 */
#include "Platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Remembers one variable and restores it in the destructor, which also runs when a test returns
// early.
struct EnvGuard {
    std::string name;
    std::string old;
    // Tells an unset variable from an empty one, since old is empty in both cases.
    bool had;
    explicit EnvGuard(const char* n) : name(n)
    {
        const char* v = std::getenv(n);
        had = v != nullptr;
        if (had)
            old = v;
    }
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(Paths, UserDataFolderFollowsXdgThenHome)
{
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    setenv("XDG_DATA_HOME", "/tmp/xdg/", 1);
    EXPECT_EQ(platform::userDataFolder(), "/tmp/xdg/Quarrybound 7300");
    setenv("XDG_DATA_HOME", "relative", 1); // not absolute: ignored
    setenv("HOME", "/home/op", 1);
    EXPECT_EQ(platform::userDataFolder(), "/home/op/.local/share/Quarrybound 7300");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(platform::userDataFolder(), "");
}

TEST(Paths, MakeDirectoriesCreatesParents)
{
    auto base = std::filesystem::temp_directory_path() / ("qv_paths_" + std::to_string(getpid()));
    std::filesystem::remove_all(base);
    // The path has a space, missing parents and a slash at its end.
    std::string deep = (base / "a b" / "c" / "dmp").string() + "/";
    EXPECT_TRUE(platform::makeDirectories(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(platform::makeDirectories(deep)); // already there
    std::filesystem::remove_all(base);
}

TEST(Paths, ExecutableFolderHoldsTheTestProgram)
{
    EXPECT_TRUE(std::filesystem::exists(platform::executableFolder() + "/test_platform"));
}

} // namespace
