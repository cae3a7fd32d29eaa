// What the anti-cheat library and the game port hand the anti-cheat
// adapter. The first input byte picks the road: 0 a datagram from the game
// port, 1 a "DropClient" argument, 2 a command (name, NUL, argument), 3 a
// value query. A datagram that is not the library's asks the server
// nothing; a drop kicks with reason 34 only a player 0..9999 named by
// digits; library lines reach the console one by one, each ended once;
// answers stay within 254 characters.

#include "support/FuzzSupport.h"

#include "Game/Main/PunkBusterAdapter.h"
#include "Game/Main/PunkBusterStub.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in for the game server and records what the adapter does to it. One is built per input,
// so the counts and lists the checks read hold that input's effects alone.
class AntiCheatFuzzHost final : public game::PunkBusterHost {
public:
    // Raised by getEffectiveMaxPlayers and getPlayerAddress only; the other getters answer without
    // being counted.
    int lookups = 0;
    std::vector<std::string> lines;
    // Grows in step with kickIndexes, so entry i of both lists describes the same kick.
    std::vector<int> kickReasons;
    std::vector<int> kickIndexes;

    bool hasGameServer() override { return true; }
    int getEffectiveMaxPlayers() override
    {
        ++lookups;
        return 16;
    }
    // Fills the view for odd indexes too, and only the result tells them apart: 4 gives "p4" and
    // true, 5 gives "p5" and false.
    bool getQueryablePlayer(int index, PlayerView& out) override
    {
        out.name = "p" + std::to_string(index);
        out.address = "192.0.2.1:" + std::to_string(3000 + index);
        return index % 2 == 0;
    }
    std::string getPlayerAddress(int index) override
    {
        ++lookups;
        return "192.0.2.1:" + std::to_string(3000 + index);
    }
    // Longer than the 254 characters the query check allows, so an answer carrying the map name
    // must be cut to pass.
    std::string getMapName() override { return std::string(300, 'm'); }
    std::string getServerAddressText() override { return "192.0.2.1:16567"; }
    std::string getServerName() override { return "fuzz"; }
    std::string getLocalPlayerName() override { return std::string(); }
    bool usesAntiCheat() override { return true; }
    void setPunkBuster(bool) override {}
    bool isLibraryLoaded() override { return false; }
    void kickPlayer(int index, int reason, const std::string&) override
    {
        kickIndexes.push_back(index);
        kickReasons.push_back(reason);
    }
    void sendDatagram(const std::string&, int, const std::uint8_t*, std::uint32_t) override {}
    void runConsoleLine(const std::string& line) override { lines.push_back(line); }
    void writeConsoleOutput(const std::string&) override {}
    std::string getSetting(const char*, const std::string& defaultValue) override { return defaultValue; }
    std::string getWorkingFolder() override { return "/srv"; }
    // No name service in a fuzz run.
    std::string resolveHost(const std::string&) override { return std::string(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no selector byte, and size - 1 below would wrap.
    if (size == 0 || size > 4096)
        return 0;
    // The stub is shared by all inputs of the process, while host and adapter are new each time.
    // The host is declared first so that it outlives the adapter.
    static game::PunkBusterStub stub;
    AntiCheatFuzzHost host;
    game::PunkBusterAdapter adapter(host, stub);
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    const std::string text(reinterpret_cast<const char*>(body), length);
    switch (data[0] % 4) {
    case 0: {
        adapter.filterPacket(body, static_cast<std::uint32_t>(length), "192.0.2.1:3003");
        // Restates the rule independently of the adapter. The length test comes first because it
        // keeps memcmp and body[7] inside the data; bytes 4 to 6 play no part.
        const bool ours = length > 7 && std::memcmp(body, "\xFF\xFF\xFF\xFF", 4) == 0 && body[7] != '1' &&
                          body[7] != 'C' && body[7] != 'J';
        if (game::PunkBusterAdapter::isAntiCheatPacket(body, static_cast<std::uint32_t>(length)) != ours)
            fuzz::fail("the filter's verdict is not the rule's");
        if (!ours && host.lookups != 0)
            fuzz::fail("a datagram that is not the library's asked the server");
        break;
    }
    case 1: {
        // Without a NUL, find gives npos and substr keeps the whole text.
        const std::string argument = text.substr(0, text.find('\0'));
        int index = -1;
        std::string reason;
        if (game::PunkBusterAdapter::parseDropClient(argument.c_str(), index, reason)) {
            // Only spaces are skipped: "  12 bye" gives 2, the position of '1'. The npos test
            // below must precede argument[first].
            const std::size_t first = argument.find_first_not_of(' ');
            if (index < 0 || index > 9999 || first == std::string::npos || argument[first] < '0' ||
                argument[first] > '9')
                fuzz::fail("a drop without a numeric index was accepted");
            if (!reason.empty() && reason[0] == ' ')
                fuzz::fail("the reason keeps leading spaces");
        }
        // Runs even when the parser refused the argument, so a kick made in spite of the refusal
        // is still checked.
        adapter.command("DropClient", argument.c_str());
        for (std::size_t i = 0; i < host.kickReasons.size(); ++i)
            if (host.kickReasons[i] != 34 || host.kickIndexes[i] < 0 || host.kickIndexes[i] > 9999)
                fuzz::fail("a drop kicked with the wrong reason or index");
        break;
    }
    case 2: {
        const std::size_t nul = text.find('\0');
        const std::string name = text.substr(0, nul);
        // The npos test is needed because nul + 1 would wrap to 0 and repeat the name as argument.
        // For "a", NUL, "b", NUL, "c", the name is "a" and cut is "b".
        const std::string argument = nul == std::string::npos ? std::string() : text.substr(nul + 1);
        const std::string cut = argument.substr(0, argument.find('\0'));
        adapter.command(name.c_str(), cut.c_str());
        // The first line feed must also be the last character: "ab\n" passes, "a\nb\n" has one at
        // 1 instead of 3, and "\n" is too short.
        for (const std::string& line : host.lines)
            if (line.size() < 2 || line.back() != '\n' || line.find('\n') != line.size() - 1)
                fuzz::fail("a library line reached the console unended, empty or joined");
        if (host.kickReasons.size() > 1)
            fuzz::fail("one command kicked twice");
        break;
    }
    default: {
        char buffer[PBSV_QUERY_BUFFER_SIZE];
        // The filler holds no zero byte, so a terminator can come only from the input or from
        // query.
        std::memset(buffer, 'x', sizeof buffer);
        std::memcpy(buffer, body, length < sizeof buffer ? length : sizeof buffer);
        PbsvPlayerRecord record;
        std::memset(&record, 'r', sizeof record);
        // The first body byte picks the id and is also the first byte of the buffer: 6 gives 103.
        // An empty body gives 101.
        const int id = 101 + (length ? body[0] % 4 : 0);
        const char* error = adapter.query(id, buffer, &record);
        if ((id == 101 || id == 103) && strnlen(buffer, sizeof buffer) > 254)
            fuzz::fail("an answer is longer than 254 characters");
        // A field whose strnlen equals its size has no terminator. The record was filled with 'r',
        // so a field left untouched fails too; after an error the record is not examined.
        if (id == 102 && !error &&
            (strnlen(record.name, sizeof record.name) == sizeof record.name ||
             strnlen(record.address, sizeof record.address) == sizeof record.address ||
             strnlen(record.info, sizeof record.info) == sizeof record.info))
            fuzz::fail("a player record field is not ended");
        break;
    }
    }
    return 0;
}
