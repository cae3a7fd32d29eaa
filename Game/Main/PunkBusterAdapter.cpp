/*
 * Translates between the C callbacks of the anti-cheat server library and the running server
 * behind PunkBusterHost. The callbacks carry no context pointer, so install() stores one adapter
 * in a file-wide pointer and the free functions forward to it. Queries are answered into memory
 * the library passes in, commands and sends end in host or stub calls, and filterPacket goes the
 * other way, handing received datagrams to the stub. Neither the pointer nor the cached working
 * folder is locked; both rely on the calls staying on the server's main thread.
 */
#include "Game/Main/PunkBusterAdapter.h"

#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "Game/Main/PunkBusterStub.h"
#include "Game/Main/Version.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace game {

namespace {

constexpr const char* kAdapterSource = "Game/Main/PunkBusterAdapter";

// The adapter the registered callbacks reach.
PunkBusterAdapter* g_installedPunkBusterAdapter = nullptr;

bool punkBusterSameNoCase(const std::string& a, const char* b)
{
    return core::equalsNoCase(a, b);
}

bool punkBusterStartsNoCase(const char* text, const char* prefix)
{
    // Only the prefix's length is compared, so text may go on after it.
    return core::compareNoCaseN(text, prefix, std::strlen(prefix)) == 0;
}

// Copies text into a fixed field, cut and NUL-terminated.
void punkBusterCopyField(char* field, std::size_t size, const std::string& text)
{
    // One byte is kept for the terminator, so size must be at least 1: a 40-character name in a
    // 33-byte field keeps 32 characters and field[32] becomes 0.
    const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// A console line as the log shows it: a line naming a password keeps only
// its first word.
std::string punkBusterLogText(const std::string& line)
{
    if (core::findNoCase(line, "password") < 0)
        return line;
    // Without a space, find gives npos and substr keeps the whole line, which is then just the one
    // word.
    const std::size_t space = line.find(' ');
    return line.substr(0, space) + " ****";
}

const char* punkBusterCallbackQuery(int id, char* buffer, PbsvPlayerRecord* player)
{
    return g_installedPunkBusterAdapter ? g_installedPunkBusterAdapter->query(id, buffer, player) : nullptr;
}

int punkBusterCallbackCommand(const char* name, const char* argument)
{
    return g_installedPunkBusterAdapter ? g_installedPunkBusterAdapter->command(name, argument) : 0;
}

void punkBusterCallbackPrint(const char* text)
{
    if (g_installedPunkBusterAdapter)
        g_installedPunkBusterAdapter->consolePrint(text);
}

void punkBusterCallbackSendToPlayer(int playerIndex, const char* payload, int length)
{
    if (g_installedPunkBusterAdapter)
        g_installedPunkBusterAdapter->sendToPlayer(playerIndex, reinterpret_cast<const std::uint8_t*>(payload),
                                                   length);
}

void punkBusterCallbackSendDatagram(const char* address, int port, const char* payload, int length)
{
    if (g_installedPunkBusterAdapter)
        g_installedPunkBusterAdapter->sendDatagram(address, port, reinterpret_cast<const std::uint8_t*>(payload),
                                                   length);
}

} // namespace

PunkBusterAdapter::PunkBusterAdapter(PunkBusterHost& host, PunkBusterStub& stub) : m_host(host), m_stub(stub) {}

PunkBusterAdapter::~PunkBusterAdapter()
{
    // If another adapter was installed later, the pointer is no longer this one's to clear and the
    // callbacks keep reaching the newer adapter.
    if (g_installedPunkBusterAdapter == this)
        g_installedPunkBusterAdapter = nullptr;
}

void PunkBusterAdapter::install()
{
    // Set before the stub gets the callbacks, so that one arriving during setCallbacks already
    // finds its adapter.
    g_installedPunkBusterAdapter = this;
    m_stub.setCallbacks(callbacks());
}

PbsvCallbacks PunkBusterAdapter::callbacks()
{
    PbsvCallbacks c{};
    c.query = &punkBusterCallbackQuery;
    c.command = &punkBusterCallbackCommand;
    c.consolePrint = &punkBusterCallbackPrint;
    c.sendToPlayer = &punkBusterCallbackSendToPlayer;
    c.sendDatagram = &punkBusterCallbackSendDatagram;
    return c;
}

// --- queries ---------------------------------------------------------------

const char* PunkBusterAdapter::query(int id, char* buffer, PbsvPlayerRecord* player)
{
    if (!buffer)
        return nullptr;
    switch (id) {
    case PBSV_QUERY_MAX_PLAYERS:
        // The bound is 255 bytes: 254 characters of answer and the terminator.
        punkBusterCopyField(buffer, kAnswerLength + 1, std::to_string(m_host.getEffectiveMaxPlayers()));
        return nullptr;
    case PBSV_QUERY_PLAYER:
        return queryPlayer(buffer, player);
    // The name is copied out first because the answer overwrites the same buffer.
    case PBSV_QUERY_VALUE: {
        // The name is whatever the buffer holds, within its size.
        const std::string name(buffer, strnlen(buffer, PBSV_QUERY_BUFFER_SIZE));
        punkBusterCopyField(buffer, kAnswerLength + 1, queryValue(name));
        return nullptr;
    }
    // An unknown id leaves the buffer as it was and returns null.
    default:
        return nullptr;
    }
}

// Reads the index from the buffer but answers only through the record; the buffer keeps its text.
const char* PunkBusterAdapter::queryPlayer(char* buffer, PbsvPlayerRecord* player)
{
    // The index: optional spaces, an optional sign and decimal digits.
    const std::string text(buffer, strnlen(buffer, PBSV_QUERY_BUFFER_SIZE));
    std::size_t at = text.find_first_not_of(' ');
    // An empty or all-space text gives npos, which has to be caught before text[at] is read.
    if (at == std::string::npos || !player || !m_host.hasGameServer())
        return kQueryFailed;
    const bool negative = text[at] == '-';
    if (negative || text[at] == '+')
        ++at;
    long index = 0;
    std::size_t digits = 0;
    // Four digits at most keep index at or below 9999, so it cannot overflow. Text after the
    // digits is ignored: "7 x" asks for player 7.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
        index = index * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    // Accepts 0 to 63; a minus sign is refused whatever follows, even "-0".
    if (digits == 0 || negative || index > 63)
        return kQueryFailed;
    PunkBusterHost::PlayerView view;
    if (!m_host.getQueryablePlayer(static_cast<int>(index), view))
        return kQueryFailed;
    punkBusterCopyField(player->name, sizeof player->name, view.name);
    punkBusterCopyField(player->address, sizeof player->address, view.address);
    punkBusterCopyField(player->info, sizeof player->info, "team=" + std::to_string(view.team));
    return nullptr;
}

std::string PunkBusterAdapter::queryValue(const std::string& name)
{
    // The host is asked for the folder once, at first need; later answers repeat that text even if
    // the working folder has changed since.
    const auto workingFolder = [this] {
        if (!m_haveWorkingFolder) {
            m_workingFolder = m_host.getWorkingFolder().substr(0, 511);
            m_haveWorkingFolder = true;
        }
        return m_workingFolder;
    };
    // The setting takes precedence over the working folder here, while fs_basepath does not
    // consult it.
    if (punkBusterSameNoCase(name, "fs_homepath")) {
        const std::string path = m_host.getSetting("GSPunkBusterPath", std::string());
        return path.empty() ? workingFolder() : path;
    }
    if (punkBusterSameNoCase(name, "fs_basepath"))
        return workingFolder();
    if (punkBusterSameNoCase(name, "version"))
        return std::string(getVersionString()).substr(0, 79);
    // The names above are answered without a game server; those below need one and give an empty
    // text until it exists.
    if (!m_host.hasGameServer())
        return std::string();
    // This program is a game server, never a game client.
    if (punkBusterSameNoCase(name, "cl_punkbuster"))
        return "0";
    if (punkBusterSameNoCase(name, "sv_punkbuster"))
        return m_host.usesAntiCheat() ? "1" : "0";
    if (punkBusterSameNoCase(name, "mapname"))
        return m_host.getMapName();
    if (punkBusterSameNoCase(name, "server"))
        return m_host.getServerAddressText();
    if (punkBusterSameNoCase(name, "sv_hostname"))
        return m_host.getServerName();
    if (punkBusterSameNoCase(name, "name")) {
        // Falls back in two steps: the local player's name, then the GSPlayerName setting, which
        // itself defaults to "player".
        const std::string local = m_host.getLocalPlayerName();
        return local.empty() ? m_host.getSetting("GSPlayerName", "player") : local;
    }
    // The game port's second text is its password, which no library gets.
    if (punkBusterSameNoCase(name, "gamename"))
        return std::string();
    static constexpr std::size_t kResolvedPrefix = 14; // "pb_isresolved "
    // The prefix is 13 letters plus one separator, so "pb_isresolved host:80" resolves "host:80".
    // The size test keeps a bare "pb_isresolved" from reaching substr with a start past its end,
    // which would throw.
    if (punkBusterStartsNoCase(name.c_str(), "pb_isresolved"))
        return name.size() > kResolvedPrefix ? m_host.resolveHost(name.substr(kResolvedPrefix)) : std::string();
    return std::string();
}

// --- commands --------------------------------------------------------------

int PunkBusterAdapter::command(const char* name, const char* argument)
{
    if (!name)
        return 0;
    const std::string command(name);
    if (punkBusterSameNoCase(command, "set_sv_punkbuster")) {
        // atoi gives 0 for text that is not a number, so such an argument, like a null one,
        // switches off.
        const bool on = argument && std::atoi(argument) != 0;
        // Anti-cheat is never claimed while its library does not run.
        m_host.setPunkBuster(on && m_host.isLibraryLoaded());
    } else if (punkBusterSameNoCase(command, "ConCapBufLen")) {
        m_stub.setCaptureLength(argument ? std::atoi(argument) : 0);
    } else if (punkBusterSameNoCase(command, "ConCapBuf")) {
        // The argument is the library's own buffer passed through a const slot, hence the cast; a
        // null is handed on as well.
        m_stub.setCaptureBuffer(const_cast<char*>(argument));
    } else if (punkBusterSameNoCase(command, "Cmd_Exec")) {
        if (argument) {
            runLibraryLine(argument);
            // Only the start of the whole argument is tested, so a "pb_" command on a later line
            // does not trigger the immediate processing.
            if (punkBusterStartsNoCase(argument, "pb_"))
                m_stub.processNow();
        }
    } else if (punkBusterSameNoCase(command, "DropClient")) {
        int index = -1;
        std::string reason;
        if (parseDropClient(argument, index, reason))
            m_host.kickPlayer(index, kDropReason, reason);
        else
            core::DebugMessage(core::DLLog, kAdapterSource, __LINE__, "").stream()
                    << "PunkBuster: DropClient without a player index ignored";
    }
    return 0;
}

void PunkBusterAdapter::runLibraryLine(const char* text)
{
    // Each line on its own, logged.
    const std::string all(text);
    std::size_t start = 0;
    // The last line sets end to the size and start one past it, which ends the loop. For "a\r\nb"
    // (size 4) the first pass runs "a" and moves start to 3, the second runs "b" and moves it to
    // 5. Empty lines are skipped.
    while (start <= all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty()) {
            core::DebugMessage(core::DLLog, kAdapterSource, __LINE__, "").stream()
                    << "PunkBuster runs: " << punkBusterLogText(line);
            // The host gets the full line; only the logged copy is masked.
            m_host.runConsoleLine(line + "\n");
        }
        start = end + 1;
    }
}

