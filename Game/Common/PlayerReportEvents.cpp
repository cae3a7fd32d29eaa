/*
 * Carries round ends, kills, medals, field unlocks, votes and spectator changes between server and
 * clients. For each event, write and read must agree on field order and width, and execute applies
 * the event where it arrives. Unlocks, votes and spectator changes also have an executeFrom: for a
 * client it looks up the sender's own player, puts the sender's id in place of the player index in
 * the event, and refuses values outside the permitted ranges. Several constructors cut values to
 * their width on the wire, so the sending side works with the same numbers as the receiver.
 */
#include "Game/Common/PlayerReportEvents.h"

#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/IVoteManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/ICamera.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"

#include <cmath>
#include <cstring>

namespace game {

// ---------------------------------------------------------- EndOfRoundEvent

EndOfRoundEvent::EndOfRoundEvent(int roundsLeft, int winner, int victoryType)
    : m_roundsLeft(roundsLeft), m_winner(winner), m_victoryType(victoryType)
{
    // On a server that also has a local player the event takes effect as soon as it is built, so
    // the members must be set by the initializer list first.
    if (isServerWithLocalPlayer())
        execute();
}

bool EndOfRoundEvent::execute()
{
    if (!g_gameLogic)
        return true;
    g_gameLogic->placeFreeCamera(findLocalPlayer());
    // The winner and the victory type go to the end-of-round presentation
    // of a client with a screen; the dedicated server has none.
    return true;
}

bool EndOfRoundEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // Casting to unsigned and back keeps a negative value: -1 travels as 4294967295 and read turns
    // it into -1 again.
    writeField(stream, static_cast<std::uint32_t>(m_roundsLeft), 32);
    writeField(stream, static_cast<std::uint32_t>(m_winner), 32);
    writeField(stream, static_cast<std::uint32_t>(m_victoryType), 32);
    return finish(stream);
}

bool EndOfRoundEvent::read(net::BitStream& stream)
{
    m_roundsLeft = static_cast<int>(stream.readUInt(32));
    m_winner = static_cast<int>(stream.readUInt(32));
    m_victoryType = static_cast<int>(stream.readUInt(32));
    return finish(stream);
}

// ------------------------------------------------------------ KilledByEvent

bool KilledByEvent::execute()
{
    const math::Vec3& p = m_record.hitPosition;
    // The position may come from the network, so NaN or infinity is refused before the record is
    // passed on.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return false;
    postLocalNotice(0, kKilledByEventId, &m_record);
    // The victim's soldier takes the hit for its own presentation through
    // its armor component, which a client with a screen has.
    return true;
}

bool KilledByEvent::write(net::BitStream& stream)
{
    const KillRecord& r = m_record;
    writeTypeId(stream);
    // Without a killer the index goes out as 0 whatever the record holds; hasKiller tells this
    // apart from a real index 0.
    writeField(stream, static_cast<std::uint32_t>(r.hasKiller ? r.killerIndex : 0), 8);
    writeField(stream, static_cast<std::uint32_t>(r.victimIndex), 8);
    stream.writeBool(r.hasKiller);
    writeField(stream, static_cast<std::uint32_t>(r.killValue), 16);
    writeField(stream, r.weaponTemplateValue, 32);
    writeField(stream, r.killerObjectTemplateValue, 32);
    writeField(stream, static_cast<std::uint32_t>(r.hitPart), 8);
    stream.writePosition(r.hitPosition, kPositionPrecision);
    // Scales 0..100 to 0..1 and sends ten bits, so neighbouring values lie about 0.098 apart (100
    // / 1023).
    stream.writeUnitFloat(r.hitAmount * 0.01f, 10);
    return finish(stream);
}

