/*
 * Keeps address bans in a map keyed by the text they were entered with, and copies the resolved
 * ones into a sorted vector that the connection test searches. Edits go through insertAddressBan,
 * removeAddressBan and clear, which call changed() to restart the sweep and publish a new vector.
 * While the ban file runs, m_loading holds back both saving and publishing, because the file's own
 * lines come back in as edits; runFile publishes once at the end. Expired bans leave through
 * sweep, and round bans end in reload, which rebuilds the map from a file that holds none of them.
 */
#include "Game/GameServer/BanList.h"

#include "Core/DebugMessage.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/PlayerLookup.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Clock.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

// The script events of a ban and a kick.
constexpr int kScriptEventPlayerBanned = 17;
constexpr int kScriptEventPlayerKicked = 18;

constexpr const char* kBanListFile = "banlist.con";
constexpr const char* kBanCommand = "admin.addAddressToBanList";

// Owned here: getInstance creates it and destroyInstance deletes it and resets it to null, so a
// later getInstance can make a new list.
BanList* g_banListInstance = nullptr;

bool banListResolveAddress(const std::string& text, std::array<std::uint8_t, 4>& out)
{
    net::SocketAddress address;
    if (net::resolveHostAddresses(text, address, nullptr) != net::kResolveOk)
        return false;
    // Written only on success, so a failed look-up leaves the caller's bytes as they were.
    out = address.ip;
    return true;
}

BanAddressResolver g_banListResolver = &banListResolveAddress;

// The rules find the list as getInstance does (made on first use while a
// server runs); set wherever the list is part of the program.
IRoundBans* findProgramBanList()
{
    return BanList::getInstance();
}
// The comma expression runs the setter during static initialisation and yields true; the constant
// exists only to cause that call.
[[maybe_unused]] const bool g_banListFinderSet = (setRoundBansFinder(&findProgramBanList), true);

std::uint32_t banListAddressValue(const std::array<std::uint8_t, 4>& ip)
{
    return static_cast<std::uint32_t>(ip[0]) << 24 | static_cast<std::uint32_t>(ip[1]) << 16 |
           static_cast<std::uint32_t>(ip[2]) << 8 | ip[3];
}

std::string banListLower(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool banListIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

world::IPlayer* banListPlayer(int playerIndex)
{
    world::IPlayerManager* players = world::g_playerManager;
    return players ? players->getPlayer(playerIndex) : nullptr;
}

// The kick or ban notice to every connected client; nothing without a
// server or a maker of the notice.
void banListSendNotice(int playerIndex, bool ban)
{
    IGameServerServices* services = getGameServerServices();
    if (!services || !g_makeKickBanEvent)
        return;
    // The maker may return null, in which case nothing is sent; otherwise the event is released
    // here once it has been handed to the send.
    if (NetworkEvent* event = g_makeKickBanEvent(playerIndex, ban, 0)) {
        services->sendEventToAll(event);
        event->release();
    }
}

std::string banListWhere()
{
    io::IConsole* console = io::g_mainConsole;
    return console ? console->getCurrentFileAndLine() : std::string();
}

} // namespace