// Writes the outputs only on success. "12 bad name" gives 12 and "bad name", "3" gives 3 and an
// empty reason, "12x" is refused.
bool PunkBusterAdapter::parseDropClient(const char* argument, int& playerIndex, std::string& reason)
{
    if (!argument)
        return false;
    const char* at = argument;
    while (*at == ' ')
        ++at;
    int index = 0;
    int digits = 0;
    while (*at >= '0' && *at <= '9') {
        // A fifth digit refuses the argument instead of cutting it, which also keeps index from
        // overflowing.
        if (++digits > 4)
            return false;
        index = index * 10 + (*at - '0');
        ++at;
    }
    if (digits == 0 || (*at && *at != ' '))
        return false;
    while (*at == ' ')
        ++at;
    playerIndex = index;
    reason = at;
    return true;
}

// --- console and sends -----------------------------------------------------

void PunkBusterAdapter::consolePrint(const char* text)
{
    std::string line = std::string(kConsolePrefix) + (text ? text : "");
    // The prefix counts towards the limit; the line break is added after the cut so that it is not
    // lost.
    if (line.size() > kMaxConsoleText)
        line.resize(kMaxConsoleText);
    m_host.writeConsoleOutput(line + "\n");
}

void PunkBusterAdapter::sendToPlayer(int playerIndex, const std::uint8_t* payload, int length)
{
    // The sign is tested before the cast, which would turn a negative length into a huge one. With
    // the 4 marker bytes a payload may have up to 1468 bytes; an empty one still sends the marker.
    if (!payload || length < 0 || static_cast<std::uint32_t>(length) + 4 > kMaxDatagram)
        return;
    const std::string address = m_host.getPlayerAddress(playerIndex);
    // The last colon separates the port: "a.b.c.d:5000" gives "a.b.c.d" and 5000. The local
    // player's "localhost" has no colon, so nothing is sent to it.
    const std::size_t colon = address.rfind(':');
    if (address.empty() || colon == std::string::npos)
        return;
    const int port = std::atoi(address.c_str() + colon + 1);
    // The four FF bytes are the same marker isAntiCheatPacket looks for.
    std::vector<std::uint8_t> datagram(4, 0xFF);
    datagram.insert(datagram.end(), payload, payload + length);
    m_host.sendDatagram(address.substr(0, colon), port, datagram.data(), static_cast<std::uint32_t>(datagram.size()));
}