bool KilledByEvent::read(net::BitStream& stream)
{
    KillRecord& r = m_record;
    r.killerIndex = static_cast<int>(stream.readUInt(8));
    r.victimIndex = static_cast<int>(stream.readUInt(8));
    r.hasKiller = stream.readBool();
    r.killValue = static_cast<int>(stream.readUInt(16));
    r.weaponTemplateValue = stream.readUInt(32);
    r.killerObjectTemplateValue = stream.readUInt(32);
    r.hitPart = static_cast<int>(stream.readUInt(8));
    r.hitPosition = stream.readPosition(kPositionPrecision);
    // q / 1023 x 100, raised by the few float steps it may need so that
    // writing it again sends q again.
    const float unit = stream.readUnitFloat(10);
    r.hitAmount = unit * 100.0f;
    // Ends after 16 steps even if the value still falls short; 200 only gives nextafter its upward
    // direction.
    for (int i = 0; i < 16 && net::quantizeUnitFloat(r.hitAmount * 0.01f, 10) < unit; ++i)
        r.hitAmount = std::nextafter(r.hitAmount, 200.0f);
    return finish(stream);
}

// --------------------------------------------------------------- MedalEvent

MedalEvent::MedalEvent(int medalId, int playerIndex, int firstValue, int secondValue)
    : m_medalId(medalId), m_playerIndex(playerIndex), m_firstValue(firstValue & 0xF),
      m_secondValue(secondValue & 0xFFF)
{
    // By now the two values are cut to 4 and 12 bits, so a first value of 20 is posted locally as
    // 4, just as a receiver gets it.
    if (isServerWithLocalPlayer())
        execute();
}

bool MedalEvent::execute()
{
    // The array lives only for this call, so its contents have to be used or copied before execute
    // returns. The second value is not part of it.
    std::int32_t notice[3] = {m_playerIndex, m_medalId, m_firstValue};
    postLocalNotice(2, kNoticeId, notice);
    // The local player's score record keeps the medal where a client has
    // one.
    return true;
}

bool MedalEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_medalId), 32);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(m_firstValue), 4);
    writeField(stream, static_cast<std::uint32_t>(m_secondValue), 12);
    return finish(stream);
}

bool MedalEvent::read(net::BitStream& stream)
{
    m_medalId = static_cast<int>(stream.readUInt(32));
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    m_firstValue = static_cast<int>(stream.readUInt(4));
    m_secondValue = static_cast<int>(stream.readUInt(12));
    return finish(stream);
}

// --------------------------------------------------------- FieldUnlockEvent

namespace {

// Kits (unlock branches) a field unlock may name.
constexpr int kFieldUnlockBranches = 4;

} // namespace

FieldUnlockEvent::FieldUnlockEvent(int kind, int playerIndex, int unlockValue, int branch, int type)
    : m_kind(kind & 3), m_playerIndex(playerIndex), m_unlockValue(unlockValue & 0xFF), m_branch(branch & 0xFF),
      m_type(type & 0xFF)
{
}

bool FieldUnlockEvent::execute()
{
    world::IPlayer* player = findEventPlayer(m_playerIndex);
    if (!player)
        return true;
    // The counter is set for whichever player the event names; the levels below change only for
    // the local player and kind 1.
    player->setUnlockCounter(m_unlockValue);
    if (player != findLocalPlayer() || m_kind != 1)
        return true;
    // Read before the loop, which may overwrite the named branch itself. If branch 1 has levels 0
    // and 2 and the type is 2, all four branches end at 1 and 3.
    const int first = player->getUnlockLevel(m_branch, 1, m_type);
    const int second = player->getUnlockLevel(m_branch, 2, m_type);
    const bool everyBranch = m_type == 2 || m_type == 3;
    for (int branch = 0; branch < kFieldUnlockBranches; ++branch) {
        if (!everyBranch && branch != m_branch)
            continue;
        player->setUnlockLevel(branch, 1, m_type, first + 1);
        player->setUnlockLevel(branch, 2, m_type, second + 1);
    }
    return true;
}

