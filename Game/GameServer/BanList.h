#pragma once
// The server's address bans: addresses that may not connect, banned
// permanently, for the current round, or until a moment in time. They live
// in the ban list file, a console script of "admin.addAddressToBanList"
// lines that the list rewrites after every change and runs when it is made.
//
// Threads: everything that changes the list runs on the main thread. The
// network thread asks isBanned for every connection request; it reads an
// unchanging snapshot of the banned IPv4 addresses that every change
// replaces whole, so it never sees the list half-changed and never waits
// for a name look-up: each entry is resolved once, when it is inserted.

#include "Game/GameLogic/IRoundBans.h"
#include "IO/Network/NetServices.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

// Ban kinds.
enum BanKind : std::int32_t {
    BKTimed = 0,     // until the value (seconds since 1970)
    BKPermanent = 1, // value 0
    BKRound = 2,     // until the round ends; value 0
};

struct BanDuration {
    std::int64_t value = 0;
    std::int32_t kind = BKPermanent;
};

// Reads a duration text: "" or "perm" (any letter case) permanent, "round"
// for the round, ":<n>" until the moment n, "<n>" for n seconds from now
// (n read like atoi: leading blanks, an optional '+', the leading digits;
// no digits read as 0). A text holding '-', or a moment that a 64-bit time
// cannot hold, is refused: false, with the reason in why when given.
bool parseBanDuration(const std::string& text, std::int64_t now, BanDuration& out, std::string* why = nullptr);

// Turns an address text ("host" or "host:port") into the four address
// bytes; false when it names no IPv4 address.
using BanAddressResolver = bool (*)(const std::string& text, std::array<std::uint8_t, 4>& out);

class BanList final : public net::INetBanList, public IRoundBans {
public:
    struct Entry {
        std::int64_t value = 0;
        std::int32_t kind = BKPermanent;
        // The address the text resolved to when it was inserted; an entry
        // read from the file whose text did not resolve then is kept (and
        // written back) but bans nobody.
        std::array<std::uint8_t, 4> address{};
        bool resolved = false;
    };
    using Entries = std::map<std::string, Entry>;

    // The sweep visits at most this many entries per call.
    static constexpr int kSweepVisits = 10;

    // The program's list, or null while no game server runs (the "Game"
    // singleton answers no server services). The first call that finds a
    // server makes the list, registers its connection test with the network
    // services and runs the ban list file. Main thread only.
    static BanList* getInstance();
    // The list if it was made, whether or not a server runs.
    static BanList* existingInstance();
    // Withdraws the connection test and frees the list (program end and
    // tests; the network server must no longer ask).
    static void destroyInstance();

    // How address texts are resolved (null: as the network layer resolves
    // "host:port"). Tests and fuzzing put one in place that asks no name
    // service.
    static void setResolver(BanAddressResolver resolver);

    BanList();
    ~BanList() override;
    BanList(const BanList&) = delete;
    BanList& operator=(const BanList&) = delete;

    // --- the administration's operations
    // Bans the player named or numbered by the text (findPlayerByNameOrIndex)
    // and saves: "" when banned, "Player not found.", or why nobody was
    // banned.
    std::string banPlayer(const std::string& playerText, const std::string& duration);
    // Bans a connected player's address, announces the ban and kicks the
    // player with reason 21. A duration that does not parse, or a player
    // without an address, bans and kicks nobody: the result says why.
    std::string banPlayerIndex(int playerIndex, const std::string& duration);
    // Tells every client (and the scripts) that the player was banned, when
    // the player exists and the duration parses.
    void notifyBan(int playerIndex, const std::string& duration);
    // Tells every client (and the scripts) that the player was kicked, when
    // the player exists. The game server's kick calls it.
    void notifyKick(int playerIndex);

    // insertAddressBan, then save (not while the file itself runs). The
    // refusal text, or "".
    std::string addAddressBan(const std::string& address, const std::string& duration = std::string()) override;
    // Creates or replaces the entry of exactly that text; the sweep starts
    // over. Refused (false, why set) when the text is empty, holds a blank,
    // would not read back from the file, or names no address, or when the
    // duration does not parse.
    bool insertAddressBan(const std::string& address, const std::string& duration, std::string* why = nullptr);
    // Erases the entry of exactly that text (letter case counts), then
    // saves whether or not there was one.
    void removeAddressBan(const std::string& address);
    // Erases every ban, then saves.
    void clear();
    // One line per ban in text order: "IP: <text> Time Left: <seconds>",
    // "IP: <text> Perm" or "IP: <text> Round".
    std::string listBannedAddresses() const;

    // --- the connection test (any thread)
    // Whether any entry resolved to these four bytes (ports do not count).
    // A timed ban counts until the sweep has removed it.
    bool isAddressBanned(const std::uint8_t address[4]) const;
    bool isBanned(const std::uint8_t address[4]) override { return isAddressBanned(address); }

    // --- the server's upkeep
    // Visits up to kSweepVisits entries from where the last sweep stopped
    // (wrapping) and erases the timed bans that are due. The file is not
    // saved. Once per server frame.
    void sweep();
    // Erases every ban and runs the file again: round bans end. At the end
    // of every round.
    void reload() override;

    // --- the file
    // Writes one line per permanent and timed ban (round bans never). A
    // file that cannot be written is reported with its path and the reason;
    // false then.
    bool save();
    // The file text.
    std::string write() const;
    // The overlay path's "Settings/banlist.con", else the mod folder's.
    static std::string filePath();
    // Runs the file through the console (no save while it runs).
    bool runFile();

    const Entries& entries() const { return m_entries; }

private:
    void changed();
    void publishSnapshot();

    Entries m_entries;
    Entries::iterator m_cursor;
    bool m_loading = false;
    // The banned addresses as 32-bit values, sorted; replaced whole.
    std::atomic<std::shared_ptr<const std::vector<std::uint32_t>>> m_snapshot;
};

} // namespace game
