/*
 * Runs one TCP session as a small state machine and keeps the games and requests that depend on
 * it. connect() repeats step() until the login ends in state 5; from then on think() has to be
 * called regularly, as it reads the replies and passes them to m_replies. A game message that
 * cannot be sent closes the connection and goes to the disk cache, while a persistent data request
 * fails through its callback. Bucket operations stay in memory until sendSnapshot turns them into
 * text.
 */
#include "External/GameSpy/gstats/StatsClient.h"

#include "External/GameSpy/common/Md5Hex.h"
#include "External/GameSpy/gstats/StatsWire.h"
#include "Platform/Clock.h"
#include "Platform/File.h"
#include "Platform/TcpSocket.h"

#include <algorithm>

namespace gamespy {

namespace {

// A snapshot's text never carries the pair separator.
std::string statsSnapshotText(std::string text)
{
    // One byte replaces one byte, so the size stays the same; setPersistentData relies on that
    // when it sends the length of the unconverted data. A backslash left in a value would start a
    // new key.
    std::replace(text.begin(), text.end(), '\\', '\x01');
    return text;
}

bool statsReadFile(const std::string& path, std::size_t limit, std::string& out)
{
    platform::File file;
    if (!file.open(path, true, false, platform::OpenDisposition::OpenExisting))
        return false;
    const std::int64_t size = file.size();
    if (size < 0)
        return false;
    out.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, static_cast<std::int64_t>(limit))));
    const std::int64_t got = out.empty() ? 0 : file.read(out.data(), out.size());
    if (got < 0)
        return false;
    out.resize(static_cast<std::size_t>(got));
    return true;
}

} // namespace

StatsClient::StatsClient(StatsClientSettings settings) : m_settings(std::move(settings))
{
    // Reads m_settings because the parameter has been moved from. Zero or a negative time-out
    // becomes 20000 ms.
    m_timeoutMs = m_settings.connectTimeoutMs > 0 ? m_settings.connectTimeoutMs : 20000;
}

StatsClient::~StatsClient()
{
    // Callbacks of requests still waiting run here with the failure text, so what they refer to
    // must outlive the client.
    closeConnection();
}

// --- the connection ----------------------------------------------------------

StatsConnectResult StatsClient::connect(int loginValue, int timeoutMs)
{
    // 1.
    m_loginValue = loginValue;
    // A positive value stays in force for later connects too, and sendAll uses the same figure as
    // its stall limit.
    if (timeoutMs > 0)
        m_timeoutMs = timeoutMs;
    // Asked before the old connection is touched, so an open session survives an SCUnavailable
    // from here.
    if (m_available && !m_available())
        return SCUnavailable;
    // 2.
    if (isConnected())
        closeConnection();
    m_gameCounter = platform::milliseconds32();
    // Taken before the name lookup: a lookup of 3000 ms leaves 17000 of a 20000 ms time-out for
    // the connect, the challenge and the login reply.
    m_connectStart = platform::milliseconds32();
    // 3. The name lookup counts against the connect time-out.
    platform::SocketAddress address;
    address.port = m_settings.port;
    if (!platform::parseIpv4(m_settings.host, address.ip)) {
        const std::string name = m_settings.gameName + "." + m_settings.host;
        std::vector<std::array<std::uint8_t, 4>> found;
        // The host is tested by itself, because the joined name still holds the game name and the
        // dot when the host is empty.
        if (m_settings.host.empty() || !platform::resolveHostIpv4Within(name, m_timeoutMs, found) || found.empty())
            return SCNoHost;
        address.ip = found.front();
    }
    // 4.
    m_socket = platform::openTcpSocket();
    if (m_socket < 0)
        return SCUnavailable;
    if (platform::startTcpConnect(m_socket, address) == platform::StreamStatus::Failed)
        return fail(SCConnectError);
    // 5.
    m_buffer.clear();
    m_buffer.reserve(64);
    m_state = 2;
    // 6.
    StatsConnectResult result = SCInProgress;
    // When the loop ends, the client is either in state 5 with an open socket or back in state 1
    // with the socket closed.
    while ((result = step()) == SCInProgress)
        platform::sleepMilliseconds(kStepMs);
    return result;
}

StatsConnectResult StatsClient::fail(StatsConnectResult result)
{
    m_state = 1;
    closeConnection();
    return result;
}

