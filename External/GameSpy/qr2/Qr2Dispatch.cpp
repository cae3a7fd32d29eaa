// The handling of one datagram that arrived on the query port.

#include "External/GameSpy/qr2/Qr2Answer.h"
#include "External/GameSpy/qr2/Qr2Cipher.h"
#include "External/GameSpy/qr2/Qr2Reporter.h"
#include "Platform/Clock.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace qr2 {

namespace {

// Two fixed bytes, the type and a 4-byte key.
constexpr std::size_t kDispatchHeaderLength = 7;
// Up to 64 characters and the closing NUL.
constexpr std::size_t kMaxChallengeLength = 65;
constexpr std::size_t kMaxEchoBytes = 32;
const std::uint8_t kNatNegotiationMagic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};

// Types 5 and 7 are only written into replies here; when one arrives it falls to the default case
// and is dropped. Types 1 and 9 serve both as request and as reply.
enum PacketType : std::uint8_t {
    kPacketQuery = 0,
    kPacketChallenge = 1,
    kPacketEcho = 2,
    kPacketAddError = 4,
    kPacketEchoReply = 5,
    kPacketClientMessage = 6,
    kPacketClientMessageAck = 7,
    kPacketQueryChallenge = 9,
};

std::uint32_t dispatchBigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Reads exactly two characters, which the caller must have checked to exist: "7F" gives 7 * 16 +
// 15 = 127. On a character that is not hexadecimal, out stays unchanged.
bool dispatchHexByte(const std::uint8_t* text, std::uint8_t& out)
{
    unsigned value = 0;
    for (int i = 0; i < 2; ++i) {
        const char c = static_cast<char>(text[i]);
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return false;
        value = value * 16 + digit;
    }
    out = static_cast<std::uint8_t>(value);
    return true;
}

// Empties the buffer first, so it has to run before anything else is appended.
void dispatchReplyHeader(Buffer& buffer, std::uint8_t type, const std::uint8_t* key)
{
    buffer.length = 0;
    bufferAddByte(buffer, type);
    bufferAddBytes(buffer, key, 4);
}

void dispatchQuery(Reporter& r, const std::uint8_t* key, const std::uint8_t* payload, std::size_t length,
                   const platform::SocketAddress& from)
{
    // A query that opens with the sender's challenge proves the sender's
    // address; whatever the master asked, only such a query gets a full
    // answer. Without the master's option 0x80 a query without one still
    // gets the short answer.
    bool proven = length >= 4 && checkQueryChallenge(r.challengeSecret, from, dispatchBigEndian32(payload),
                                                     platform::milliseconds32(), kQueryChallengeLifetimeMs);
    if (proven) {
        // Steps over the challenge, so that the key lists start at payload[0] with or without one.
        payload += 4;
        length -= 4;
    } else if (r.backendOptions & kOptionQueryChallenge) {
        return;
    }
    // Listed ids are kept as pointers into the payload, so the datagram must stay alive until
    // answerQuery returns.
    QueryRequest request;
    if (!parseQueryRequest(payload, length, request))
        return; // a list cut short
    answerQuery(r, key, request, from, proven);
}

void dispatchChallenge(Reporter& r, const std::uint8_t* key, const std::uint8_t* payload, std::size_t length,
                       const platform::SocketAddress& from)
{
    if (std::memcmp(key, r.instanceKey, 4) != 0)
        return;
    // The fields are found from the end of the payload: 2 hexadecimal digits of options, 12 of
    // address and port, then one last byte, 15 in all.
    if (length >= 15) {
        std::uint8_t options = 0;
        if (dispatchHexByte(payload + length - 15, options))
            r.backendOptions = options;
    }
    if (r.publicAddress && length >= 13) {
        std::uint8_t bytes[6];
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i)
            ok = dispatchHexByte(payload + length - 13 + 2 * i, bytes[i]);
        if (ok) {
            std::uint32_t ip;
            std::memcpy(&ip, bytes, 4); // network order as received
            // The port becomes a plain number, while the ip keeps its network order: bytes 0x1A
            // and 0x0B give 6667.
            const std::uint16_t port = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
            // Only a usable address that differs from the stored one is reported, so repeated
            // challenges with the same address do not call back again. It is stored before the
            // call, so the callback already finds the new values in the reporter.
            if (ip != 0 && port != 0 && (ip != r.publicIp || port != r.publicPort)) {
                r.publicIp = ip;
                r.publicPort = port;
                r.publicAddress(ip, port, r.userData);
            }
        }
    }
    Buffer reply;
    dispatchReplyHeader(reply, kPacketChallenge, key);
    // The NUL is required but not enciphered. A text of 64 characters gives 22 groups, thus 88
    // characters. When the test fails, the reply still goes out with its header alone.
    if (length >= 1 && length <= kMaxChallengeLength && payload[length - 1] == 0) {
        const std::string answer = challengeAnswer(payload, length - 1, r.gameKey);
        bufferAddString(reply, answer.c_str());
    }
    sendReply(r, from, reply);
}