bool parseBanDuration(const std::string& text, std::int64_t now, BanDuration& out, std::string* why)
{
    const std::string lower = banListLower(text);
    if (lower.empty() || lower == "perm") {
        out = BanDuration{0, BKPermanent};
        return true;
    }
    if (lower == "round") {
        out = BanDuration{0, BKRound};
        return true;
    }
    // A '-' is refused wherever it stands, so "5-3" fails as well as "-5".
    if (text.find('-') != std::string::npos) {
        if (why)
            *why = "Ban duration \"" + text + "\" refused: it may not be negative.";
        return false;
    }
    // text[0] can be read because the empty text was already answered as permanent.
    const bool absolute = text[0] == ':';
    std::size_t i = absolute ? 1 : 0;
    while (i < text.size() && banListIsSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t number = 0;
    // Reading stops at the first character that is not a digit and ignores the rest: "10abc" gives
    // 10, and "abc" gives 0, a ban that is due at once.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tests before multiplying, so number * 10 + digit cannot overflow. With number at
        // 922337203685477580, a next digit of 7 lands exactly on the maximum and passes, while 8
        // is refused.
        if (number > (kMax - digit) / 10) {
            if (why)
                *why = "Ban duration \"" + text + "\" refused: it is too large.";
            return false;
        }
        number = number * 10 + digit;
    }
    if (!absolute && now > 0 && number > kMax - now) {
        if (why)
            *why = "Ban duration \"" + text + "\" refused: it is too large.";
        return false;
    }
    // With now at 1000, "60" is stored as 1060 and ":60" as 60, so a timed value is a moment and
    // not a length.
    out = BanDuration{absolute ? number : now + number, BKTimed};
    return true;
}

// --- the instance -------------------------------------------------------------

BanList* BanList::getInstance()
{
    if (!getGameServerServices())
        return nullptr;
    if (!g_banListInstance) {
        // Set before the file runs: its lines reach the list through the
        // administration commands, which ask for it.
        g_banListInstance = new BanList();
        g_banListInstance->runFile();
        // Registered after the file has run, so whoever asks through the network services finds
        // the file's bans already published.
        net::netServices().banList = g_banListInstance;
    }
    return g_banListInstance;
}

BanList* BanList::existingInstance()
{
    return g_banListInstance;
}

void BanList::destroyInstance()
{
    if (!g_banListInstance)
        return;
    // Withdrawn before the delete, so the services keep no pointer to freed memory; a different
    // list registered there is left alone.
    if (net::netServices().banList == g_banListInstance)
        net::netServices().banList = nullptr;
    delete g_banListInstance;
    g_banListInstance = nullptr;
}

void BanList::setResolver(BanAddressResolver resolver)
{
    g_banListResolver = resolver ? resolver : &banListResolveAddress;
}

// m_entries is declared before m_cursor in the class and so already exists when its end() is
// taken. The empty snapshot gives the connection test something to search before the first
// publish.
BanList::BanList() : m_cursor(m_entries.end())
{
    m_snapshot.store(std::make_shared<const std::vector<std::uint32_t>>());
}

BanList::~BanList() = default;

// --- players ------------------------------------------------------------------

std::string BanList::banPlayer(const std::string& playerText, const std::string& duration)
{
    world::IPlayer* player = findPlayerByNameOrIndex(playerText);
    if (!player)
        return "Player not found.";
    // banPlayerIndex changes the list without saving it, so the save is done here, and only when
    // somebody was banned.
    std::string result = banPlayerIndex(player->getIndex(), duration);
    if (result.empty())
        save();
    return result;
}

std::string BanList::banPlayerIndex(int playerIndex, const std::string& duration)
{
    IGameServerServices* services = getGameServerServices();
    world::IPlayer* player = banListPlayer(playerIndex);
    if (!services || !player)
        return "Player not found.";
    const std::string name = player->getName();
    // Index 255 is answered as not connected without asking the server.
    if (playerIndex == 255 || !services->isPlayerConnected(playerIndex))
        return "Player " + name + " is not connected: nobody was banned.";
    // A duration that does not parse is answered before anyone is kicked.
    BanDuration parsed;
    std::string why;
    if (!parseBanDuration(duration, platform::wallClockSeconds(), parsed, &why))
        return why;
    std::string address;
    if (!services->getPlayerAddress(playerIndex, address) || address.empty())
        return "Player " + name + " has no known address: nobody was banned.";
    if (!insertAddressBan(address, duration, &why))
        return why;
    // The notice precedes the kick because notifyBan does nothing once the index no longer finds a
    // player.
    notifyBan(playerIndex, duration);
    services->kickPlayer(playerIndex, kKickReasonAdmin, std::string());
    return std::string();
}