// Time runs from m_connectStart over the whole login, not per state. At a limit of 20000 ms, 20000
// still passes and 20001 fails.
StatsConnectResult StatsClient::timeoutCheck()
{
    if (platform::millisecondsBetween(m_connectStart, platform::milliseconds32()) >
        static_cast<std::uint32_t>(m_timeoutMs))
        return fail(SCTimedOut);
    return SCInProgress;
}

// Adds at most one chunk of 4096 bytes to m_buffer. WouldBlock counts as success with nothing
// added; on false the caller closes.
bool StatsClient::receiveSome(std::size_t most)
{
    char chunk[4096];
    std::size_t got = 0;
    const platform::StreamStatus status =
            platform::receiveTcp(m_socket, chunk, std::min(most, sizeof chunk), got);
    if (status == platform::StreamStatus::WouldBlock)
        return true;
    if (status != platform::StreamStatus::Done)
        return false;
    m_buffer.append(chunk, got);
    return true;
}

// Moves the login on by one step. The states are 1 closed, 2 TCP connect under way, 3 waiting for
// the challenge, 4 waiting for the login reply and 5 logged in. SCInProgress asks for another
// call.
StatsConnectResult StatsClient::step()
{
    switch (m_state) {
    case 2: {
        const platform::StreamStatus status = platform::waitTcpConnect(m_socket, 0);
        if (status == platform::StreamStatus::Failed)
            return fail(SCConnectError);
        if (status == platform::StreamStatus::WouldBlock)
            return timeoutCheck();
        m_state = 3;
        return SCInProgress;
    }
    case 3: {
        if (platform::isSocketReadable(m_socket) && !receiveSome(kMaxPending))
            return fail(SCConnectError);
        if (m_buffer.size() < kChallengeMinimum)
            return m_buffer.size() > kMaxPending ? fail(SCBadReply) : timeoutCheck();
        // The challenge: up to its message end when one came, else all.
        std::string challengeMessage;
        std::vector<std::string> messages = statsTakeMessages(m_buffer, m_settings.trafficKey);
        if (!messages.empty()) {
            challengeMessage = messages.front();
        } else {
            // Unscrambles a copy of the whole buffer, since no message end was found to show where
            // the text stops.
            challengeMessage = m_buffer;
            statsScramble(challengeMessage, m_settings.trafficKey);
        }
        std::string challenge;
        if (!statsValue(challengeMessage, "challenge", challenge) || challenge.empty())
            return fail(SCBadReply);
        const std::string login = "\\auth\\\\gamename\\" + m_settings.gameName + "\\response\\" +
                                  loginResponse(challenge, m_settings.gameKey) + "\\port\\" +
                                  std::to_string(m_loginValue) + "\\id\\1";
        if (!sendMessage(login))
            return fail(SCConnectError);
        // Bytes left from the challenge would otherwise be read as the start of the login reply in
        // state 4.
        m_buffer.clear();
        m_state = 4;
        return SCInProgress;
    }
    case 4: {
        if (platform::isSocketReadable(m_socket) && !receiveSome(kMaxPending))
            return fail(SCConnectError);
        // The reply may come in pieces; whatever follows it stays for think.
        const std::size_t marker = m_buffer.find(kStatsFinal, 0, kStatsFinalLength);
        if (marker == std::string::npos)
            return m_buffer.size() > kMaxPending ? fail(SCBadReply) : timeoutCheck();
        std::string reply = m_buffer.substr(0, marker);
        statsScramble(reply, m_settings.trafficKey);
        m_buffer.erase(0, marker + kStatsFinalLength);
        std::int32_t id = 0;
        if (!statsIntValue(reply, "sesskey", id))
            return fail(SCBadReply);
        m_connectionId = id;
        m_state = 5;
        sendDiskCache();
        // A failed replay has already closed the connection, so the login fails despite a good
        // reply.
        if (!isConnected())
            return SCConnectError;
        return SCConnected;
    }
    case 5:
        return SCConnected;
    default:
        return SCConnectError;
    }
}

// The key follows the challenge with no separator: challenge "abc" and key "xyz" are hashed as
// "abcxyz".
std::string StatsClient::loginResponse(const std::string& challenge, const std::string& gameKey)
{
    const std::string proof = challenge + gameKey;
    return md5Hex(proof.data(), proof.size());
}

