// A zip archive extracted by the world editor into the scratch folder (the
// file manager's one folder), as the editor extracts an archive below the mod
// folder. Every entry the editor reports written must lie below that folder;
// what it wrote is removed again before the next input.

#include "support/FuzzSupport.h"

#include "IO/File/IFileSystem.h"
#include "Scene/Object/WorldEditor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Removes everything in the scratch folder but the archive.
void clearExtracted(const std::string& folder, const std::string& keep)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename() == keep)
            continue;
        fs::remove_all(entry.path(), ec);
    }
}

// The number of regular files below a folder.
std::size_t countFiles(const fs::path& folder)
{
    std::size_t count = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file())
            ++count;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startFileServices();
    const std::string& folder = fuzz::scratchFolder();
    const std::string archive = "in.zip";
    clearExtracted(folder, archive);
    fuzz::writeFile(folder + archive, data, size);
    // Files beside the scratch folder (its parent holds the folders of other
    // runs): extraction must not add to them.
    const fs::path parent = fs::path(folder).parent_path().parent_path();
    std::size_t besideBefore = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(parent, ec))
        if (entry.is_regular_file())
            ++besideBefore;

    const int written = world::worldEditor().extractArchive(archive);
    if (written < 0)
        fuzz::fail("a negative count of extracted entries");
    // Every file written is below the scratch folder (the archive itself is
    // there too, and an entry may replace it).
    if (countFiles(folder) > static_cast<std::size_t>(written) + 1)
        fuzz::fail("more files below the folder than entries reported written");
    std::size_t besideAfter = 0;
    for (const auto& entry : fs::directory_iterator(parent, ec))
        if (entry.is_regular_file())
            ++besideAfter;
    if (besideAfter > besideBefore)
        fuzz::fail("a file appeared beside the extraction folder");
    clearExtracted(folder, archive);
    return 0;
}