bool FieldUnlockEvent::executeFrom(int playerId)
{
    if (m_kind != 1)
        return true;
    world::IPlayer* player = nullptr;
    if (playerId == kServerSender) {
        player = findEventPlayer(m_playerIndex);
    } else {
        player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        m_playerIndex = playerId;
        // The wire's eight bits allow 255, but the branches run from 0 to 3. Only client events
        // are tested here.
        if (m_branch >= kFieldUnlockBranches) {
            reportRefusedEvent(playerId, *this, "a field unlock names a kit above 3");
            return false;
        }
    }
    if (!player || player == findLocalPlayer() || !g_gameLogic)
        return true;
    g_gameLogic->useFieldUnlock(player, m_branch, m_type);
    return true;
}

bool FieldUnlockEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_kind) & 3, 2);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(m_unlockValue), 8);
    // Branch and type follow only for kind 1, so the fields after the type id take 18 bits or 34.
    // read has to take the kind first to know which.
    if (m_kind == 1) {
        writeField(stream, static_cast<std::uint32_t>(m_branch), 8);
        writeField(stream, static_cast<std::uint32_t>(m_type), 8);
    }
    return finish(stream);
}

bool FieldUnlockEvent::read(net::BitStream& stream)
{
    m_kind = static_cast<int>(stream.readUInt(2));
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    m_unlockValue = static_cast<int>(stream.readUInt(8));
    if (m_kind == 1) {
        m_branch = static_cast<int>(stream.readUInt(8));
        m_type = static_cast<int>(stream.readUInt(8));
    }
    return finish(stream);
}

// ---------------------------------------------------------------- VoteEvent

VoteEvent::VoteEvent(int voter, int target, const int (&values)[6], std::uint32_t seventh)
    : m_voter(voter & 0xFF), m_target(target & 0xFF), m_seventh(seventh)
{
    // Each value goes out as one byte: 300 becomes 44 and -1 becomes 255.
    for (int i = 0; i < 6; ++i)
        m_values[i] = values[i] & 0xFF;
}

VoteEvent* VoteEvent::make(int type, int kind, int subject, int voter, int choice, int yes, int no, int needed,
                           float seconds)
{
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof seconds);
    // Copies the float's bits unchanged into the 32-bit field; getSeconds does the reverse. A cast
    // would convert the number and lose the fraction.
    std::memcpy(&bits, &seconds, sizeof bits);
    // The order of this list is the meaning of m_values 0 to 5; subject goes to the target
    // instead.
    return new VoteEvent(voter, subject, {type, kind, choice, yes, no, needed}, bits);
}

// Type 0 takes kind 9 with any choice, or kind 8 with choice 0 or 1; types 1 to 3 take kind 0 with
// any choice, or kind 4 with choice 0 or 1. So type 2, kind 4, choice 2 is refused.
bool VoteEvent::isClientRequest(int type, int kind, int choice)
{
    if (type == 0)
        return kind == 9 || (kind == 8 && (choice == 0 || choice == 1));
    if (type < 1 || type > 3)
        return false;
    return kind == 0 || (kind == 4 && (choice == 0 || choice == 1));
}

float VoteEvent::getSeconds() const
{
    float seconds = 0.0f;
    std::memcpy(&seconds, &m_seventh, sizeof seconds);
    return seconds;
}

bool VoteEvent::execute()
{
    // The local player's state object takes client votes and does nothing
    // with them.
    return true;
}

bool VoteEvent::executeFrom(int playerId)
{
    if (playerId != kServerSender) {
        if (!findSenderPlayer(playerId, *this))
            return false;
        if (!isClientRequest(getVoteType(), getVoteKind(), getChoice())) {
            reportRefusedEvent(playerId, *this, "a vote type, kind or choice outside the vote tables");
            return false;
        }
        // Set after the checks and before the manager sees the event, so a client's vote counts as
        // its own.
        m_voter = playerId;
    }
    if (!g_voteManager)
        return true;
    g_voteManager->handleVoteEvent(playerId, *this);
    return true;
}

