/*
 * Starts, runs and stops a reporter. init opens the socket and, for a public reporter, looks up
 * the master before it changes any reporter; think then has to be called again and again, running
 * the heartbeat timer first and handing the waiting datagrams to dispatchDatagram after it. The
 * timer, sendStateChanged and shutdown all send through sendHeartbeat, whose time stamps decide
 * when the next packet is due. A null reporter pointer selects the built-in reporter, and the list
 * of local addresses is common to all reporters.
 */
#include "External/GameSpy/qr2/Qr2Reporter.h"

#include "External/GameSpy/qr2/Qr2Answer.h"
#include "Platform/Clock.h"
#include "Platform/SecureRandom.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qr2 {

namespace {

constexpr std::size_t kReporterMaxNameLength = 63;
constexpr std::size_t kReporterMaxLocalAddresses = 5;

// Module-wide: the machine's addresses, read once.
std::vector<platform::SocketAddress> g_reporterLocalAddresses;
// Kept apart from the list itself, so that a machine that reports no addresses is not asked again
// at every init.
bool g_reporterLocalAddressesRead = false;

std::string reporterDotted(const std::array<std::uint8_t, 4>& ip)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip[0], ip[1], ip[2], ip[3]);
    return text;
}

// Bind address: a dotted address or a host name; 127.0.0.1 and nothing
// mean every address.
bool reporterBindAddress(const std::string& text, std::array<std::uint8_t, 4>& ip)
{
    ip = {0, 0, 0, 0};
    if (text.empty())
        return true;
    // Text that is not a dotted address is looked up as a host name, which can block init for up
    // to 5000 ms, apart from the time allowed for the master's lookup.
    if (!platform::parseIpv4(text, ip)) {
        std::vector<std::array<std::uint8_t, 4>> found;
        if (text == "255.255.255.255" || !platform::resolveHostIpv4Within(text, 5000, found))
            return false;
        ip = found.front();
    }
    if (ip == std::array<std::uint8_t, 4>{127, 0, 0, 1})
        ip = {0, 0, 0, 0};
    return true;
}

// On success the caller owns the socket and port holds the port really bound. On failure the
// socket is already closed and set to kNoSocket, so the caller has nothing to clean up.
int reporterOpenSocket(const InitParameters& p, int& socket, int& port)
{
    socket = platform::openUdpSocket();
    if (socket == platform::kNoSocket)
        return kInitSocketError;
    platform::SocketAddress bindTo;
    bool bound = false;
    if (reporterBindAddress(p.localAddress, bindTo.ip)) {
        // A base port of 27900 tries 27900 to 27999, which lets several servers share a machine.
        // With 0 the system picks a free port, so one try is enough.
        const int tries = p.basePort == 0 ? 1 : 100;
        for (int i = 0; i < tries && !bound; ++i) {
            const int candidate = p.basePort + i;
            // Stops at the end of the port range: a base of 65530 gets six tries, and no candidate
            // is cut to a wrong 16-bit number.
            if (candidate < 0 || candidate > 0xFFFF)
                break;
            bindTo.port = static_cast<std::uint16_t>(candidate);
            bound = platform::bindSocket(socket, bindTo);
        }
    }
    platform::SocketAddress actual;
    // The port is read back because with base port 0 only the system knows it. The socket must not
    // block, since think runs on the game's thread.
    if (!bound || !platform::getSocketAddress(socket, actual) || !platform::setSocketBlocking(socket, false)) {
        platform::closeSocket(socket);
        socket = platform::kNoSocket;
        return kInitBindError;
    }
    port = actual.port;
    return kInitOk;
}

// "host" or "host:port".
bool reporterResolveMaster(const std::string& setting, int timeoutMs, platform::SocketAddress& out)
{
    std::string host = setting;
    int port = kMasterPort;
    const std::size_t colon = setting.rfind(':');
    if (colon != std::string::npos) {
        host = setting.substr(0, colon);
        const std::string digits = setting.substr(colon + 1);
        char* end = nullptr;
        const long value = std::strtol(digits.c_str(), &end, 10);
        // A bad port fails the whole setting instead of falling back to kMasterPort: "host:",
        // "host:80x", "host:0" and "host:65536" are all refused.
        if (digits.empty() || *end != 0 || value < 1 || value > 0xFFFF)
            return false;
        port = static_cast<int>(value);
    }
    std::vector<std::array<std::uint8_t, 4>> found;
    if (host.empty() || !platform::resolveHostIpv4Within(host, timeoutMs, found))
        return false;
    out.ip = found.front();
    out.port = static_cast<std::uint16_t>(port);
    return true;
}