// Blocks until the socket has taken every byte. On false a part may already be out, so callers
// close the connection instead of sending on it again.
bool StatsClient::sendAll(const std::string& bytes)
{
    // Partial sends continue to the end; a peer that takes nothing for the
    // length of the connect time-out has failed.
    std::size_t done = 0;
    std::uint32_t stalledSince = platform::milliseconds32();
    while (done < bytes.size()) {
        std::size_t sent = 0;
        const platform::StreamStatus status =
                platform::sendTcp(m_socket, bytes.data() + done, bytes.size() - done, sent);
        if (status == platform::StreamStatus::Failed || (status == platform::StreamStatus::Done && sent == 0))
            return false;
        if (sent > 0) {
            done += sent;
            // Progress restarts the clock, so a long transfer may exceed the time-out in total as
            // long as no single stall does.
            stalledSince = platform::milliseconds32();
            continue;
        }
        if (platform::millisecondsBetween(stalledSince, platform::milliseconds32()) >
            static_cast<std::uint32_t>(m_timeoutMs))
            return false;
        platform::waitTcpConnect(m_socket, kStepMs);
    }
    return true;
}

// Tests only for an open socket because the login itself is sent in state 3; callers with game
// messages or requests test for state 5 themselves.
bool StatsClient::sendMessage(const std::string& message)
{
    return isConnected() && sendAll(statsFrame(message, m_settings.trafficKey));
}

void StatsClient::sendDiskCache()
{
    if (m_settings.cachePath.empty())
        return;
    std::string bytes;
    if (!statsReadFile(m_settings.cachePath, m_settings.cacheLimit, bytes))
        return;
    std::string out;
    for (const std::string& message : statsReadCache(bytes, m_settings.cacheKey))
        out += statsFrame(message, m_settings.trafficKey);
    // The file goes only once all of it reached the server.
    if (!out.empty() && !sendAll(out)) {
        // The file stays whole, so the next login sends all its entries again, including those
        // that got through this time.
        fail(SCConnectError);
        return;
    }
    platform::removeFile(m_settings.cachePath);
}

void StatsClient::cacheMessage(const std::string& message)
{
    if (m_settings.cachePath.empty())
        return;
    const std::string entry = statsCacheEntry(message, m_settings.cacheKey);
    platform::File file;
    if (!file.open(m_settings.cachePath, false, true, platform::OpenDisposition::OpenAlways))
        return;
    file.setPermissions(0600);
    const std::int64_t size = file.size();
    // An entry is stored whole or dropped: with a limit of 1048576 and 1048500 bytes in the file,
    // 76 more bytes fit and 77 do not.
    if (size < 0 || static_cast<std::uint64_t>(size) + entry.size() > m_settings.cacheLimit)
        return;
    if (file.seek(0, 2) < 0)
        return;
    if (file.write(entry.data(), entry.size()) != entry.size())
        // A torn entry would end every later reading: cut it off again.
        file.truncate(static_cast<std::uint64_t>(size));
}