bool VoteEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // Wire order differs from member order: the voter goes out twice and the target sits between
    // values 3 and 4. With the last 32 bits that makes 104 bits after the type id.
    const auto byte = [&](int v) { writeField(stream, static_cast<std::uint32_t>(v), 8); };
    byte(m_voter);
    byte(m_values[0]);
    byte(m_values[1]);
    byte(m_voter);
    byte(m_values[2]);
    byte(m_values[3]);
    byte(m_target);
    byte(m_values[4]);
    byte(m_values[5]);
    writeField(stream, m_seventh, 32);
    return finish(stream);
}

bool VoteEvent::read(net::BitStream& stream)
{
    const auto byte = [&] { return static_cast<int>(stream.readUInt(8)); };
    m_voter = byte();
    m_values[0] = byte();
    m_values[1] = byte();
    m_voter = byte(); // the second copy holds
    m_values[2] = byte();
    m_values[3] = byte();
    m_target = byte();
    m_values[4] = byte();
    m_values[5] = byte();
    m_seventh = stream.readUInt(32);
    return finish(stream);
}

// ----------------------------------------------------- JoinAsSpectatorEvent

JoinAsSpectatorEvent::JoinAsSpectatorEvent(int playerIndex, bool spectator, bool flag, int kind)
    : m_playerIndex(playerIndex & 0xFF), m_spectator(spectator), m_flag(flag), m_kind(kind & 0xFF)
{
}

bool JoinAsSpectatorEvent::execute()
{
    world::IPlayer* player = findEventPlayer(m_playerIndex);
    if (!player)
        return true;
    player->setIsSpectator(m_spectator);
    postLocalNotice(2, kNoticeId, player);
    return true;
}

bool JoinAsSpectatorEvent::executeFrom(int playerId)
{
    const IGameSettings* settings = findGameSettings();
    // These settings bind the server's own events as well, and a refusal is silent: the result is
    // true.
    if (!settings || settings->getRanked() || !settings->getAllowSpectators())
        return true;
    world::IPlayer* player = nullptr;
    if (playerId == kServerSender) {
        player = findEventPlayer(m_playerIndex);
    } else {
        player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        m_playerIndex = playerId;
    }
    if (!player)
        return true;
    // m_kind has two uses: kSpectatorKind switches the spectator state, any other value is taken
    // as a camera view mode.
    if (m_kind == kSpectatorKind) {
        player->setIsSpectator(m_spectator);
        if (IGameServerServices* services = getGameServerServices()) {
            // Built from the index as replaced above, so clients hear about the sender's player.
            // The release drops this function's hold once the event has been handed over.
            auto* echo = new JoinAsSpectatorEvent(m_playerIndex, m_spectator, m_flag, kSpectatorKind);
            services->sendEventToAllConnections(echo);
            echo->release();
        }
        return true;
    }
    // Only the upper end needs a test, since the constructor and read both keep the kind within 0
    // to 255.
    if (m_kind > world::CVMExternTrace) {
        if (playerId != kServerSender)
            reportRefusedEvent(playerId, *this, "a camera mode outside the camera's modes");
        return false;
    }
    world::IObject* cameraObject = player->getCamera();
    auto* camera = cameraObject ? static_cast<world::ICamera*>(cameraObject->queryInterface(world::kIdCamera)) : nullptr;
    if (!camera)
        return true;
    camera->setViewMode(m_kind, 0, false);
    // The flag matters only in this mode and is passed on inverted.
    if (m_kind == world::CVMTrace)
        camera->setFlagA(!m_flag);
    return true;
}

bool JoinAsSpectatorEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    stream.writeBool(m_spectator);
    stream.writeBool(m_flag);
    writeField(stream, static_cast<std::uint32_t>(m_kind), 8);
    return finish(stream);
}

bool JoinAsSpectatorEvent::read(net::BitStream& stream)
{
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    m_spectator = stream.readBool();
    m_flag = stream.readBool();
    m_kind = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

} // namespace game