// Without an earlier send the interval counts as over. The comparison is strict, so an interval of
// 10000 ms is over from 10001 ms on.
bool reporterElapsed(bool has, std::uint32_t since, std::uint32_t now, std::uint32_t interval)
{
    return !has || platform::millisecondsBetween(since, now) > interval;
}

// Sends at most one heartbeat per call. After init listedState is 1 and there is no earlier
// heartbeat, so the first call sends an initial one at once. Without an answer two more follow
// about 10 s apart, raising listedState to 4; the next time the interval ends, error 5 is reported
// and listedState falls to 0. The normal heartbeats go on after that.
void reporterHeartbeatTimer(Reporter& r, std::uint32_t now)
{
    if (r.socket == platform::kNoSocket)
        return;
    if (r.listedState > 0 && reporterElapsed(r.hasHeartbeat, r.lastHeartbeat, now, kInitialHeartbeatIntervalMs)) {
        if (r.listedState > 3) {
            r.listedState = 0;
            if (r.callbacks.addError)
                r.callbacks.addError(5, "No challenge value was received from the master server.", r.userData);
        } else {
            sendHeartbeat(r, kStateInitial);
            ++r.listedState;
        }
    } else if (r.stateChangeRequested &&
               reporterElapsed(r.hasHeartbeat, r.lastHeartbeat, now, kInitialHeartbeatIntervalMs)) {
        sendHeartbeat(r, kStateChanged);
    } else if (reporterElapsed(r.hasHeartbeat, r.lastHeartbeat, now, kHeartbeatIntervalMs)) {
        sendHeartbeat(r, kStateNormal);
    }
    // sendHeartbeat sets lastKeepAlive too, so a keep-alive fills only the gaps in which no
    // heartbeat went out.
    if (reporterElapsed(r.hasKeepAlive, r.lastKeepAlive, now, kKeepAliveIntervalMs)) {
        std::uint8_t packet[5] = {8, r.instanceKey[0], r.instanceKey[1], r.instanceKey[2], r.instanceKey[3]};
        sendRaw(r, r.master, packet, sizeof packet);
        r.hasKeepAlive = true;
        r.lastKeepAlive = now;
    }
}

Reporter& reporterOrBuiltIn(Reporter* reporter)
{
    return reporter ? *reporter : builtInReporter();
}

} // namespace

// Built at the first call and kept until the program ends. Its allocated flag stays false, so
// shutdown doesn't delete it.
Reporter& builtInReporter()
{
    static Reporter reporter;
    return reporter;
}

