// GETs per second of the back-end's request base, each driven by think()
// until it completes, beside a plain libcurl loop fetching the same page
// from the same loopback server in the same run (the server is the tests'
// stand-in back-end, so both share its cost; the difference is the
// request base's own).

#include "WebBackendStandIn.h"

#include "Game/Persistence/HTTPRequest.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

namespace {

// Both benchmarks fetch this body, 26 bytes a GET, so their byte rates can be compared directly.
const char* const kWebGetPage = "O\tH\tpid\tnick\nD\t42\tAlpha\n$\n";

game::test::WebBackendStandIn& webGetServer()
{
    // Built at the first call and kept until the program exits, so both benchmarks and repeated
    // runs of either share one server. The path must match the one each benchmark appends to
    // baseUrl().
    static game::test::WebBackendStandIn server{{{"/page.aspx", {200, kWebGetPage}}}};
    return server;
}

class WebGetCounting final : public game::HTTPRequest {
public:
    std::size_t bytes = 0;
    int failures = 0;

protected:
    void onGetCompleted(const std::string& body) override
    {
        bytes += body.size();
        // The base handler still runs, so its own completion work stays inside the measured time.
        HTTPRequest::onGetCompleted(body);
    }
    void onGetFailed(const std::string& error) override
    {
        // A failure does not stop the loop. It is only counted here, and one is enough to mark the
        // whole run as failed afterwards.
        ++failures;
        HTTPRequest::onGetFailed(error);
    }
};

void BM_HttpRequestGetThroughThink(benchmark::State& state)
{
    game::test::WebBackendStandIn& server = webGetServer();
    if (!server.running()) {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = server.baseUrl() + "/page.aspx";
    WebGetCounting request;
    for (auto _ : state) {
        // One request object serves every iteration. The inner loop polls without sleeping, and
        // the next GET starts only when isBusy() turns false.
        request.get(url, true);
        while (request.isBusy())
            request.think();
    }
    if (request.failures > 0)
        state.SkipWithError("a GET failed");
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(request.bytes));
}
// Wall-clock time sets the rates, because waiting for the server costs this thread little CPU
// time.
BENCHMARK(BM_HttpRequestGetThroughThink)->UseRealTime();

std::size_t webGetAppend(char* data, std::size_t size, std::size_t count, void* target)
{
    // libcurl may deliver a body in several pieces without a terminating zero, hence append with
    // an explicit length. Returning any other count would abort the transfer.
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void BM_PlainLibcurlGet(benchmark::State& state)
{
    game::test::WebBackendStandIn& server = webGetServer();
    if (!server.running()) {
        state.SkipWithError("no loopback server");
        return;
    }
    const std::string url = server.baseUrl() + "/page.aspx";
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    std::string body;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &webGetAppend);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // The asterisk turns proxies off for all hosts, so a proxy set in the environment cannot come
    // between this loop and the loopback server.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Without this the body would grow over the iterations and the second GET would count 52
        // bytes instead of 26.
        body.clear();
        if (curl_easy_perform(curl.get()) != CURLE_OK) {
            state.SkipWithError("a GET failed");
            break;
        }
        bytes += static_cast<std::int64_t>(body.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_PlainLibcurlGet)->UseRealTime();

} // namespace
