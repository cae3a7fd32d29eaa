// The back-end information reply of a ranked server, read as the server
// reads it. Whatever arrives: the status is 0, -1 or the code of an "E"
// reply; a reply that is neither "O" nor "E" changes nothing; no kept line
// is empty or holds a tab or newline or an end marker; and a block the line
// check lets through holds only "sv." setter lines without a redirection.

#include "Game/Persistence/RemoteSettings.h"
#include "Game/Persistence/StringTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void remoteSettingsFuzzFail(const char* what)
{
    std::fprintf(stderr, "remote settings fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    game::RemoteSettings remote(false);
    const bool ok = remote.parseReply(reply);
    std::string first;
    game::StringTokenizer(reply, "\t\n").next(first);
    if (first != "O" && first != "E" && (ok || remote.getStatus() != 0 || !remote.getConfigLines().empty()))
        remoteSettingsFuzzFail("a reply neither O nor E changed something");
    if (ok && remote.getStatus() != 0)
        remoteSettingsFuzzFail("accepted with a failure status");
    for (const std::string& line : remote.getConfigLines()) {
        if (line.empty() || line.find_first_of("\t\n") != std::string::npos)
            remoteSettingsFuzzFail("line empty or not split");
        if (line == "$" || line.find("*** end ***") != std::string::npos)
            remoteSettingsFuzzFail("end marker kept as a line");
    }
    std::size_t refused = 0;
    if (game::remoteSettingsLinesAllowed(remote.getConfigLines(), refused)) {
        for (const std::string& line : remote.getConfigLines()) {
            const std::size_t at = line.find_first_not_of(" \t\r");
            if (at == std::string::npos || line.size() < at + 3 || (line[at] | 0x20) != 's' ||
                (line[at + 1] | 0x20) != 'v' || line[at + 2] != '.')
                remoteSettingsFuzzFail("a line other than sv. passed");
            if (line.find('>') != std::string::npos || line.find(';') != std::string::npos)
                remoteSettingsFuzzFail("a redirection passed");
            if (game::remoteSettingsLogText(line).empty())
                remoteSettingsFuzzFail("empty log text");
        }
        if (refused != 0)
            remoteSettingsFuzzFail("refused line set on success");
    } else if (refused == 0 || refused > remote.getConfigLines().size()) {
        remoteSettingsFuzzFail("refused line out of range");
    }
    return 0;
}