// May be called when already closed. Games and m_connectionId are kept, so later snapshots can
// still go to the cache.
void StatsClient::closeConnection()
{
    if (m_socket >= 0)
        platform::closeSocket(m_socket);
    // Socket and state are reset before the callbacks run, so a callback that makes a new request
    // finds no connection and fails at once instead of being queued.
    m_socket = -1;
    m_state = 1;
    m_replies.failAll(kFailureText);
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

bool StatsClient::think()
{
    if (m_state != 5 || m_socket < 0)
        return false;
    // Messages that came with the login reply.
    for (const std::string& message : statsTakeMessages(m_buffer, m_settings.trafficKey))
        m_replies.handle(message);
    // A reply's callback may close the connection, so the socket is checked before each read.
    while (isConnected() && platform::isSocketReadable(m_socket)) {
        char chunk[4096];
        std::size_t got = 0;
        const platform::StreamStatus status = platform::receiveTcp(m_socket, chunk, sizeof chunk, got);
        if (status == platform::StreamStatus::WouldBlock)
            break;
        if (status != platform::StreamStatus::Done || got == 0) {
            closeConnection();
            return false;
        }
        m_buffer.append(chunk, got);
        for (const std::string& message : statsTakeMessages(m_buffer, m_settings.trafficKey))
            m_replies.handle(message);
        // Complete messages have been taken out by now, so the limit counts only the unfinished
        // rest.
        if (m_buffer.size() > kMaxPending) {
            closeConnection();
            return false;
        }
    }
    return isConnected();
}

// --- games -------------------------------------------------------------------

StatsGame* StatsClient::newGame(bool useBuckets)
{
    auto game = std::make_unique<StatsGame>();
    // 1.
    game->connectionId = m_connectionId;
    game->counter = m_gameCounter++;
    // 2.
    bool sent = false;
    if (isConnected() && m_state == 5) {
        sent = sendMessage("\\newgame\\\\connid\\" + std::to_string(m_connectionId) + "\\sesskey\\" +
                           std::to_string(game->counter));
        if (sent)
            game->idText = statsGameIdText(static_cast<std::uint32_t>(m_connectionId));
        else
            closeConnection();
    }
    // 3.
    if (!sent) {
        // The cached form names no connection; it carries the counter and the counter XOR the
        // mask. Later cached snapshots of this game show connection id 0.
        cacheMessage("\\newgame\\\\sesskey\\" + std::to_string(game->counter) + "\\challenge\\" +
                     std::to_string(game->counter ^ kStatsGameIdMask));
        game->connectionId = 0;
        game->idText = statsGameIdText(game->counter);
    }
    // 4.
    game->useBuckets = useBuckets;
    if (useBuckets)
        game->buckets = std::make_unique<BucketSet>();
    // 5.
    game->startMs = platform::milliseconds32();
    m_current = game.get();
    m_games.push_back(std::move(game));
    return m_current;
}

// Takes the given game, then the current one; with neither, the last connection id is used, which
// starts at 0.
std::string StatsClient::getGameIdText(const StatsGame* game) const
{
    if (game)
        return game->idText;
    if (m_current)
        return m_current->idText;
    return statsGameIdText(static_cast<std::uint32_t>(m_connectionId));
}

// A bucket game sends its buckets' text and ignores the snapshot argument. The result is 0 whether
// the text was sent, cached or dropped by a full cache. A final snapshot does not free the game.
int StatsClient::sendSnapshot(StatsGame* game, const std::string& snapshot, bool final)
{
    game = gameOrCurrent(game);
    if (!game)
        return 5;
    // 1.
    const std::string text =
            statsSnapshotText(game->useBuckets && game->buckets ? game->buckets->snapshot() : snapshot);
    const std::string done = final ? "1" : "0";
    // 2.
    bool sent = false;
    if (isConnected() && m_state == 5) {
        sent = sendMessage("\\updgame\\\\sesskey\\" + std::to_string(game->counter) + "\\done\\" + done +
                           "\\gamedata\\" + text);
        // Closing keeps later messages from following a half-sent one. The cached copy adds the
        // game's connection id, as it is replayed in another session.
        if (!sent)
            closeConnection();
    }
    // 3.
    if (!sent)
        cacheMessage("\\updgame\\\\sesskey\\" + std::to_string(game->counter) + "\\connid\\" +
                     std::to_string(game->connectionId) + "\\done\\" + done + "\\gamedata\\" + text);
    return 0;
}

void StatsClient::freeGame(StatsGame* game)
{
    // Cleared before the erase so that m_current does not point to a destroyed game. Null clears
    // only this pointer and leaves m_games as it is.
    if (!game || game == m_current)
        m_current = nullptr;
    if (!game)
        return;
    m_games.erase(std::remove_if(m_games.begin(), m_games.end(),
                                 [game](const std::unique_ptr<StatsGame>& owned) { return owned.get() == game; }),
                  m_games.end());
}

StatsGame* StatsClient::gameOrCurrent(StatsGame* game)
{
    return game ? game : m_current;
}

// --- persistent data ---------------------------------------------------------

int StatsClient::request(const std::string& replyKey, std::int32_t profileId, const std::string& message,
                         StatsReplyCallback callback)
{
    const int localId = m_nextLocalId++;
    const bool sent = isConnected() && m_state == 5 && sendMessage(message + "\\lid\\" + std::to_string(localId));
    if (!sent) {
        // Older requests fail first, inside closeConnection. This one is not registered yet and
        // fails below, so its callback runs before the caller has the returned id.
        if (isConnected())
            closeConnection();
        StatsReply reply;
        reply.error = kFailureText;
        if (callback)
            callback(reply);
        return localId;
    }
    // Registering after the send loses no reply, because replies are handled only in think().
    m_replies.add(replyKey, profileId, localId, std::move(callback));
    return localId;
}

// Profile id 0 is a filler here and in the other "pauthr" and "getpidr" requests, whose replies
// are matched by key and lid alone.
int StatsClient::authenticateByProfile(std::int32_t profileId, const std::string& response,
                                       StatsReplyCallback callback)
{
    return request("pauthr", 0,
                   "\\authp\\\\pid\\" + std::to_string(profileId) + "\\resp\\" + statsSnapshotText(response),
                   std::move(callback));
}

int StatsClient::authenticateByToken(const std::string& token, const std::string& response,
                                     StatsReplyCallback callback)
{
    return request("pauthr", 0,
                   "\\authp\\\\authtoken\\" + statsSnapshotText(token) + "\\response\\" + statsSnapshotText(response),
                   std::move(callback));
}

int StatsClient::authenticateByNick(const std::string& nick, const std::string& keyHash, const std::string& response,
                                    StatsReplyCallback callback)
{
    return request("pauthr", 0,
                   "\\authp\\\\nick\\" + statsSnapshotText(nick) + "\\keyhash\\" + statsSnapshotText(keyHash) +
                           "\\resp\\" + statsSnapshotText(response),
                   std::move(callback));
}

int StatsClient::getProfileId(const std::string& nick, const std::string& keyHash, StatsReplyCallback callback)
{
    return request("getpidr", 0,
                   "\\getpid\\\\nick\\" + statsSnapshotText(nick) + "\\keyhash\\" + statsSnapshotText(keyHash),
                   std::move(callback));
}

int StatsClient::getPersistentData(std::int32_t profileId, int type, int index, const std::string& keys,
                                   StatsReplyCallback callback)
{
    return request("getpdr", profileId,
                   "\\getpd\\\\pid\\" + std::to_string(profileId) + "\\ptype\\" + std::to_string(type) +
                           "\\dindex\\" + std::to_string(index) + "\\keys\\" + statsSnapshotText(keys),
                   std::move(callback));
}

int StatsClient::setPersistentData(std::int32_t profileId, int type, int index, bool keyValue,
                                   const std::string& data, StatsReplyCallback callback)
{
    return request("setpdr", profileId,
                   "\\setpd\\\\pid\\" + std::to_string(profileId) + "\\ptype\\" + std::to_string(type) +
                           "\\dindex\\" + std::to_string(index) + "\\kv\\" + (keyValue ? "1" : "0") + "\\length\\" +
                           std::to_string(data.size()) + "\\data\\" + statsSnapshotText(data),
                   std::move(callback));
}

// --- buckets -----------------------------------------------------------------

BucketValue StatsClient::bucketOp(StatsGame* game, const std::string& name, BucketOp op, const BucketValue& value)
{
    game = gameOrCurrent(game);
    if (!game || !game->buckets)
        return value;
    if (!game->buckets->find(name))
        return game->buckets->create(name, value);
    const std::optional<BucketValue> result = game->buckets->apply(name, op, value);
    // The typed accessors call std::get, which throws on another type. For an integer operand on a
    // bucket that yields a double, the operand comes back instead.
    return result && result->index() == value.index() ? *result : value;
}

// Gives -1 for an index outside the list, the same value a free slot holds, so callers need one
// test.
std::int32_t StatsClient::numberOf(const std::vector<std::int32_t>& list, int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)] : -1;
}