void BanList::notifyBan(int playerIndex, const std::string& duration)
{
    BanDuration parsed;
    if (!banListPlayer(playerIndex) || !parseBanDuration(duration, platform::wallClockSeconds(), parsed))
        return;
    banListSendNotice(playerIndex, true);
    // The scripts hear of it: the player, the ban's value (a moment past
    // 32 bits reads as the largest) and its kind.
    if (g_pythonHost) {
        // For example, a moment of 3000000000 is passed to the scripts as 2147483647; permanent
        // and round bans pass 0.
        const int value = static_cast<int>(std::clamp<std::int64_t>(parsed.value, 0, std::numeric_limits<int>::max()));
        g_pythonHost->dispatchEvent(kScriptEventPlayerBanned, {ScriptValue::player(playerIndex), value, parsed.kind});
    }
}

void BanList::notifyKick(int playerIndex)
{
    if (!banListPlayer(playerIndex))
        return;
    banListSendNotice(playerIndex, false);
    if (g_pythonHost)
        g_pythonHost->dispatchEvent(kScriptEventPlayerKicked, {ScriptValue::player(playerIndex)});
}

// --- address bans ---------------------------------------------------------------

std::string BanList::addAddressBan(const std::string& address, const std::string& duration)
{
    std::string why;
    const bool inserted = insertAddressBan(address, duration, &why);
    // A refused line of the file is logged with its position, as the console run may have nobody
    // reading the result. Saving here would rewrite the file from a half-loaded list.
    if (m_loading) {
        if (!inserted)
            QV_LOG << banListWhere() << ": " << why;
        return why;
    }
    save();
    return why;
}

bool BanList::insertAddressBan(const std::string& address, const std::string& duration, std::string* why)
{
    std::string reason;
    if (address.empty()) {
        reason = "Ban address refused: it is empty.";
    } else if (std::string unsavable = unsavableTextReason(kBanCommand, address, true); !unsavable.empty()) {
        reason = unsavable;
    }
    BanDuration parsed;
    // The return value can be ignored: parseBanDuration fills reason on each refusal, and the test
    // of reason below catches it.
    if (reason.empty())
        parseBanDuration(duration, platform::wallClockSeconds(), parsed, &reason);
    Entry entry;
    entry.value = parsed.value;
    entry.kind = parsed.kind;
    if (reason.empty()) {
        // The look-up comes last, so a text or duration that is already refused never reaches the
        // resolver. Up to this point the map is untouched, and a refusal leaves any earlier ban of
        // the same text in place.
        entry.resolved = g_banListResolver(address, entry.address);
        if (!entry.resolved && !m_loading)
            reason = "Ban address \"" + address + "\" refused: it names no network address.";
    }
    if (!reason.empty()) {
        if (why)
            *why = reason;
        return false;
    }
    if (!entry.resolved) {
        // A ban of the operator's file whose name does not resolve now is
        // kept, so the next save does not lose it, but bans nobody.
        QV_LOG << banListWhere() << ": the ban address \"" << address
               << "\" names no network address now; it is kept but bans nobody.";
    }
    // An existing entry of this text is overwritten whole, so a new ban replaces the old duration
    // instead of extending it.
    m_entries[address] = entry;
    changed();
    return true;
}

void BanList::removeAddressBan(const std::string& address)
{
    // Two texts, such as a host with and without a port, can resolve to the same bytes; erasing
    // one leaves the address banned through the other.
    m_entries.erase(address);
    changed();
    if (!m_loading)
        save();
}

void BanList::clear()
{
    m_entries.clear();
    changed();
    if (!m_loading)
        save();
}

std::string BanList::listBannedAddresses() const
{
    const std::int64_t now = platform::wallClockSeconds();
    std::string text;
    for (const auto& [address, entry] : m_entries) {
        text += "IP: " + address;
        if (entry.kind == BKTimed)
            text += " Time Left: " + std::to_string(entry.value - now);
        else if (entry.kind == BKPermanent)
            text += " Perm";
        else
            text += " Round";
        text += "\n";
    }
    return text;
}

