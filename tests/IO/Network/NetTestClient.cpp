/*
 * Builds client datagrams bit by bit and sends them over a loopback UDP socket, then decodes what
 * the server sends back. Each send method writes a packet header and its fields into a fresh
 * stream, and sendRaw passes the finished bytes to the socket. Answers come in through next, which
 * the filter nextOfType and the handshake in connect build on. setServer must supply the port
 * before anything is sent.
 */
#include "NetTestClient.h"

#include <algorithm>
#include <cstring>

namespace nettest {

using net::BitStream;

std::vector<std::uint8_t> bytesOf(BitStream& stream)
{
    const std::uint8_t* data = stream.getData();
    // The stream counts in bits, so a partly filled last byte is rounded up: 33 bits give (33 + 7)
    // / 8 = 5 bytes.
    return std::vector<std::uint8_t>(data, data + (stream.getLength() + 7) / 8);
}

Client::Client(std::uint8_t lastByte)
{
    m_socket = platform::openUdpSocket();
    platform::SocketAddress local;
    local.ip = {127, 0, 0, lastByte};
    platform::bindSocket(m_socket, local);
    // Read back after the bind, so that getAddress reports what the socket is really bound to.
    platform::getSocketAddress(m_socket, m_address);
    m_server.ip = {127, 0, 0, 1};
}

Client::~Client()
{
    platform::closeSocket(m_socket);
}

void Client::sendRaw(const std::vector<std::uint8_t>& bytes)
{
    platform::sendDatagram(m_socket, m_server, bytes.data(), bytes.size());
}

void Client::sendRequest(const Request& request)
{
    BitStream s(net::kDatagramBufferBytes);
    net::writePacketHeader(s, 0, net::PTConnectionRequest);
    s.writeBits(&request.transportVersion, 32);
    s.writeBits(&request.networkVersion, 32);
    s.writeBool(request.antiCheat);
    s.writeBits(&request.key, 32);
    char field[32];
    std::memset(field, 0, sizeof field);
    // A fixed field of 32 bytes, zero-padded. Longer text is cut, and text of exactly 32
    // characters has no terminator.
    std::memcpy(field, request.password.data(), std::min<std::size_t>(32, request.password.size()));
    s.writeBits(field, 256);
    // Cleared again, or a mod name shorter than the password would carry the password's tail.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, request.mod.data(), std::min<std::size_t>(32, request.mod.size()));
    s.writeBits(field, 256);
    sendRaw(bytesOf(s));
}

void Client::sendAck(int id)
{
    BitStream s(16);
    net::writePacketHeader(s, id, net::PTConnectionAck);
    sendRaw(bytesOf(s));
}

void Client::sendKeepAlive(int id, std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask, bool hasSent,
                           std::uint32_t time)
{
    BitStream s(32);
    net::writePacketHeader(s, id, net::PTKeepAlive);
    net::writeSequenceHeader(s, sequence, ack, mask);
    s.writeBool(hasSent);
    s.writeBits(&time, 32);
    sendRaw(bytesOf(s));
}

void Client::sendData(int id, std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask,
                      const std::vector<std::uint8_t>& message)
{
    BitStream s(net::kDatagramBufferBytes);
    net::writePacketHeader(s, id, net::PTData);
    net::writeSequenceHeader(s, sequence, ack, mask);
    const std::uint32_t n = static_cast<std::uint32_t>(message.size());
    s.writeBits(&n, 16);
    std::vector<std::uint8_t> bytes(net::kDataHeaderBytes + message.size());
    std::copy(s.getData(), s.getData() + net::kDataHeaderBytes, bytes.begin());
    // The message is placed right behind the fixed-size header as whole bytes, without passing
    // through the stream.
    std::copy(message.begin(), message.end(), bytes.begin() + net::kDataHeaderBytes);
    sendRaw(bytes);
}

void Client::sendDisconnect(int id, std::uint32_t reason)
{
    BitStream s(32);
    net::writePacketHeader(s, id, net::PTDisconnect);
    s.writeBits(&reason, 32);
    const std::uint32_t zero = 0;
    s.writeBits(&zero, 16);
    sendRaw(bytesOf(s));
}

bool Client::next(Reply& reply, int timeoutMs)
{
    if (platform::waitReadable(&m_socket, 1, timeoutMs) <= 0)
        return false;
    std::uint8_t buffer[2048];
    std::size_t length = 0;
    if (platform::receiveDatagram(m_socket, buffer, sizeof buffer, length, nullptr) != platform::ReceiveStatus::Datagram)
        return false;
    // Reset only once a datagram has arrived; a timeout leaves the caller's reply as it was.
    reply = Reply{};
    reply.bytes.assign(buffer, buffer + length);
    BitStream s(nullptr, 0);
    // Reads from the reply's own copy of the bytes, which the caller can still inspect afterwards.
    s.setReadBuffer(reply.bytes.data(), static_cast<std::uint32_t>(length));
    s.setMode(BitStream::kModeRead);
    net::readPacketHeader(s, reply.type, reply.id);
    if (reply.type == net::PTAccept)
        reply.value = s.readUInt(8);
    else if (reply.type == net::PTRefusal || reply.type == net::PTDisconnect)
        reply.value = s.readUInt(32);
    return true;
}

bool Client::nextOfType(int type, Reply& reply, int timeoutMs)
{
    // The timeout applies to each datagram, so 16 unwanted ones can stretch the default 2 seconds
    // towards 32. On false, reply may hold the last one skipped.
    for (int i = 0; i < 16; ++i) {
        if (!next(reply, timeoutMs))
            return false;
        if (reply.type == type)
            return true;
    }
    return false;
}

int Client::connect(const Request& request)
{
    sendRequest(request);
    Reply reply;
    // A refusal is skipped like any other type and also ends in -1. To see its reason, use
    // sendRequest and wait for PTRefusal.
    if (!nextOfType(net::PTAccept, reply))
        return -1;
    sendAck(static_cast<int>(reply.value));
    return static_cast<int>(reply.value);
}

} // namespace nettest