// The steps that can fail come first: when init returns an error, the built-in reporter is still
// as it was and no new one has been made.
int init(Reporter** out, const InitParameters& p)
{
    if (out)
        *out = nullptr;
    int socket = platform::kNoSocket;
    int port = 0;
    const int opened = reporterOpenSocket(p, socket, port);
    if (opened != kInitOk)
        return opened;

    platform::SocketAddress master;
    if (p.isPublic && !reporterResolveMaster(p.masterHost, p.masterLookupTimeoutMs, master)) {
        // The socket is not left open behind a failed start.
        platform::closeSocket(socket);
        return kInitMasterLookupError;
    }

    Reporter* r = out ? new Reporter() : &builtInReporter();
    // Clears everything left from an earlier run, including callbacks and the send function; the
    // set functions therefore have to be called after init.
    if (!out)
        *r = Reporter();
    r->allocated = out != nullptr;
    r->socket = socket;
    r->ownsSocket = true;
    r->queryPort = port;
    r->gameName = p.gameName.substr(0, kReporterMaxNameLength);
    r->gameKey = p.gameKey.substr(0, kReporterMaxNameLength);
    r->callbacks = p.callbacks;
    r->userData = p.userData;
    r->isPublic = p.isPublic;
    r->natNegotiationAllowed = p.natNegotiationAllowed;
    r->master = master;
    r->listedState = 1;
    // Each byte 0 to 254, from the system's random source.
    std::uint8_t random[4];
    platform::secureRandomBytes(random, sizeof random);
    for (int i = 0; i < 4; ++i)
        r->instanceKey[i] = static_cast<std::uint8_t>(random[i] % 255);
    for (std::int32_t& key : r->clientMessageKeys)
        key = -1;
    r->clientMessagePosition = 0;
    // Each start gets its own secret, so challenges handed out by an earlier run no longer pass.
    r->challengeSecret = makeQueryChallengeSecret();
    r->budget.setTotalBytesPerSecond(p.answerBytesPerSecond);

    // Only the first successful init reads the addresses, and it keeps the first five; interfaces
    // that come up later don't appear in heartbeats.
    if (!g_reporterLocalAddressesRead) {
        g_reporterLocalAddressesRead = true;
        std::vector<platform::SocketAddress> all;
        platform::localInterfaceAddresses(all);
        for (const platform::SocketAddress& a : all)
            if (g_reporterLocalAddresses.size() < kReporterMaxLocalAddresses)
                g_reporterLocalAddresses.push_back(a);
    }
    if (out)
        *out = r;
    return kInitOk;
}

void think(Reporter* reporter)
{
    Reporter& r = reporterOrBuiltIn(reporter);
    std::uint32_t now = platform::milliseconds32();
    if (r.isPublic)
        reporterHeartbeatTimer(r, now);
    if (r.ownsSocket && r.socket != platform::kNoSocket) {
        // The extra byte leaves room for the zero written behind the data: a datagram of 255 bytes
        // puts it at index 255.
        std::uint8_t received[kMaxReceivedDatagram + 1];
        // The work of one think is bounded twice: by the datagrams read and,
        // for the answers that cost the game's callbacks, by the common
        // answer budget, checked before an answer is built.
        for (int n = 0; n < kMaxDatagramsPerThink; ++n) {
            std::size_t length = 0;
            platform::SocketAddress from;
            const platform::ReceiveStatus status =
                platform::receiveDatagram(r.socket, received, kMaxReceivedDatagram, length, &from);
            if (status == platform::ReceiveStatus::Truncated)
                continue; // oversized: dropped whole
            if (status == platform::ReceiveStatus::Empty) {
                // Nothing waiting, or an empty datagram read and dropped.
                if (!platform::isSocketReadable(r.socket))
                    break;
                continue;
            }
            if (status != platform::ReceiveStatus::Datagram)
                break;
            received[length] = 0;
            dispatchDatagram(&r, received, length, from);
            if (r.socket == platform::kNoSocket)
                break;
        }
    }
}