void PunkBusterAdapter::sendDatagram(const char* address, int port, const std::uint8_t* payload, int length)
{
    // The payload goes out without a marker, so it may fill all 1472 bytes; an empty one is
    // dropped.
    if (!address || !payload || length <= 0 || static_cast<std::uint32_t>(length) > kMaxDatagram)
        return;
    m_host.sendDatagram(address, port, payload, static_cast<std::uint32_t>(length));
}

// --- incoming --------------------------------------------------------------

bool PunkBusterAdapter::isAntiCheatPacket(const std::uint8_t* bytes, std::uint32_t length)
{
    // Guarantees that bytes[7] exists, and that filterPacket has at least 4 bytes left after the
    // marker.
    if (!bytes || length <= 7)
        return false;
    for (int i = 0; i < 4; ++i)
        if (bytes[i] != 0xFF)
            return false;
    return bytes[7] != '1' && bytes[7] != 'C' && bytes[7] != 'J';
}

void PunkBusterAdapter::filterPacket(const std::uint8_t* bytes, std::uint32_t length, const std::string& sender)
{
    if (!isAntiCheatPacket(bytes, length))
        return;
    const int limit = m_host.getEffectiveMaxPlayers();
    int index = 0;
    // Finds the sender's slot by its address text. With a limit of 16, a match in slot 3 stops at
    // 3 and an unknown sender ends at 16, one past the last slot. The empty test matters because
    // players without a connection have an empty address too and would otherwise match an empty
    // sender.
    while (index < limit && (sender.empty() || m_host.getPlayerAddress(index) != sender))
        ++index;
    // The library gets the datagram without its marker, whether or not a player matched.
    m_stub.handPacket(PBSV_PACKET_DATAGRAM, index, bytes + 4, static_cast<int>(length - 4));
}

} // namespace game