std::uint32_t StatsClient::secondsSinceStart(const StatsGame& game) const
{
    return platform::millisecondsBetween(game.startMs, platform::milliseconds32()) / 1000;
}

std::int32_t StatsClient::gameIntOp(StatsGame* game, const std::string& name, BucketOp op, std::int32_t value)
{
    return std::get<std::int32_t>(bucketOp(game, name, op, value));
}

double StatsClient::gameFloatOp(StatsGame* game, const std::string& name, BucketOp op, double value)
{
    return std::get<double>(bucketOp(game, name, op, value));
}

std::string StatsClient::gameStringOp(StatsGame* game, const std::string& name, BucketOp op, const std::string& value)
{
    return std::get<std::string>(bucketOp(game, name, op, value));
}

// The name is built from the number stored in the slot, not from the index. If index 3 held player
// 0 and the next player there is number 1, the same base name leads to another bucket. game
// becomes the current game when null.
bool StatsClient::memberBucketName(StatsGame*& game, bool team, const std::string& base, int index,
                                   std::string& out)
{
    game = gameOrCurrent(game);
    if (!game)
        return false;
    const std::int32_t number = numberOf(team ? game->teamNumbers : game->playerNumbers, index);
    if (number < 0)
        return false;
    out = team ? teamBucketName(base, number) : playerBucketName(base, number);
    return true;
}

