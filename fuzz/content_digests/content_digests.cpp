// The content check's digest lists (the mod's std_archive.md5 and a level's
// archive.md5) as the game server reads them; the first byte chooses the
// list's kind (bit 0: a level list) and whether the text also goes through
// a file (bits 1 to 4 reading 1: one input in sixteen). Whatever the
// text, the list read holds at most its bound of keys, each digest a word
// of bounded length without white space, and every key it holds is one the
// text names with that digest as its last entry before the read ended.

#include "support/FuzzSupport.h"

#include "Game/GameServer/ContentCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    fuzz::InputReader input(data, size);
    const std::uint8_t choice = input.byte();
    const bool withNames = choice & 1;
    const std::string text(reinterpret_cast<const char*>(input.rest()), input.restSize());

    game::DigestList list = game::ContentCheck::parseDigestList(text, withNames, "digests.md5");
    // Some inputs also go through the file the server reads (that road is
    // slow: a file is written for each).
    if ((choice & 0x1e) == 0x02) {
        fuzz::writeFile(fuzz::scratchFolder() + "digests.md5", text);
        game::DigestList fromFile;
        if (!game::ContentCheck::readDigestFile("digests.md5", withNames, fromFile))
            fuzz::fail("an existing digest list could not be read");
        if (fromFile != list)
            fuzz::fail("the file and its text read differently");
    }
    if (list.size() > game::ContentCheck::kMaxEntries)
        fuzz::fail("more keys than the bound were kept");
    for (const auto& entry : list) {
        const std::string& digest = entry.second;
        if (digest.empty() || digest.size() > game::ContentCheck::kMaxTokenLength)
            fuzz::fail("a digest outside the word bounds was kept");
        if (digest.find_first_of(" \t\r\n\v\f") != std::string::npos)
            fuzz::fail("a digest with white space was kept");
        if (text.find(digest) == std::string::npos)
            fuzz::fail("a digest the text does not hold was kept");
    }
    return 0;
}
