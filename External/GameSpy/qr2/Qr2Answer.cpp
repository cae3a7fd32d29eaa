#include "External/GameSpy/qr2/Qr2Answer.h"

#include "Platform/Clock.h"

#include <cstring>

namespace qr2 {

namespace {

void answerKeyList(Reporter& reporter, KeyType type, KeyBuffer& keys)
{
    keys.count = 0;
    if (reporter.callbacks.keyList)
        reporter.callbacks.keyList(type, keys, reporter.userData);
}

int answerRowCount(Reporter& reporter, KeyType type)
{
    const int rows = reporter.callbacks.count ? reporter.callbacks.count(type, reporter.userData) : 0;
    return rows < 0 ? 0 : (rows > 0xFFFF ? 0xFFFF : rows);
}

// Asks the game for one value; an empty text when it wrote nothing.
void answerValue(Reporter& reporter, KeyType type, int keyId, int row, Buffer& buffer)
{
    const std::uint32_t before = buffer.length;
    if (buffer.freeBytes() == 0)
        return;
    switch (type) {
    case kServerKeys:
        if (reporter.callbacks.serverKey)
            reporter.callbacks.serverKey(keyId, buffer, reporter.userData);
        break;
    case kPlayerKeys:
        if (reporter.callbacks.playerKey)
            reporter.callbacks.playerKey(keyId, row, buffer, reporter.userData);
        break;
    case kTeamKeys:
        if (reporter.callbacks.teamKey)
            reporter.callbacks.teamKey(keyId, row, buffer, reporter.userData);
        break;
    }
    if (buffer.length == before)
        bufferAddString(buffer, "");
}

// Values of a split answer are cut to this length, so that any key with
// its value fits an empty datagram and the answer always moves on.
constexpr std::uint32_t kSplitValueLimit = 1000;
constexpr std::size_t kSplitSectionRoom = 100;

void answerSplitValue(Reporter& reporter, KeyType type, int keyId, int row, Buffer& value)
{
    value.length = 0;
    answerValue(reporter, type, keyId, row, value);
    if (value.length > kSplitValueLimit) {
        value.length = kSplitValueLimit;
        value.data[kSplitValueLimit - 1] = 0;
    }
}

void answerHeader(Buffer& buffer, std::uint8_t type, const std::uint8_t key[4])
{
    buffer.length = 0;
    bufferAddByte(buffer, type);
    bufferAddBytes(buffer, key, 4);
}

// The short answer to a sender that never proved its address: the server
// keys asked for (names with values when all were asked), whole values
// only, the datagram no longer than kUnprovenAnswerLength; no player or
// team rows. A split answer is one datagram, flagged as the last, of every
// server key that fits.
void answerUnproven(Reporter& reporter, Buffer& buffer, const QueryRequest& request)
{
    const bool split = request.options & kQueryOptionSplit;
    KeyRequest list = request.lists[kServerKeys];
    if (split) {
        // One datagram, the last, of the server keys' section.
        list.kind = KeyRequest::All;
        bufferAddString(buffer, "splitnum");
        bufferAddByte(buffer, 0x80);
        bufferAddByte(buffer, static_cast<std::uint8_t>(kServerKeys));
    }
    if (list.kind == KeyRequest::None)
        return;
    const bool named = list.kind == KeyRequest::All;
    KeyBuffer all;
    const std::uint8_t* ids = list.ids;
    int idCount = list.count;
    if (named) {
        answerKeyList(reporter, kServerKeys, all);
        ids = all.keys;
        idCount = all.count;
    }
    // The closing NUL of the name list always fits.
    const std::uint32_t limit = kUnprovenAnswerLength - (named ? 1 : 0);
    Buffer value;
    for (int k = 0; k < idCount; ++k) {
        value.length = 0;
        answerValue(reporter, kServerKeys, ids[k], 0, value);
        const char* name = keyName(ids[k]);
        const std::uint32_t nameLength = named ? static_cast<std::uint32_t>(std::strlen(name)) + 1 : 0;
        if (buffer.length + nameLength + value.length > limit)
            break;
        if (named)
            bufferAddString(buffer, name);
        bufferAddBytes(buffer, value.data, value.length);
    }
    if (named)
        bufferAddByte(buffer, 0);
}

} // namespace

bool parseQueryRequest(const std::uint8_t* payload, std::size_t length, QueryRequest& out)
{
    out = QueryRequest{};
    if (length < 3)
        return false;
    std::size_t pos = 0;
    for (KeyRequest& list : out.lists) {
        if (pos >= length)
            return false;
        const std::uint8_t count = payload[pos++];
        if (count == 0) {
            list.kind = KeyRequest::None;
        } else if (count == 0xFF) {
            list.kind = KeyRequest::All;
        } else {
            if (count > length - pos)
                return false; // the list is cut short
            list.kind = KeyRequest::Listed;
            list.ids = payload + pos;
            list.count = count;
            pos += count;
        }
    }
    if (pos < length)
        out.options = payload[pos];
    return true;
}

void writeQuerySections(Reporter& reporter, Buffer& buffer, const QueryRequest& request)
{
    KeyBuffer all;
    for (int t = 0; t < kKeyTypeCount; ++t) {
        const KeyType type = static_cast<KeyType>(t);
        const KeyRequest& list = request.lists[t];
        if (list.kind == KeyRequest::None)
            continue;
        int rows = 0;
        if (type != kServerKeys) {
            // The count needs 2 bytes; one more stays for a text after it,
            // so that a full answer still ends with a NUL.
            if (buffer.freeBytes() < 3)
                continue;
            rows = answerRowCount(reporter, type);
            const std::uint8_t count[2] = {static_cast<std::uint8_t>(rows >> 8), static_cast<std::uint8_t>(rows)};
            bufferAddBytes(buffer, count, 2);
        }
        const std::uint8_t* ids = list.ids;
        int idCount = list.count;
        if (list.kind == KeyRequest::All) {
            answerKeyList(reporter, type, all);
            ids = all.keys;
            idCount = all.count;
            for (int k = 0; k < idCount; ++k) {
                bufferAddString(buffer, keyName(ids[k]));
                if (type == kServerKeys)
                    answerValue(reporter, type, ids[k], 0, buffer);
            }
            bufferAddByte(buffer, 0);
            if (type == kServerKeys)
                continue;
        } else if (type == kServerKeys) {
            for (int k = 0; k < idCount; ++k)
                answerValue(reporter, type, ids[k], 0, buffer);
            continue;
        }
        for (int row = 0; row < rows && buffer.freeBytes() > 0; ++row)
            for (int k = 0; k < idCount; ++k)
                answerValue(reporter, type, ids[k], row, buffer);
    }
}

void sendRaw(Reporter& reporter, const platform::SocketAddress& to, const std::uint8_t* data, std::size_t length)
{
    if (reporter.send) {
        reporter.send(reporter.sendContext, to, data, length);
        return;
    }
    platform::sendDatagram(reporter.socket, to, data, length);
}

bool isMasterAddress(const Reporter& reporter, const platform::SocketAddress& address)
{
    return reporter.isPublic && address.ip == reporter.master.ip && address.port == reporter.master.port;
}

void sendReply(Reporter& reporter, const platform::SocketAddress& to, const Buffer& buffer, bool proven)
{
    if (!isMasterAddress(reporter, to) &&
        !reporter.budget.allow(to.ip, platform::milliseconds32(), buffer.length, proven))
        return;
    sendRaw(reporter, to, buffer.data, buffer.length);
}

void answerQuery(Reporter& reporter, const std::uint8_t requestKey[4], const QueryRequest& request,
                 const platform::SocketAddress& to, bool proven)
{
    const bool master = isMasterAddress(reporter, to);
    proven = proven || master;
    // No answer is built that the common budget could not send.
    const auto room = [&](std::uint32_t length) {
        return master || reporter.budget.hasRoom(platform::milliseconds32(), length, proven);
    };
    Buffer buffer;
    if (!proven) {
        if (!room(kUnprovenAnswerLength))
            return;
        answerHeader(buffer, 0, requestKey);
        answerUnproven(reporter, buffer, request);
        sendReply(reporter, to, buffer, false);
        return;
    }
    if (!(request.options & kQueryOptionSplit)) {
        if (!room(kBufferCapacity))
            return;
        answerHeader(buffer, 0, requestKey);
        writeQuerySections(reporter, buffer, request);
        sendReply(reporter, to, buffer, true);
        return;
    }

    // Split answer: every key of every type, continued over datagrams.
    KeyBuffer keys;
    Buffer value;
    int type = 0;
    int keyIndex = 0;
    int row = 0;
    for (int number = 0; number < kMaxSplitDatagrams && type < kKeyTypeCount && room(kBufferCapacity); ++number) {
        answerHeader(buffer, 0, requestKey);
        bufferAddString(buffer, "splitnum");
        const std::uint32_t numberAt = buffer.length;
        bufferAddByte(buffer, static_cast<std::uint8_t>(number));
        const std::uint32_t emptyLength = buffer.length;
        bool full = false;
        while (type < kKeyTypeCount && !full) {
            const KeyType keyType = static_cast<KeyType>(type);
            answerKeyList(reporter, keyType, keys);
            const int rows = keyType == kServerKeys ? 0 : answerRowCount(reporter, keyType);
            if (buffer.freeBytes() < kSplitSectionRoom)
                break;
            bufferAddByte(buffer, static_cast<std::uint8_t>(type));
            for (; keyIndex < keys.count; ++keyIndex) {
                const int keyId = keys.keys[keyIndex];
                const std::uint32_t keyStart = buffer.length;
                bufferAddString(buffer, keyName(keyId));
                if (keyType == kServerKeys) {
                    answerSplitValue(reporter, keyType, keyId, 0, value);
                    if (!bufferAddBytes(buffer, value.data, value.length)) {
                        buffer.length = keyStart; // the key comes again in the next datagram
                        full = true;
                        break;
                    }
                    continue;
                }
                bufferAddByte(buffer, static_cast<std::uint8_t>(row));
                const std::uint32_t rowsStart = buffer.length;
                for (; row < rows; ++row) {
                    answerSplitValue(reporter, keyType, keyId, row, value);
                    // One byte stays for the NUL that ends the key's rows.
                    if (value.length + 1 > buffer.freeBytes()) {
                        full = true;
                        break;
                    }
                    bufferAddBytes(buffer, value.data, value.length);
                }
                if (full) {
                    // The next datagram goes on at the row that did not fit.
                    if (buffer.length == rowsStart)
                        buffer.length = keyStart;
                    break;
                }
                bufferAddByte(buffer, 0);
                row = 0;
            }
            if (full)
                break;
            if (!bufferAddByte(buffer, 0)) // the end of the type's keys
                break;
            ++type;
            keyIndex = 0;
            row = 0;
        }
        if (buffer.length == emptyLength)
            break; // nothing fits any more
        if (type >= kKeyTypeCount)
            buffer.data[numberAt] |= 0x80;
        sendReply(reporter, to, buffer, true);
    }
}

} // namespace qr2
