/*
 * Turns the level record into the bytes of its data block and back. Both directions go through a
 * bit stream in the same field order, three texts, map size, flag and content key, so a change to
 * one needs the same change in the other.
 */
#include "Game/Common/LevelInformation.h"

#include "Game/Common/BlockText.h"
#include "IO/Network/BitStream.h"

namespace game {

void LevelInformation::reset()
{
    gameMode.clear();
    levelDirectory.clear();
    mapName.clear();
    mapSize = 16;
    flag = true;
}

std::string LevelInformation::write() const
{
    net::BitStream stream(kMaxBytes);
    writeBlockText(stream, gameMode.substr(0, kMaxGameModeLength));
    writeBlockText(stream, levelDirectory.substr(0, kMaxDirectoryLength));
    writeBlockText(stream, mapName.substr(0, kMaxMapNameLength));
    stream.writeInt32(mapSize);
    stream.writeBool(flag);
    stream.writeInt32(contentKey);
    // The length counts bits, so it is rounded up to whole bytes: 9 bits take 2.
    const std::uint32_t bytes = (stream.getLength() + 7) / 8;
    return std::string(reinterpret_cast<const char*>(stream.getData()), bytes);
}

bool LevelInformation::read(const std::uint8_t* data, std::uint32_t length)
{
    if (!data || length == 0 || length > kMaxBytes)
        return false;
    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(data, length);
    stream.setMode(net::BitStream::kModeRead);
    // Read into a separate record and copied over at the end, so a block that breaks off halfway
    // leaves this one untouched.
    LevelInformation read;
    if (!readBlockText(stream, read.gameMode, kMaxGameModeLength) ||
        !readBlockText(stream, read.levelDirectory, kMaxDirectoryLength) ||
        !readBlockText(stream, read.mapName, kMaxMapNameLength))
        return false;
    read.mapSize = stream.readSignedInt(32);
    read.flag = stream.readBool();
    read.contentKey = stream.readSignedInt(32);
    if (stream.hasError())
        return false;
    *this = read;
    return true;
}

} // namespace game