// The team and player accessors all work this way: an index without a number returns the operand
// and creates no bucket.
std::int32_t StatsClient::teamIntOp(StatsGame* game, const std::string& name, BucketOp op, std::int32_t value,
                                    int index)
{
    std::string full;
    return memberBucketName(game, true, name, index, full) ? gameIntOp(game, full, op, value) : value;
}

double StatsClient::teamFloatOp(StatsGame* game, const std::string& name, BucketOp op, double value, int index)
{
    std::string full;
    return memberBucketName(game, true, name, index, full) ? gameFloatOp(game, full, op, value) : value;
}

std::string StatsClient::teamStringOp(StatsGame* game, const std::string& name, BucketOp op,
                                      const std::string& value, int index)
{
    std::string full;
    return memberBucketName(game, true, name, index, full) ? gameStringOp(game, full, op, value) : value;
}

std::int32_t StatsClient::playerIntOp(StatsGame* game, const std::string& name, BucketOp op, std::int32_t value,
                                      int index)
{
    std::string full;
    return memberBucketName(game, false, name, index, full) ? gameIntOp(game, full, op, value) : value;
}

double StatsClient::playerFloatOp(StatsGame* game, const std::string& name, BucketOp op, double value, int index)
{
    std::string full;
    return memberBucketName(game, false, name, index, full) ? gameFloatOp(game, full, op, value) : value;
}

std::string StatsClient::playerStringOp(StatsGame* game, const std::string& name, BucketOp op,
                                        const std::string& value, int index)
{
    std::string full;
    return memberBucketName(game, false, name, index, full) ? gameStringOp(game, full, op, value) : value;
}

// The number is stored first because memberBucketName looks it up for both buckets. Adding at an
// index in use assigns a new number and leaves the former member's buckets in place.
void StatsClient::addMember(StatsGame* game, bool team, int index, const std::string& name)
{
    game = gameOrCurrent(game);
    if (!game || !game->buckets || index < 0 || index > 0xFFFF)
        return;
    // Players' lists grow by 32, teams' by 2; free slots hold -1.
    std::vector<std::int32_t>& numbers = team ? game->teamNumbers : game->playerNumbers;
    const std::size_t step = team ? 2 : 32;
    // Rounds up to whole steps: player index 40 gives (40 / 32 + 1) * 32 = 64 slots, team index 2
    // gives 4.
    if (numbers.size() <= static_cast<std::size_t>(index))
        numbers.resize((static_cast<std::size_t>(index) / step + 1) * step, -1);
    numbers[static_cast<std::size_t>(index)] = team ? game->nextTeamNumber++ : game->nextPlayerNumber++;
    std::string full;
    memberBucketName(game, team, "ctime", index, full);
    gameIntOp(game, full, BucketOp::Set, static_cast<std::int32_t>(secondsSinceStart(*game)));
    memberBucketName(game, team, team ? "team" : "player", index, full);
    gameStringOp(game, full, BucketOp::Set, name);
}

// The slot keeps its number, so the member's buckets stay reachable by index until addMember puts
// a new number there.
void StatsClient::removeMember(StatsGame* game, bool team, int index)
{
    std::string full;
    // The name call has to come first: it fills in the current game before game->buckets is read.
    if (memberBucketName(game, team, "dtime", index, full) && game->buckets)
        gameIntOp(game, full, BucketOp::Set, static_cast<std::int32_t>(secondsSinceStart(*game)));
}

} // namespace gamespy
