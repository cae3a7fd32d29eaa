// Address and duration texts as an administrator, a vote or the ban list
// file hands them to the ban list (the input: the address, a line feed, the
// duration). A refused pair leaves the list and the connection test as they
// were; an accepted one is listed, and the file the list writes runs through
// the server's console back into the same bans.
//
// Names are resolved without the name service: a dotted address as the
// network layer reads it, "localhost" as 127.0.0.1, nothing else.

#include "support/FuzzSupport.h"
#include "support/ServerSupport.h"

#include "Core/ClassManager.h"
#include "Core/StringUtils.h"
#include "Game/GameServer/BanList.h"
#include "Game/Common/IGameServer.h"
#include "../../tests/Game/GameServer/NeutralGameServer.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Socket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The "Game" singleton as the ban list asks for it: a server with no one on
// it.
class FuzzGameServer final : public gametest::NeutralGameServer {
public:
    bool unloadLevel() override { return true; }
    bool isPlayerConnected(int) override { return false; }
};

FuzzGameServer g_fuzzServer;
void* g_fuzzServerPointer = nullptr;

bool fuzzResolve(const std::string& text, std::array<std::uint8_t, 4>& out)
{
    std::string host;
    std::uint16_t port = 0;
    net::splitHostPort(text, host, port);
    if (core::equalsNoCase(host, "localhost")) {
        out = {127, 0, 0, 1};
        return true;
    }
    std::array<std::uint8_t, 4> ip{};
    if (host.empty() || !platform::parseIpv4(host, ip))
        return false;
    net::SocketAddress address;
    if (net::resolveHostAddresses(text, address, nullptr) != net::kResolveOk)
        return false;
    out = address.ip;
    return true;
}

game::BanList& programList()
{
    static game::BanList* list = nullptr;
    if (!list) {
        fuzz::server();
        g_fuzzServerPointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&g_fuzzServer));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = &g_fuzzServerPointer;
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        core::g_classManager->registerSingleton(info);
        game::BanList::setResolver(&fuzzResolve);
        list = game::BanList::getInstance();
        if (!list)
            fuzz::fail("no ban list with a game server");
    }
    return *list;
}

bool sameEntries(const game::BanList::Entries& a, const game::BanList::Entries& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.kind != j->second.kind || i->second.value != j->second.value ||
            i->second.resolved != j->second.resolved || i->second.address != j->second.address)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    programList();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string address = input.substr(0, split);
    const std::string duration = split == std::string::npos ? std::string() : input.substr(split + 1);

    // A list that already holds a ban, as a running server's does.
    game::BanList list;
    if (!list.insertAddressBan("10.1.2.3", "perm"))
        fuzz::fail("the first ban is refused");
    const std::uint8_t probe[4] = {10, 1, 2, 3};
    const std::string before = list.write();

    std::string why;
    if (!list.insertAddressBan(address, duration, &why)) {
        if (why.empty())
            fuzz::fail("a refusal without a reason");
        if (list.entries().size() != 1 || list.write() != before || !list.isAddressBanned(probe))
            fuzz::fail("a refused ban changed the list");
        return 0;
    }
    const auto found = list.entries().find(address);
    if (found == list.entries().end() || !found->second.resolved)
        fuzz::fail("an accepted ban is not in the list under its text");
    const game::BanList::Entry& entry = found->second;
    if (entry.value < 0 || (entry.kind != game::BKTimed && entry.value != 0))
        fuzz::fail("an accepted ban has a value no duration gives");
    if (!list.isAddressBanned(entry.address.data()))
        fuzz::fail("an accepted ban does not refuse its address");
    if (list.listBannedAddresses().find("IP: " + address + " ") == std::string::npos)
        fuzz::fail("an accepted ban is not listed");

    // What the file holds comes back through the console unchanged.
    const std::string text = list.write();
    fuzz::writeFile(fuzz::modFolder() + "Settings/banlist.con", text);
    game::BanList& program = programList();
    program.reload();
    game::BanList::Entries expected = list.entries();
    if (entry.kind == game::BKRound)
        expected.erase(address);
    if (!sameEntries(program.entries(), expected))
        fuzz::fail("the written file does not read back as the same bans");
    if (program.write() != text)
        fuzz::fail("the bans read back write a different file");
    return 0;
}
