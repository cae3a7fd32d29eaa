#pragma once
// The reporter's answers to queries: the three key lists a query asks for,
// the plain answer in one datagram and the split answer over up to eight.

#include "External/GameSpy/qr2/Qr2Reporter.h"

#include <cstddef>
#include <cstdint>

namespace qr2 {

// One key list of a query: none, all (the game's own list), or the ids
// given.
struct KeyRequest {
    enum Kind { None, All, Listed } kind = None;
    const std::uint8_t* ids = nullptr;
    int count = 0;
};

struct QueryRequest {
    KeyRequest lists[kKeyTypeCount];
    std::uint8_t options = 0;
};

constexpr std::uint8_t kQueryOptionSplit = 0x01;
constexpr int kMaxSplitDatagrams = 8;

// Reads the three lists and the options byte. False when fewer than 3 bytes
// are given or a list is cut short.
bool parseQueryRequest(const std::uint8_t* payload, std::size_t length, QueryRequest& out);

// Appends the sections of the plain answer (also the key data of a
// heartbeat).
void writeQuerySections(Reporter& reporter, Buffer& buffer, const QueryRequest& request);

// Sends the answer to a parsed query to the sender. proven: the query
// carried the sender's challenge; then the answer is plain or split as
// asked, otherwise the short answer (server keys only, whole values, at
// most kUnprovenAnswerLength bytes). Nothing is built while the common
// budget has no room for it.
void answerQuery(Reporter& reporter, const std::uint8_t requestKey[4], const QueryRequest& request,
                 const platform::SocketAddress& to, bool proven);

// Whether the address is the listing master's.
bool isMasterAddress(const Reporter& reporter, const platform::SocketAddress& address);
// Sends a datagram, to the master without a limit, to anyone else within
// that address's byte budget and the common one (proven: the sender
// returned its query challenge).
void sendReply(Reporter& reporter, const platform::SocketAddress& to, const Buffer& buffer, bool proven = false);
void sendRaw(Reporter& reporter, const platform::SocketAddress& to, const std::uint8_t* data, std::size_t length);

} // namespace qr2