void dispatchAddError(Reporter& r, const std::uint8_t* key, const std::uint8_t* payload, std::size_t length)
{
    // State -1 means an error was already taken, so a repeated one does not reach the callback
    // again. The length test asks for the code byte and at least one byte of text.
    if (r.listedState == -1 || std::memcmp(key, r.instanceKey, 4) != 0 || length < 2)
        return;
    r.listedState = -1;
    // Read as signed: 0xFF becomes -1.
    const int code = static_cast<std::int8_t>(payload[0]);
    const char* text = reinterpret_cast<const char*>(payload + 1);
    // The search for the NUL stops at the payload's end, so a text without one is taken whole.
    const std::string message(text, strnlen(text, length - 1));
    if (r.callbacks.addError)
        r.callbacks.addError(code, message.c_str(), r.userData);
}

void dispatchClientMessage(Reporter& r, const std::uint8_t* key, const std::uint8_t* payload, std::size_t length,
                           const platform::SocketAddress& from)
{
    if (std::memcmp(key, r.instanceKey, 4) != 0 || length < 4)
        return;
    Buffer ack;
    dispatchReplyHeader(ack, kPacketClientMessageAck, key);
    bufferAddBytes(ack, payload, 4);
    // Sent before the search for repeats, so a sender that missed the first acknowledgement gets
    // another.
    sendReply(r, from, ack);

    std::int32_t messageKey;
    std::memcpy(&messageKey, payload, 4);
    for (std::int32_t known : r.clientMessageKeys)
        if (known == messageKey)
            return; // a repeat: acknowledged again, handled once
    // Overwrites the oldest slot once the ring is full; a key that returns after
    // kClientMessageRing newer ones is handled as new.
    r.clientMessageKeys[r.clientMessagePosition] = messageKey;
    r.clientMessagePosition = (r.clientMessagePosition + 1) % kClientMessageRing;

    const std::uint8_t* rest = payload + 4;
    const std::size_t restLength = length - 4;
    // More than 9 bytes means the 6 magic bytes and the 4 of the number are there. With the magic
    // but no natNegotiate callback the message is dropped, not handed to clientMessage.
    if (restLength > 9 && std::memcmp(rest, kNatNegotiationMagic, sizeof kNatNegotiationMagic) == 0) {
        if (r.natNegotiate)
            r.natNegotiate(static_cast<std::int32_t>(dispatchBigEndian32(rest + 6)), r.userData);
    } else if (r.clientMessage) {
        r.clientMessage(rest, static_cast<int>(restLength), r.userData);
    }
}

void dispatchQueryChallenge(Reporter& r, const std::uint8_t* key, const platform::SocketAddress& from)
{
    // Always a real challenge, so that any browser can prove its address.
    Buffer reply;
    dispatchReplyHeader(reply, kPacketQueryChallenge, key);
    // The browser sends the number back as 4 big-endian bytes.
    const std::uint32_t challenge = makeQueryChallenge(r.challengeSecret, from, platform::milliseconds32());
    // The cast changes only the text, not the 32 bits: 0xFFFFFFFF is sent as "-1", which is the
    // same four bytes when returned.
    bufferAddInt(reply, static_cast<std::int32_t>(challenge));
    sendReply(r, from, reply);
}

} // namespace

void dispatchDatagram(Reporter* reporter, const std::uint8_t* data, std::size_t length,
                      const platform::SocketAddress& from)
{
    Reporter& r = reporter ? *reporter : builtInReporter();
    // Also guarantees that the payload length computed below cannot wrap; it may be 0, so each
    // handler checks its own minimum.
    if (length < kDispatchHeaderLength || data[0] != 0xFE || data[1] != 0xFD)
        return;
    const std::uint8_t type = data[2];
    const std::uint8_t* key = data + 3;
    const std::uint8_t* payload = data + kDispatchHeaderLength;
    const std::size_t payloadLength = length - kDispatchHeaderLength;
    // The master's packets count only from the master's address and port.
    const bool masterType = type == kPacketChallenge || type == kPacketAddError || type == kPacketClientMessage;
    // For a reporter that is not public isMasterAddress is false, so these three types are then
    // ignored from every sender.
    if (masterType && !isMasterAddress(r, from))
        return;
    // Any packet that gets this far, even of an unknown type, clears a positive state. The -1 set
    // by dispatchAddError is left alone.
    if (r.listedState > 0)
        r.listedState = 0;
    switch (type) {
    case kPacketQuery:
        dispatchQuery(r, key, payload, payloadLength, from);
        break;
    case kPacketChallenge:
        dispatchChallenge(r, key, payload, payloadLength, from);
        break;
    case kPacketEcho: {
        Buffer reply;
        dispatchReplyHeader(reply, kPacketEchoReply, key);
        // Clipped, so an echo reply is at most 5 + 32 = 37 bytes long.
        bufferAddBytes(reply, payload, payloadLength < kMaxEchoBytes ? payloadLength : kMaxEchoBytes);
        sendReply(r, from, reply);
        break;
    }
    case kPacketAddError:
        dispatchAddError(r, key, payload, payloadLength);
        break;
    case kPacketClientMessage:
        dispatchClientMessage(r, key, payload, payloadLength, from);
        break;
    case kPacketQueryChallenge:
        dispatchQueryChallenge(r, key, from);
        break;
    default:
        break;
    }
}

} // namespace qr2
