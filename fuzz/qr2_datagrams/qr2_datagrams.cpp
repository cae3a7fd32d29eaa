// The query port's datagram dispatch. The input is a run of datagrams, each
// a sender byte (bit 0: from the listing master, bit 1: from a second
// browser, bit 2: a query that opens with the sender's valid challenge,
// put in after the header), a length byte and that many bytes, handed to
// the reporter as its socket would. Whatever arrives: every datagram sent
// is a whole answer of 5 to 1400 bytes, a full plain answer ends with a
// NUL, the master's packet types are answered and acted on only for the
// master, no browser address gets more answer bytes than its budget, all
// browsers together no more than the common budget holds, and a query
// without a valid challenge draws only the short answer.

#include "External/GameSpy/qr2/Qr2Reporter.h"
#include "Platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Qr2FuzzState {
    platform::SocketAddress master{{127, 0, 0, 1}, 27999};
    std::map<std::uint32_t, std::size_t> bytesTo;
    std::size_t browserBytes = 0;
    std::size_t largestQueryAnswer = 0;
    bool sawBrowserSender = false;
    int addErrors = 0;
    int clientMessages = 0;
};

Qr2FuzzState* g_qr2Fuzz = nullptr;

[[noreturn]] void qr2FuzzFail(const char* what)
{
    std::fprintf(stderr, "qr2 fuzz: %s\n", what);
    std::abort();
}

std::uint32_t qr2FuzzAddress(const platform::SocketAddress& a)
{
    return (std::uint32_t(a.ip[0]) << 24) | (std::uint32_t(a.ip[1]) << 16) | (std::uint32_t(a.ip[2]) << 8) | a.ip[3];
}

void qr2FuzzSend(void*, const platform::SocketAddress& to, const std::uint8_t* data, std::size_t length)
{
    if (length < 5 || length > qr2::kBufferCapacity)
        qr2FuzzFail("a datagram outside 5 to 1400 bytes was sent");
    const bool toMaster = to.ip == g_qr2Fuzz->master.ip && to.port == g_qr2Fuzz->master.port;
    const std::uint8_t type = data[0];
    if (!toMaster) {
        if (type != 0 && type != 5 && type != 9)
            qr2FuzzFail("a browser got a packet type only the master gets");
        g_qr2Fuzz->bytesTo[qr2FuzzAddress(to)] += length;
        if (g_qr2Fuzz->bytesTo[qr2FuzzAddress(to)] > qr2::SendBudget::kBytesPerSecond)
            qr2FuzzFail("a browser address got more than its answer budget");
        // The clock stands still: the common budget gives its burst only.
        g_qr2Fuzz->browserBytes += length;
        if (g_qr2Fuzz->browserBytes > qr2::SendBudget::kDefaultTotalBytesPerSecond / 8)
            qr2FuzzFail("the browsers together got more than the common budget");
        if (type == 0 && length > g_qr2Fuzz->largestQueryAnswer)
            g_qr2Fuzz->largestQueryAnswer = length;
    }
    if (length == qr2::kBufferCapacity && data[length - 1] != 0)
        qr2FuzzFail("a full datagram does not end with a NUL");
}

void qr2FuzzServerKey(int keyId, qr2::Buffer& buffer, void*)
{
    if (keyId == qr2::kKeyHostname)
        qr2::bufferAddString(buffer, std::string(300, 'h').c_str());
    else if (keyId != qr2::kKeyNumteams)
        qr2::bufferAddInt(buffer, keyId * 1000);
}

void qr2FuzzRowKey(int keyId, int row, qr2::Buffer& buffer, void*)
{
    qr2::bufferAddString(buffer, ("row_value_" + std::to_string(row) + "_" + std::to_string(keyId)).c_str());
}

