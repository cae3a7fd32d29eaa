/*
 * Carries the score manager's round state between server and clients as snapshots of 32-bit words,
 * with a 32-bit mask telling which groups of fields are sent. On the sending side captureState
 * stores a new snapshot in a ring and marks the groups that differ from the previous one, and
 * writeUpdate sends the marked groups. On the receiving side readUpdate fills a snapshot and
 * applyGroups copies the received groups into the manager. All of them walk kScoreGroups, so its
 * order is the wire format and must be the same on both ends. attach must come first, as it
 * allocates the ring.
 */
#include "Game/GameLogic/ScoreStateNetworkable.h"

#include "Game/GameLogic/ScoreManager.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetworkDescriptor.h"

#include <bit>

namespace game {

namespace {

// How a field travels: an 18-bit signed value, the one-bit ticket flag, or
// a byte of word 0 (winner, victory type) in the 3-bit signed form.
enum ScoreFieldKind : std::uint8_t { SFValue, SFFlag, SFWinner, SFVictory };

// One value on the wire: its index in the snapshot and its encoding. Winner and victory type both
// name word 0 and are told apart by kind.
struct ScoreField {
    std::uint8_t word;
    ScoreFieldKind kind;
};

// Fields that share one mask bit and so travel together: a change in one sends them all. Only the
// first count entries of fields are valid. Each of the bits 0 to 31 belongs to one group, but bits
// do not follow write order: bit 24 is written third, right after bit 1.
struct ScoreGroup {
    std::uint8_t bit;
    std::uint8_t count;
    ScoreField fields[3];
};

// Snapshot words: 0 winner and victory type; 1..16 team 1's values 1..16,
// 17 tickets, 18 rounds won, 19 ticket state, 20 ticket flag; team 2 the
// same from word 21.
constexpr std::uint8_t kScoreTeam1 = 0;
// Added to a field's number within its team: team 2's tickets are word 20 + 17 = 37.
constexpr std::uint8_t kScoreTeam2 = 20;

// Builds a group of one or two team values. A second of 0 means there is none, which is
// unambiguous because the numbers within a team start at 1. Value 18 gives the rounds won.
constexpr ScoreGroup scoreTeamGroup(std::uint8_t team, std::uint8_t bit, std::uint8_t value,
                                    std::uint8_t second = 0)
{
    if (second == 0)
        return ScoreGroup{bit, 1, {{static_cast<std::uint8_t>(team + value), SFValue}, {}, {}}};
    return ScoreGroup{bit,
                      2,
                      {{static_cast<std::uint8_t>(team + value), SFValue},
                       {static_cast<std::uint8_t>(team + second), SFValue},
                       {}}};
}

// Tickets, flag and ticket state share one bit and are written in this order, which is not the
// order of their words.
constexpr ScoreGroup scoreTicketGroup(std::uint8_t team, std::uint8_t bit)
{
    return ScoreGroup{bit,
                      3,
                      {{static_cast<std::uint8_t>(team + 17), SFValue},
                       {static_cast<std::uint8_t>(team + 20), SFFlag},
                       {static_cast<std::uint8_t>(team + 19), SFValue}}};
}

// The groups in write order.
constexpr ScoreGroup kScoreGroups[32] = {
    scoreTeamGroup(kScoreTeam1, 0, 1),
    scoreTeamGroup(kScoreTeam1, 1, 2),
    scoreTeamGroup(kScoreTeam1, 24, 3, 16),
    scoreTeamGroup(kScoreTeam1, 26, 4),
    scoreTeamGroup(kScoreTeam1, 28, 5),
    scoreTeamGroup(kScoreTeam1, 2, 6),
    scoreTeamGroup(kScoreTeam1, 3, 7),
    scoreTeamGroup(kScoreTeam1, 4, 8, 15),
    scoreTeamGroup(kScoreTeam1, 5, 9),
    scoreTeamGroup(kScoreTeam1, 6, 10),
    scoreTeamGroup(kScoreTeam1, 7, 11),
    scoreTeamGroup(kScoreTeam1, 8, 12),
    scoreTeamGroup(kScoreTeam1, 9, 13),
    scoreTicketGroup(kScoreTeam1, 10),
    scoreTeamGroup(kScoreTeam1, 11, 18),
    scoreTeamGroup(kScoreTeam2, 12, 1),
    scoreTeamGroup(kScoreTeam2, 13, 2),
    scoreTeamGroup(kScoreTeam2, 25, 3, 16),
    scoreTeamGroup(kScoreTeam2, 27, 4),
    scoreTeamGroup(kScoreTeam2, 29, 5),
    scoreTeamGroup(kScoreTeam2, 14, 6),
    scoreTeamGroup(kScoreTeam2, 15, 7),
    scoreTeamGroup(kScoreTeam2, 16, 8, 15),
    scoreTeamGroup(kScoreTeam2, 17, 9),
    scoreTeamGroup(kScoreTeam2, 18, 10),
    scoreTeamGroup(kScoreTeam2, 19, 11),
    scoreTeamGroup(kScoreTeam2, 20, 12),
    scoreTeamGroup(kScoreTeam2, 21, 13),
    scoreTicketGroup(kScoreTeam2, 22),
    scoreTeamGroup(kScoreTeam2, 23, 18),
    ScoreGroup{30, 1, {{0, SFWinner}, {}, {}}},
    ScoreGroup{31, 3, {{0, SFVictory}, {kScoreTeam1 + 14, SFValue}, {kScoreTeam2 + 14, SFValue}}},
};

// Takes the field's own part out of its word, so that a new winner does not also mark the victory
// type as changed. With word 0 at 0x0401 the winner is 1 and the victory type 4.
std::uint32_t scoreFieldValue(const ScoreStateNetworkable::Snapshot& s, const ScoreField& f)
{
    switch (f.kind) {
    case SFWinner:
        return s[f.word] & 0xFFu;
    case SFVictory:
        return (s[f.word] >> 8) & 0xFFu;
    default:
        return s[f.word];
    }
}

void scoreWriteField(net::BitStream& stream, const ScoreStateNetworkable::Snapshot& s, const ScoreField& f)
{
    switch (f.kind) {
    case SFValue:
        stream.writeSignedInt(static_cast<std::int32_t>(s[f.word]), 18);
        break;
    case SFFlag:
        stream.writeBool(s[f.word] != 0);
        break;
    case SFWinner:
    case SFVictory:
        // Only the low two bits travel: victory type 4 arrives as 0.
        stream.writeSignedInt(static_cast<std::int32_t>(scoreFieldValue(s, f) & 3u), 3);
        break;
    }
}

void scoreReadField(net::BitStream& stream, ScoreStateNetworkable::Snapshot& s, const ScoreField& f)
{
    switch (f.kind) {
    case SFValue:
        // The signed value is kept as its unsigned bit pattern; applyGroups casts it back, so
        // negative values survive.
        s[f.word] = static_cast<std::uint32_t>(stream.readSignedInt(18));
        break;
    case SFFlag:
        s[f.word] = stream.readBool() ? 1u : 0u;
        break;
    case SFWinner:
    case SFVictory: {
        // The sign bit is always clear from a server; a set one is dropped
        // so that a byte never takes a wrapped negative value.
        const std::int32_t v = stream.readSignedInt(3);
        const std::uint32_t byte = static_cast<std::uint32_t>(v < 0 ? -v : v);
        const unsigned shift = f.kind == SFWinner ? 0u : 8u;
        // Replaces one byte and keeps the other: victory type 2 read into 0x0401 gives 0x0201,
        // with winner 1 untouched.
        s[f.word] = (s[f.word] & ~(0xFFu << shift)) | (byte << shift);
        break;
    }
    }
}

// The descriptor's bit counters run until the statistics take them: they
// wrap rather than overflow.
void scoreCountBits(int& counter, std::uint32_t bits)
{
    counter = static_cast<int>(static_cast<std::uint32_t>(counter) + bits);
}

net::NetworkDescriptor* scoreDescriptor()
{
    static net::NetworkDescriptor* descriptor = nullptr;
    // Looked up on first use and then kept. While the lookup yields null, each call tries again,
    // and callers skip the counting.
    if (!descriptor) {
        net::registerNetworkDescriptors();
        descriptor = net::NetworkDescriptor::find(kScoreDescriptorName);
    }
    return descriptor;
}

} // namespace

ScoreStateNetworkable::ScoreStateNetworkable(ScoreManager& manager) : m_manager(manager)
{
}

ScoreStateNetworkable::~ScoreStateNetworkable() = default;

// References are counted on the manager, which owns this object through a unique_ptr. Whoever
// holds the networkable part therefore keeps the whole manager alive, and this part is never
// deleted on its own.
int ScoreStateNetworkable::addRef()
{
    return m_manager.addRef();
}

int ScoreStateNetworkable::getRefCount()
{
    return m_manager.getRefCount();
}

int ScoreStateNetworkable::release()
{
    return m_manager.release();
}

void* ScoreStateNetworkable::queryInterface(int interfaceId)
{
    return m_manager.queryInterface(interfaceId);
}

void ScoreStateNetworkable::attach(world::IObject* newOwner)
{
    owner = newOwner;
    // The ring starts zeroed and survives a later attach. Until it exists, capturing, writing and
    // reading all return false.
    if (!m_ring)
        m_ring = std::make_unique<Snapshot[]>(kRing);
}

void ScoreStateNetworkable::resetState()
{
    // Only the manager is cleared. The ring keeps its snapshots, so the next capture sees the
    // cleared values as changes and marks them.
    m_manager.reset();
}

ScoreStateNetworkable::Snapshot ScoreStateNetworkable::takeSnapshot() const
{
    ScoreManager& m = m_manager;
    Snapshot s{};
    // Packs both into one word: winner 1 and victory type 4 give 0x0401.
    s[0] = static_cast<std::uint32_t>(m.getWinner() & 0xFF) | (static_cast<std::uint32_t>(m.getVictoryType() & 0xFF) << 8);
    for (int team = 1; team <= 2; ++team) {
        const TeamScore& t = *m.getTeamRecord(team);
        // The base is 0 or 20, and v counts from 0, so team 2's value 1 lands in word 20 + 1 + 0 =
        // 21.
        const int base = team == 1 ? kScoreTeam1 : kScoreTeam2;
        for (int v = 0; v < 16; ++v)
            s[static_cast<std::size_t>(base + 1 + v)] = static_cast<std::uint32_t>(t.values[v]);
        s[static_cast<std::size_t>(base + 17)] = static_cast<std::uint32_t>(t.tickets);
        s[static_cast<std::size_t>(base + 18)] = static_cast<std::uint32_t>(t.roundsWon);
        s[static_cast<std::size_t>(base + 19)] = static_cast<std::uint32_t>(t.ticketState);
        s[static_cast<std::size_t>(base + 20)] = t.ticketChangeActive;
    }
    return s;
}

ScoreStateNetworkable::Snapshot ScoreStateNetworkable::currentSnapshot() const
{
    return m_ring ? m_ring[history.current] : Snapshot{};
}

// Adds the changed groups to the mask and leaves bits that the caller has already set. Right after
// the first attach the comparison is against zeros, so a fresh manager marks bit 31 for its
// victory type 4 but not bit 30 for its winner 0.
bool ScoreStateNetworkable::captureState(std::uint32_t& mask)
{
    if (!m_ring)
        return false;
    history.previous = history.current;
    history.current = (history.current + 1) % kRing;
    const Snapshot& before = m_ring[history.previous];
    Snapshot& now = m_ring[history.current];
    now = takeSnapshot();
    for (const ScoreGroup& g : kScoreGroups)
        for (int i = 0; i < g.count; ++i)
            if (scoreFieldValue(before, g.fields[i]) != scoreFieldValue(now, g.fields[i]))
                mask |= 1u << g.bit;
    return true;
}

bool ScoreStateNetworkable::writeUpdate(net::BitStream& stream, ReferenceStateBuffer*, unsigned mask, int)
{
    if (!m_ring)
        return false;
    // Position and length are saved so that a failed write can be undone completely.
    const net::BitStream::Mark start = stream.getMark();
    const std::uint32_t length = stream.getLength();
    // An early refusal by estimate, before anything is written: three marked groups ask for 32 + 3
    // * 16 = 80 free bits. An empty mask skips the test and still sends its 32 bits.
    if (mask != 0 && stream.getBitsFree() < 32u + 16u * static_cast<std::uint32_t>(std::popcount(mask)))
        return false;
    const Snapshot& s = m_ring[history.current];
    const std::uint32_t wireMask = mask;
    stream.writeBits(&wireMask, 32);
    for (const ScoreGroup& g : kScoreGroups)
        if (mask & (1u << g.bit))
            for (int i = 0; i < g.count; ++i)
                scoreWriteField(stream, s, g.fields[i]);
    if (stream.hasError()) {
        // A group can need more than the budget allowed for it: nothing of
        // the update stays behind.
        stream.clearError();
        stream.seekToMark(start);
        stream.setLength(length);
        return false;
    }
    // Reached only after a successful write, so updates that were rolled back are not counted.
    // Counter 0 takes written bits, counter 1 read bits.
    if (net::NetworkDescriptor* d = scoreDescriptor())
        scoreCountBits(d->frameCounters[0], stream.getPosition() - start.position);
    return true;
}

bool ScoreStateNetworkable::readUpdate(net::BitStream& stream, float, bool forceFull, ReferenceStateBuffer*, int)
{
    if (!m_ring)
        return false;
    const std::uint32_t start = stream.getReadPosition();
    history.advance(forceFull);
    // Only the marked groups are in the stream, so the new slot starts as a copy of the last one
    // and the other groups keep their values.
    if (history.previous != history.current)
        m_ring[history.current] = m_ring[history.previous];
    Snapshot& s = m_ring[history.current];
    const std::uint32_t mask = stream.readUInt(32);
    // Without a readable mask nothing can be interpreted, so the manager is left unchanged.
    if (stream.hasError()) {
        stream.clearError();
        return false;
    }
    for (const ScoreGroup& g : kScoreGroups)
        if (mask & (1u << g.bit))
            for (int i = 0; i < g.count; ++i)
                scoreReadField(stream, s, g.fields[i]);
    // What was read before an overrun stays.
    if (stream.hasError())
        stream.clearError();
    if (net::NetworkDescriptor* d = scoreDescriptor())
        scoreCountBits(d->frameCounters[1], stream.getReadPosition() - start);
    applyGroups(mask, s);
    return true;
}

// Copies the marked groups into the manager. Unmarked ones are skipped, so values set locally in
// them are not overwritten.
void ScoreStateNetworkable::applyGroups(std::uint32_t mask, const Snapshot& s)
{
    ScoreManager& m = m_manager;
    for (const ScoreGroup& g : kScoreGroups) {
        if (!(mask & (1u << g.bit)))
            continue;
        for (int i = 0; i < g.count; ++i) {
            const ScoreField& f = g.fields[i];
            const std::uint32_t value = scoreFieldValue(s, f);
            if (f.kind == SFWinner) {
                // storeWinner is used because setWinner would also add a won round and depends on
                // the game status. The rounds won arrive in a group of their own.
                m.storeWinner(static_cast<int>(value));
                continue;
            }
            if (f.kind == SFVictory) {
                m.setVictoryType(static_cast<int>(value));
                continue;
            }
            // Word 20 is still team 1's ticket flag; team 2 begins at word 21.
            TeamScore& t = *m.getTeamRecord(f.word <= kScoreTeam2 ? 1 : 2);
            // Brings both teams to the same numbering: word 37 is 37 - 20 = 17, the tickets. These
            // go through setTickets and are clamped to 0..9999, while values 1 to 16 are stored as
            // received.
            const int offset = f.word - (f.word <= kScoreTeam2 ? kScoreTeam1 : kScoreTeam2);
            const auto v = static_cast<std::int32_t>(value);
            if (offset <= 16)
                t.values[offset - 1] = v;
            else if (offset == 17)
                t.setTickets(v);
            else if (offset == 18)
                t.roundsWon = v;
            else if (offset == 19)
                t.setTicketState(v);
            else
                t.setTicketChangeActive(v != 0);
        }
    }
}

} // namespace game
