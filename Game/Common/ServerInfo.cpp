/*
 * Packs the server's name, welcome lines, permissions and voice values into a bit stream and
 * unpacks such a stream again. getBlock rebuilds the block on every call: buildBlock refreshes the
 * fields from the game logic and the settings, measures the text, then writes. readBlock takes the
 * fields in the same order and passes the voice values on to the game logic. A field added to one
 * side must be added at the same place and width on the other, and to kTailBits if it follows the
 * welcome lines.
 */
#include "Game/Common/ServerInfo.h"

#include "Game/Common/BlockText.h"
#include "Game/Common/IGameLogic.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "IO/Network/BitStream.h"

namespace game {

namespace {

// The bits of every field after the welcome lines.
constexpr std::uint32_t kTailBits = 7 + 32 + 16 + 16 + 32 + 16 + 16 + 3 * 32 + 1 + 1 + 16 + 1;

void writeUInt(net::BitStream& stream, std::uint32_t value, std::uint32_t bits)
{
    stream.writeBits(&value, bits);
}

} // namespace

ServerInfo::ServerInfo() = default;

ServerInfo& ServerInfo::getInstance()
{
    static ServerInfo info;
    return info;
}

void ServerInfo::setWelcomeLine(int index, const std::string& text)
{
    if (index < 0 || index >= kMaxWelcomeLines)
        return;
    m_welcomeLines.resize(static_cast<std::size_t>(index) + 1);
    m_welcomeLines[static_cast<std::size_t>(index)] = text.substr(0, kWelcomeLineLength);
    markChanged();
}

std::string ServerInfo::getWelcomeLine(int index) const
{
    if (index < 0 || index >= getWelcomeLineCount())
        return std::string();
    return m_welcomeLines[static_cast<std::size_t>(index)];
}

void ServerInfo::setServerName(const std::string& name)
{
    m_serverName = name.substr(0, 32);
    markChanged();
}

void ServerInfo::setNumPlayersNeededToStart(std::int16_t count)
{
    m_numPlayersNeededToStart = count;
    markChanged();
}

// Runs on each build that finds settings, so values the setters put into these fields last only
// until then. The content check flag is not touched. The changed flag is raised through
// setWelcomeLine.
void ServerInfo::copyFromSettings(const IGameSettings& s)
{
    m_allowFreeCam = s.getAllowFreeCam();
    m_allowExternalViews = s.getAllowExternalViews();
    m_allowNoseCam = s.getAllowNoseCam();
    m_hitIndicator = s.getHitIndicator();
    m_tkPunishByDefault = s.getTkPunishByDefault();
    m_listingPort = static_cast<std::uint16_t>(s.getGameSpyPort());
    m_gamePort = static_cast<std::uint16_t>(s.getServerPort());
    // The name is kept whole, without the 32-character cut of setServerName; buildBlock shortens
    // only the copy it writes.
    m_serverName = s.getServerName();
    m_radioSpamInterval = s.getRadioSpamInterval();
    m_radioMaxSpamFlagCount = s.getRadioMaxSpamFlagCount();
    m_radioBlockedDurationTime = s.getRadioBlockedDurationTime();
    m_votingEnabled = s.getVotingEnabled();
    m_numPlayersNeededToStart = static_cast<std::int16_t>(s.getNumPlayersNeededToStart());
    m_friendlyFireWithMines = s.getFriendlyFireWithMines();

    // The welcome message in lines of 256 characters, at most three.
    const std::string& message = s.getWelcomeMessage();
    // The body runs at least once, so an empty message still gives one empty line; readBlock
    // refuses a block with none. A message of 600 characters gives lines of 256, 256 and 88, and
    // text past 768 is dropped.
    int lines = 0;
    std::size_t used = 0;
    do {
        setWelcomeLine(lines, message.substr(used, kWelcomeLineLength));
        used += kWelcomeLineLength;
        ++lines;
    } while (used < message.size() && lines < kMaxWelcomeLines);
}

void ServerInfo::buildBlock(bool connecting)
{
    // The stream writes straight into this buffer, so it has its full size from the start and is
    // trimmed only at the end.
    m_block.assign(kBlockCapacity, 0);
    m_connecting = connecting;
    // Without a game logic the voice fields keep their earlier values.
    if (IGameLogic* logic = g_gameLogic) {
        VoipServerInfo voip;
        logic->getVoipServerInfo(voip);
        m_voipEnabled = voip.enabled;
        m_voipAddress = voip.address;
        m_voipPort = voip.port;
        m_voipClientPort = voip.clientPort;
        m_voipQuality = voip.quality;
    }
    // Must come before the sizes are measured, since it replaces the name and the welcome lines.
    if (const IGameSettings* settings = findGameSettings())
        copyFromSettings(*settings);

    // The name is cut so that the whole block fits: clients cannot read a
    // block that ends early.
    std::uint32_t welcomeBits = 16;
    for (const std::string& line : m_welcomeLines)
        welcomeBits += 16 + 8u * static_cast<std::uint32_t>(line.size());
    // The tail is 250 bits. Three full welcome lines take 16 + 3 * (16 + 2048) = 6208 bits, which
    // leaves 6872 - 16 - 6208 - 250 = 398 bits, so the name still gets 49 characters and the
    // unsigned subtraction cannot wrap.
    const std::uint32_t room = kBlockCapacity * 8 - 16 - welcomeBits - kTailBits;
    const std::string name = m_serverName.substr(0, room / 8);

    net::BitStream stream(m_block.data(), kBlockCapacity);
    writeBlockText(stream, name);
    writeUInt(stream, static_cast<std::uint32_t>(m_welcomeLines.size()), 16);
    for (const std::string& line : m_welcomeLines)
        writeBlockText(stream, line);
    for (bool flag : {m_connecting, m_voipEnabled, m_allowNoseCam, m_hitIndicator, m_tkPunishByDefault,
                      m_allowFreeCam, m_allowExternalViews})
        stream.writeBool(flag);
    writeUInt(stream, m_voipAddress, 32);
    writeUInt(stream, m_voipPort, 16);
    writeUInt(stream, m_voipClientPort, 16);
    stream.writeInt32(m_voipQuality);
    writeUInt(stream, m_listingPort, 16);
    writeUInt(stream, m_gamePort, 16);
    stream.writeInt32(m_radioSpamInterval);
    stream.writeInt32(m_radioMaxSpamFlagCount);
    stream.writeInt32(m_radioBlockedDurationTime);
    stream.writeBool(m_contentCheck);
    stream.writeBool(m_votingEnabled);
    // Going through 16 unsigned bits keeps a negative count intact: -1 travels as 65535 and the
    // reader's cast turns it back.
    writeUInt(stream, static_cast<std::uint16_t>(m_numPlayersNeededToStart), 16);
    stream.writeBool(m_friendlyFireWithMines);
    m_block.resize((stream.getLength() + 7) / 8);
}

const std::uint8_t* ServerInfo::getBlock(bool connecting, std::uint32_t& length)
{
    buildBlock(connecting);
    length = static_cast<std::uint32_t>(m_block.size());
    return m_block.data();
}

bool ServerInfo::readBlock(const std::uint8_t* data, std::uint32_t length)
{
    if (!data || length == 0 || length > kBlockCapacity)
        return false;
    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(data, length);
    stream.setMode(net::BitStream::kModeRead);
    // Everything is parsed into a copy, so an early return just drops the copy.
    ServerInfo read(*this);
    read.m_block.clear();
    if (!readBlockText(stream, read.m_serverName, kBlockCapacity))
        return false;
    std::uint16_t lines = 0;
    if (!stream.readBits(&lines, 16) || lines < 1 || lines > kMaxWelcomeLines)
        return false;
    read.m_welcomeLines.assign(lines, std::string());
    for (std::string& line : read.m_welcomeLines) {
        if (!readBlockText(stream, line, kWelcomeLineLength))
            return false;
    }
    // The fixed tail must be there whole.
    if (stream.getLength() - stream.getReadPosition() < kTailBits)
        return false;
    // The order must match the flag list in buildBlock. The length check above covers all the
    // reads from here on.
    for (bool* flag : {&read.m_connecting, &read.m_voipEnabled, &read.m_allowNoseCam, &read.m_hitIndicator,
                       &read.m_tkPunishByDefault, &read.m_allowFreeCam, &read.m_allowExternalViews})
        *flag = stream.readBool();
    read.m_voipAddress = stream.readUInt(32);
    read.m_voipPort = static_cast<std::uint16_t>(stream.readUInt(16));
    read.m_voipClientPort = static_cast<std::uint16_t>(stream.readUInt(16));
    read.m_voipQuality = stream.readSignedInt(32);
    read.m_listingPort = static_cast<std::uint16_t>(stream.readUInt(16));
    read.m_gamePort = static_cast<std::uint16_t>(stream.readUInt(16));
    read.m_radioSpamInterval = stream.readSignedInt(32);
    read.m_radioMaxSpamFlagCount = stream.readSignedInt(32);
    read.m_radioBlockedDurationTime = stream.readSignedInt(32);
    read.m_contentCheck = stream.readBool();
    read.m_votingEnabled = stream.readBool();
    read.m_numPlayersNeededToStart = static_cast<std::int16_t>(stream.readUInt(16));
    read.m_friendlyFireWithMines = stream.readBool();
    if (stream.hasError())
        return false;
    read.m_changed = m_changed;
    // The block moves into the copy and comes back with it, so bytes handed out by getBlock stay
    // valid across a read.
    read.m_block = std::move(m_block);
    *this = std::move(read);
    if (IGameLogic* logic = g_gameLogic) {
        VoipServerInfo voip;
        voip.enabled = m_voipEnabled;
        voip.address = m_voipAddress;
        voip.port = m_voipPort;
        voip.clientPort = m_voipClientPort;
        voip.quality = m_voipQuality;
        logic->setVoipServerInfo(voip);
    }
    return true;
}

} // namespace game
