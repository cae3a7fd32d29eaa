// The mod and level descriptions the server reads at start-up. After a
// first byte, the input is a mod description and a level description (split
// at the first NUL byte). Both go through the bounded XML tree: nothing
// nests beyond the bound and a refused text leaves no tree. When the first
// byte is odd they are also written into a generated mods tree that the mod
// information loads (slow: files and folder listings), and a level is listed
// exactly when its description parses.

#include "support/FuzzSupport.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/ServerSettings/XMLParser.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

int depthOf(const game::XMLNode* node, int depth)
{
    int deepest = depth;
    for (int i = 0; i < node->getNumNodes(); ++i) {
        const int d = depthOf(node->getNode(i), depth + 1);
        if (d > deepest)
            deepest = d;
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The mods folder is found below the folder the server runs in.
    std::filesystem::current_path(fuzz::scratchFolder());
    std::filesystem::create_directories(fuzz::scratchFolder() + "mods/fz/Levels/Lv/Info");
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20) + 4096)
        return 0;
    if (size == 0)
        return 0;
    const bool loadTree = data[0] & 1;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = input.find('\0');
    const std::string modText = input.substr(0, split);
    const std::string levelText = split == std::string::npos ? std::string() : input.substr(split + 1);

    bool levelParses = false;
    for (const std::string* text : {&modText, &levelText}) {
        game::XMLParser parser;
        const bool parses = parser.parse(*text);
        if (parses && depthOf(parser.root(), 1) > game::XMLParser::kMaxDepth)
            fuzz::fail("a tree deeper than the bound was built");
        if (!parses && parser.root())
            fuzz::fail("a refused text left a tree behind");
        levelParses = parses;
    }
    if (!loadTree)
        return 0;

    const std::string mods = fuzz::scratchFolder() + "mods/";
    fuzz::writeFile(mods + "fz/mod.desc", modText);
    fuzz::writeFile(mods + "fz/Levels/Lv/Info/Lv.desc", levelText);
    auto* info = new game::ModInfo();
    if (!info->load())
        fuzz::fail("a first load was refused");
    const game::ModRecord* mod = info->findModByDirectory("mods/fz");
    if (!mod)
        fuzz::fail("the mod folder is not listed");
    if ((mod->levels.size() == 1) != levelParses)
        fuzz::fail("a level is listed although its description does not parse, or the other way round");
    for (const game::LevelInfo& level : mod->levels) {
        for (const game::GameModeInfo& mode : level.modes) {
            bool listed = false;
            for (const std::string& known : mod->gameModes)
                listed = listed || core::equalsNoCase(known, mode.type);
            if (!listed)
                fuzz::fail("a level's game mode is missing from the mod's list");
        }
    }
    info->release();
    return 0;
}
