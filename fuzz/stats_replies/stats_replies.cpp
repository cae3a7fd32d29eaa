// What the statistics server sends after login: a byte stream cut into
// "\final\"-ended messages and routed to waiting persistent-data requests.
// The input arrives in pieces of the sizes its first byte gives. Every
// request completes at most once, a completed one leaves the list, and a
// data reply never carries more bytes than its message had.

#include "External/GameSpy/gstats/StatsReplies.h"
#include "External/GameSpy/gstats/StatsWire.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

namespace {
// The parser is below the game: this target links only its library.
[[noreturn]] void statsRepliesFail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 70000)
        return 0;
    static const std::string kKey = "tr4ff1c";
    gamespy::StatsReplies replies;
    int calls[6] = {};
    const char* kinds[6] = {"pauthr", "getpidr", "getpdr", "setpdr", "getpdr", "pauthr"};
    std::size_t longest = 0;
    for (int i = 0; i < 6; ++i)
        replies.add(kinds[i], 5000 + i % 2, i + 1, [&calls, &longest, i](const gamespy::StatsReply& reply) {
            ++calls[i];
            if (reply.data.size() > longest)
                statsRepliesFail("a reply carried more data than its message had");
        });
    const std::size_t piece = 1 + data[0] % 64;
    std::string buffer;
    for (std::size_t at = 1; at < size; at += piece) {
        buffer.append(reinterpret_cast<const char*>(data + at), std::min(piece, size - at));
        for (const std::string& message : gamespy::statsTakeMessages(buffer, kKey)) {
            longest = std::max(longest, message.size());
            const std::size_t before = replies.size();
            const bool done = replies.handle(message);
            if (replies.size() != before - (done ? 1 : 0))
                statsRepliesFail("the waiting list did not lose exactly the completed request");
        }
        if (buffer.find(gamespy::kStatsFinal) != std::string::npos)
            statsRepliesFail("a complete message stayed in the buffer");
    }
    for (int c : calls)
        if (c > 1)
            statsRepliesFail("a request completed twice");
    replies.failAll("closed");
    for (int c : calls)
        if (c != 1)
            statsRepliesFail("a request never completed");
    return 0;
}