bool BanList::isAddressBanned(const std::uint8_t address[4]) const
{
    // The local shared pointer keeps this vector alive through the search even if the main thread
    // publishes a new one meanwhile.
    const std::shared_ptr<const std::vector<std::uint32_t>> snapshot = m_snapshot.load();
    const std::uint32_t value = banListAddressValue({address[0], address[1], address[2], address[3]});
    return snapshot && std::binary_search(snapshot->begin(), snapshot->end(), value);
}

// --- upkeep ---------------------------------------------------------------------

void BanList::sweep()
{
    if (m_entries.empty())
        return;
    const std::int64_t now = platform::wallClockSeconds();
    bool erased = false;
    // The count bounds the work per call. With 25 entries and nothing due, the third call visits
    // the last five and then wraps to the first five.
    for (int visit = 0; visit < kSweepVisits && !m_entries.empty(); ++visit) {
        if (m_cursor == m_entries.end())
            m_cursor = m_entries.begin();
        const Entry& entry = m_cursor->second;
        // A timed ban with value 0, as ":0" produces, is never due and stays until it is removed
        // some other way.
        if (entry.kind == BKTimed && entry.value != 0 && entry.value <= now) {
            // erase returns the following entry, which keeps the cursor valid.
            m_cursor = m_entries.erase(m_cursor);
            erased = true;
        } else {
            ++m_cursor;
        }
    }
    // Publishes directly instead of through changed(), which would send the cursor back to the
    // start and keep later entries of a long list from being reached.
    if (erased)
        publishSnapshot();
}

void BanList::reload()
{
    // The connection test keeps the bans from before until the file has
    // run (runFile publishes them).
    m_entries.clear();
    // The old cursor may point at an erased entry. changed() is not used here because it would
    // publish the empty list at once.
    m_cursor = m_entries.begin();
    runFile();
}

// --- the file -------------------------------------------------------------------

bool BanList::save()
{
    return writeSettingsFile("The ban list", filePath(), write());
}

std::string BanList::write() const
{
    std::string text;
    for (const auto& [address, entry] : m_entries) {
        if (entry.kind == BKPermanent)
            text += std::string(kBanCommand) + " " + address + " Perm\n";
        else if (entry.kind == BKTimed)
            text += std::string(kBanCommand) + " " + address + " :" + std::to_string(entry.value) + "\n";
    }
    return text;
}

std::string BanList::filePath()
{
    return defaultSettingsFile(kBanListFile);
}

bool BanList::runFile()
{
    const std::string path = filePath();
    if (!settingsFileExists(path)) {
        // Needed without a file too: reload has just emptied the map, and the old bans would
        // otherwise stay in force.
        publishSnapshot();
        return false;
    }
    // The lines change the list one by one; the network thread goes on
    // seeing the bans from before the run until it has ended.
    m_loading = true;
    const bool ran = runSettingsScript(path);
    m_loading = false;
    publishSnapshot();
    return ran;
}

void BanList::changed()
{
    // An edit may have erased the entry under the cursor, so the sweep restarts from a valid
    // position.
    m_cursor = m_entries.begin();
    if (!m_loading)
        publishSnapshot();
}

void BanList::publishSnapshot()
{
    auto addresses = std::make_shared<std::vector<std::uint32_t>>();
    addresses->reserve(m_entries.size());
    for (const auto& [address, entry] : m_entries) {
        if (entry.resolved)
            addresses->push_back(banListAddressValue(entry.address));
    }
    // Sorting is what the binary search relies on, and it brings duplicates together for unique.
    // The vector is finished before the store, so readers get either the old one or the new one.
    std::sort(addresses->begin(), addresses->end());
    addresses->erase(std::unique(addresses->begin(), addresses->end()), addresses->end());
    m_snapshot.store(std::move(addresses));
}

} // namespace game