void qr2FuzzKeyList(qr2::KeyType type, qr2::KeyBuffer& keys, void*)
{
    const int first = type == qr2::kServerKeys ? 1 : (type == qr2::kPlayerKeys ? 21 : 28);
    const int last = type == qr2::kServerKeys ? 19 : (type == qr2::kPlayerKeys ? 27 : 29);
    for (int id = first; id <= last; ++id)
        qr2::keyBufferAdd(keys, id);
}

int qr2FuzzCount(qr2::KeyType type, void*)
{
    return type == qr2::kPlayerKeys ? 64 : (type == qr2::kTeamKeys ? 2 : -1);
}

void qr2FuzzAddError(int, const char* message, void*)
{
    if (!message)
        qr2FuzzFail("an add-error without a message");
    ++g_qr2Fuzz->addErrors;
}

void qr2FuzzClientMessage(const std::uint8_t*, int length, void*)
{
    if (length < 0 || length > 255)
        qr2FuzzFail("a client message of an impossible length");
    ++g_qr2Fuzz->clientMessages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 8192)
        return 0;
    platform::ManualClock clock(1000000000LL);
    Qr2FuzzState state;
    g_qr2Fuzz = &state;
    qr2::Reporter reporter;
    reporter.isPublic = true;
    reporter.master = state.master;
    reporter.gameName = "kestra";
    reporter.gameKey = "Tq4Zx9";
    const std::uint8_t key[4] = {1, 2, 3, 4};
    std::copy(key, key + 4, reporter.instanceKey);
    for (std::int32_t& k : reporter.clientMessageKeys)
        k = -1;
    reporter.listedState = 1;
    reporter.callbacks.serverKey = &qr2FuzzServerKey;
    reporter.callbacks.playerKey = &qr2FuzzRowKey;
    reporter.callbacks.teamKey = &qr2FuzzRowKey;
    reporter.callbacks.keyList = &qr2FuzzKeyList;
    reporter.callbacks.count = &qr2FuzzCount;
    reporter.callbacks.addError = &qr2FuzzAddError;
    reporter.clientMessage = &qr2FuzzClientMessage;
    reporter.send = &qr2FuzzSend;

    const platform::SocketAddress browsers[2] = {{{10, 0, 0, 1}, 4000}, {{10, 0, 0, 2}, 4001}};
    std::size_t pos = 0;
    int masterPackets = 0;
    while (pos + 2 <= size) {
        const std::uint8_t sender = data[pos];
        std::size_t length = data[pos + 1];
        pos += 2;
        if (length > size - pos)
            length = size - pos;
        const bool fromMaster = sender & 1;
        const platform::SocketAddress& from = fromMaster ? state.master : browsers[(sender >> 1) & 1];
        const int addErrorsBefore = state.addErrors;
        const int messagesBefore = state.clientMessages;
        std::vector<std::uint8_t> datagram(data + pos, data + pos + length);
        const bool proven = (sender & 4) && length >= 7;
        if (proven) {
            const std::uint32_t challenge =
                qr2::makeQueryChallenge(reporter.challengeSecret, from, platform::milliseconds32());
            const std::uint8_t bytes[4] = {std::uint8_t(challenge >> 24), std::uint8_t(challenge >> 16),
                                           std::uint8_t(challenge >> 8), std::uint8_t(challenge)};
            datagram.insert(datagram.begin() + 7, bytes, bytes + 4);
        }
        state.largestQueryAnswer = 0;
        qr2::dispatchDatagram(&reporter, datagram.data(), datagram.size(), from);
        if (!fromMaster && (state.addErrors != addErrorsBefore || state.clientMessages != messagesBefore))
            qr2FuzzFail("a browser's datagram acted as the master's");
        if (!fromMaster && !proven && state.largestQueryAnswer > qr2::kUnprovenAnswerLength)
            qr2FuzzFail("a query without a challenge drew more than the short answer");
        masterPackets += fromMaster;
        pos += length;
    }
    if (reporter.listedState < -1 || reporter.listedState > 1)
        qr2FuzzFail("the listed state left -1 to 1");
    (void)masterPackets;
    g_qr2Fuzz = nullptr;
    return 0;
}