// Writes packet type 3, the instance key, the key/value pairs and, unless the server is leaving,
// the server, player and team sections. It sends without checking any interval, so its callers do
// the pacing.
void sendHeartbeat(Reporter& r, HeartbeatState state)
{
    Buffer buffer;
    bufferAddByte(buffer, 3);
    bufferAddBytes(buffer, r.instanceKey, 4);
    // Remembers where the pairs end, so that sections that don't fit can be dropped without
    // building the pairs again.
    const std::uint32_t pairsEnd = [&] {
        char name[16];
        for (std::size_t i = 0; i < g_reporterLocalAddresses.size(); ++i) {
            std::snprintf(name, sizeof name, "localip%d", static_cast<int>(i));
            bufferAddString(buffer, name);
            bufferAddString(buffer, reporterDotted(g_reporterLocalAddresses[i].ip).c_str());
        }
        bufferAddString(buffer, "localport");
        bufferAddInt(buffer, r.queryPort);
        bufferAddString(buffer, "natneg");
        bufferAddString(buffer, r.natNegotiationAllowed ? "1" : "0");
        // A normal heartbeat leaves the pair out; otherwise the enum's number is sent, for example
        // 2 when exiting.
        if (state != kStateNormal) {
            bufferAddString(buffer, "statechanged");
            bufferAddInt(buffer, state);
        }
        bufferAddString(buffer, "gamename");
        bufferAddString(buffer, r.gameName.c_str());
        if (r.publicAddress) {
            bufferAddString(buffer, "publicip");
            bufferAddInt(buffer, static_cast<std::int32_t>(r.publicIp));
            bufferAddString(buffer, "publicport");
            bufferAddInt(buffer, r.publicPort);
        }
        return buffer.length;
    }();
    if (state == kStateExiting) {
        bufferAddByte(buffer, 0);
    } else {
        QueryRequest all;
        for (KeyRequest& list : all.lists)
            list.kind = KeyRequest::All;
        writeQuerySections(r, buffer, all);
        // No free byte left is taken to mean that the sections did not fit. The buffer goes back
        // to the end of the pairs and is filled again with the server keys alone, so player and
        // team data are given up first.
        if (buffer.freeBytes() == 0) {
            buffer.length = pairsEnd;
            all.lists[kPlayerKeys].kind = KeyRequest::None;
            all.lists[kTeamKeys].kind = KeyRequest::None;
            writeQuerySections(r, buffer, all);
        }
    }
    sendRaw(r, r.master, buffer.data, buffer.length);
    const std::uint32_t now = platform::milliseconds32();
    // Both timers restart here, whichever caller sent the heartbeat.
    r.hasHeartbeat = true;
    r.lastHeartbeat = now;
    r.hasKeepAlive = true;
    r.lastKeepAlive = now;
    // Any heartbeat with a state other than normal has told the master of a change, so a waiting
    // request is settled by it, even by an initial one.
    if (state != kStateNormal)
        r.stateChangeRequested = false;
}

void sendStateChanged(Reporter* reporter)
{
    Reporter& r = reporterOrBuiltIn(reporter);
    if (!r.isPublic)
        return;
    // One less than the interval, because reporterElapsed compares strictly: the heartbeat goes
    // out at once from 10000 ms after the last one. A call 4 s after it only sets the flag, and
    // the timer in think sends later, which keeps frequent changes from flooding the master.
    if (reporterElapsed(r.hasHeartbeat, r.lastHeartbeat, platform::milliseconds32(), kInitialHeartbeatIntervalMs - 1))
        sendHeartbeat(r, kStateChanged);
    else
        r.stateChangeRequested = true;
}

// The leaving heartbeat has to go out before the socket closes. A reporter made by init is deleted
// here, so its pointer must not be used again; the built-in one stays valid, and think does
// nothing on it until the next init.
void shutdown(Reporter* reporter)
{
    Reporter& r = reporterOrBuiltIn(reporter);
    if (r.isPublic && r.socket != platform::kNoSocket)
        sendHeartbeat(r, kStateExiting);
    if (r.ownsSocket)
        platform::closeSocket(r.socket);
    r.socket = platform::kNoSocket;
    r.ownsSocket = false;
    r.hasHeartbeat = false;
    r.lastHeartbeat = 0;
    if (r.allocated)
        delete &r;
}

void setNatNegotiateCallback(Reporter* reporter, NatNegotiateCallback callback)
{
    reporterOrBuiltIn(reporter).natNegotiate = callback;
}

void setClientMessageCallback(Reporter* reporter, ClientMessageCallback callback)
{
    reporterOrBuiltIn(reporter).clientMessage = callback;
}

// Setting this callback also makes sendHeartbeat add the publicip and publicport pairs.
void setPublicAddressCallback(Reporter* reporter, PublicAddressCallback callback)
{
    reporterOrBuiltIn(reporter).publicAddress = callback;
}

void setSendFunction(Reporter* reporter, SendFunction send, void* context)
{
    Reporter& r = reporterOrBuiltIn(reporter);
    r.send = send;
    r.sendContext = context;
}

// Replaces the rate that init took from answerBytesPerSecond; the next init on the built-in
// reporter sets it anew from its parameters.
void setAnswerBudget(Reporter* reporter, std::uint32_t bytesPerSecond)
{
    reporterOrBuiltIn(reporter).budget.setTotalBytesPerSecond(bytesPerSecond);
}

} // namespace qr2
