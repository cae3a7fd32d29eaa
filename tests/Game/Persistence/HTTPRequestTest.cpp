// The web back-end's request base against a loopback stand-in server:
// completions, the retries of an asynchronous GET, blocking requests, the
// body cap, posts, streams, downloads and cancelling.

#include "WebBackendStandIn.h"

#include "Core/SettingsRepository.h"
#include "Game/Persistence/HTTPRequest.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace game::test {
namespace {

// Notes each callback in order and then passes it to the base class, so the request's own handling
// still runs. The lists show how often a callback came, not just whether it did, which is how the
// tests count retries.
class RecordingRequest final : public HTTPRequest {
public:
    std::vector<std::string> completed;
    std::vector<std::string> failed;
    std::vector<std::string> posted;
    std::vector<std::string> postFailures;
    int downloads = 0;

    // Thinks until nothing is under way (bounded: every transfer ends
    // within the client's time limit).
    void thinkUntilIdle()
    {
        // At most 3000 rounds of 5 ms, about 15 seconds of sleep. If the request is still busy
        // then, the loop just ends and the expectations of the test fail.
        for (int i = 0; i < 3000 && isBusy(); ++i) {
            think();
            // Asked again because think() may just have finished the request, and then there is no
            // reason to sleep.
            if (isBusy())
                platform::sleepMilliseconds(5);
        }
    }

protected:
    void onGetCompleted(const std::string& body) override
    {
        completed.push_back(body);
        HTTPRequest::onGetCompleted(body);
    }
    void onGetFailed(const std::string& error) override
    {
        failed.push_back(error);
        HTTPRequest::onGetFailed(error);
    }
    void onDownloadCompleted() override
    {
        ++downloads;
        HTTPRequest::onDownloadCompleted();
    }
    void onPostCompleted(const std::string& body) override
    {
        posted.push_back(body);
        HTTPRequest::onPostCompleted(body);
    }
    void onPostFailed(const std::string& error) override
    {
        postFailures.push_back(error);
        HTTPRequest::onPostFailed(error);
    }
};

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(backend.running());
        base = backend.baseUrl() + "/";
    }

    WebBackendStandIn backend{{{"/page.aspx", {200, "O\tH\tx\nD\t1\n$\n"}},
                               {"/broken.aspx", {500, "down"}}}};
    std::string base;
};

TEST_F(HttpRequestTest, AsynchronousGetCompletesThroughThink)
{
    RecordingRequest r;
    // The escaped plus sign has to reach the server as written. Decoding it or escaping it again
    // would change the request line compared at the end.
    ASSERT_TRUE(r.get(base + "page.aspx?auth=a%2Bb", true));
    EXPECT_TRUE(r.isBusy());
    // The refused call must not disturb the first one: the server sees a single request and one
    // body arrives.
    EXPECT_FALSE(r.get(base + "page.aspx", true)) << "a second GET while busy is refused";
    r.thinkUntilIdle();
    ASSERT_EQ(r.completed, std::vector<std::string>{"O\tH\tx\nD\t1\n$\n"});
    EXPECT_TRUE(r.failed.empty());
    EXPECT_TRUE(r.getOk());
    // This is not the number of finished requests: it is 2 here, 2 again after three failed
    // attempts, and 1 after a cancelled GET.
    EXPECT_EQ(r.getCompletionCount(), 2);
    EXPECT_EQ(backend.requests(), std::vector<std::string>{"GET /page.aspx?auth=a%2Bb"});
}

TEST_F(HttpRequestTest, AsynchronousGetIsTriedThreeTimesThenFails)
{
    RecordingRequest r;
    // For an asynchronous GET, true only means that it was started. The missing page shows up
    // later, through think().
    ASSERT_TRUE(r.get(base + "missing.aspx", true));
    r.thinkUntilIdle();
    // Each attempt reports its own failure, so the callback comes three times and not once at the
    // end.
    EXPECT_EQ(r.failed, std::vector<std::string>(3, "<Failed to find the file on the server>"));
    EXPECT_FALSE(r.getOk());
    EXPECT_EQ(r.getRetriesLeft(), 0);
    EXPECT_EQ(r.getCompletionCount(), 2);
    EXPECT_EQ(backend.requests().size(), 3u);
}

TEST_F(HttpRequestTest, BlockingGetFinishesInsideTheCall)
{
    RecordingRequest ok;
    EXPECT_TRUE(ok.get(base + "page.aspx", false));
    EXPECT_FALSE(ok.isBusy());
    EXPECT_EQ(ok.completed.size(), 1u);

    RecordingRequest failing;
    // A blocking GET returns the outcome itself, so a server error gives false, and the callback
    // has already run by then.
    EXPECT_FALSE(failing.get(base + "broken.aspx", false));
    EXPECT_FALSE(failing.isBusy());
    EXPECT_EQ(failing.failed, std::vector<std::string>{"TEXT_servererror"}) << "a blocking GET is not retried";
    // One request from each of the two objects, which confirms from the server's side that the
    // failed one was not sent again.
    EXPECT_EQ(backend.requests().size(), 2u);
}

TEST_F(HttpRequestTest, FailuresGiveTheirResultTexts)
{
    // Each case gets its own request object and a blocking call, so exactly one failure text is
    // expected for each.
    struct Case {
        std::string url;
        const char* text;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/page.aspx", "TEXT_connectfailed"},
        {"page.aspx?auth=x", "TEXT_hostlookupfailed"}, // no back-end configured
        {base + "big", "<The user-supplied buffer was too small to hold the file>"},
        {"ftp://127.0.0.1/page.aspx", "<There was an error parsing the URL>"},
    };
    for (const Case& c : cases) {
        RecordingRequest r;
        EXPECT_FALSE(r.get(c.url, false)) << c.url;
        EXPECT_EQ(r.failed, std::vector<std::string>{c.text}) << c.url;
    }
    // The same without a back-end, asynchronously: three attempts, no network.
    RecordingRequest r;
    // The call still returns true although the relative address has nothing to be joined to. That
    // failure also arrives through think() and uses up the same three attempts.
    ASSERT_TRUE(r.get("page.aspx", true));
    r.thinkUntilIdle();
    EXPECT_EQ(r.failed, std::vector<std::string>(3, "TEXT_hostlookupfailed"));
}

TEST(HttpRequestTls, AnUnverifiedCertificateIsRefused)
{
    WebBackendStandIn backend({{"/page.aspx", {200, "O\n$\n"}}}, true);
    ASSERT_TRUE(backend.running());
    RecordingRequest r;
    EXPECT_FALSE(r.get(backend.baseUrl() + "/page.aspx", false));
    EXPECT_EQ(r.failed, std::vector<std::string>{"TEXT_connectfailed"});
    EXPECT_TRUE(backend.requests().empty()) << "nothing was sent over the unverified connection";
}

TEST(HttpRequestResults, TextsOfTheCodes)
{
    EXPECT_STREQ(describeHttpResult(4), "TEXT_hostlookupfailed");
    EXPECT_STREQ(describeHttpResult(6), "TEXT_connectfailed");
    EXPECT_STREQ(describeHttpResult(12), "TEXT_servererror");
    EXPECT_STREQ(describeHttpResult(16),
                 "<The file is to big to be downloaded (size exceeds range of interal data types)>");
    // Codes without a text, negative ones included, get a fixed answer.
    for (int code : {-1, 0, 17})
        EXPECT_STREQ(describeHttpResult(code), "<Unknown error>");
}

TEST(HttpRequestBaseUrl, ComesFromTheSetting)
{
    core::SettingsRepository* previous = core::g_settingsRepository;
    core::SettingsRepository* settings = core::createSettingsRepository();
    // With no address set the base is empty. Otherwise it ends in one slash: added to the first
    // address, not doubled on the second.
    EXPECT_EQ(HTTPRequest::getBackendBaseUrl(), "");
    settings->setString(kWebBackendUrlSetting, "https://stats.example.net");
    EXPECT_EQ(HTTPRequest::getBackendBaseUrl(), "https://stats.example.net/");
    settings->setString(kWebBackendUrlSetting, "http://127.0.0.1:8080/");
    EXPECT_EQ(HTTPRequest::getBackendBaseUrl(), "http://127.0.0.1:8080/");
    settings->release();
    core::g_settingsRepository = previous;
}

TEST_F(HttpRequestTest, PostSendsOneFormField)
{
    RecordingRequest r;
    // The text is sent whole as the value of one form field. "score=12" is not taken apart into a
    // field named score.
    ASSERT_TRUE(r.post(base + "post.aspx", "score=12", false));
    EXPECT_FALSE(r.isBusy());
    EXPECT_EQ(r.posted, std::vector<std::string>{"posted"});
    const auto lines = backend.requests();
    // Must stop the test on failure, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("POST /post.aspx"), std::string::npos);
    EXPECT_NE(lines[0].find("name=\"QV7.HTTPRequest.Post\"||score=12"), std::string::npos) << lines[0];
}

TEST_F(HttpRequestTest, CancelStopsTheGetAndThePost)
{
    RecordingRequest r;
    ASSERT_TRUE(r.post(base + "post.aspx", "x", true));
    // The return value speaks only of a GET, so it is false here even though the pending POST is
    // dropped by the same call.
    EXPECT_FALSE(r.cancel()) << "no GET to cancel";
    EXPECT_FALSE(r.isBusy()) << "the pending POST is gone";

    ASSERT_TRUE(r.get(base + "page.aspx", true));
    EXPECT_TRUE(r.cancel());
    EXPECT_FALSE(r.isBusy());
    EXPECT_EQ(r.getCompletionCount(), 1);
    // Gives a late result of either cancelled transfer a chance to come through; no callback may
    // follow a cancel.
    for (int i = 0; i < 20; ++i)
        r.think();
    EXPECT_TRUE(r.completed.empty());
    EXPECT_TRUE(r.failed.empty());
    EXPECT_TRUE(r.posted.empty());
    // A new GET after a cancel works.
    ASSERT_TRUE(r.get(base + "page.aspx", true));
    r.thinkUntilIdle();
    EXPECT_EQ(r.completed.size(), 1u);
}

TEST_F(HttpRequestTest, StreamAndDownload)
{
    RecordingRequest r;
    std::string target = "old";
    // The target is emptied when the call is made and filled while thinking, so the string has to
    // outlive the transfer.
    ASSERT_TRUE(r.stream(base + "page.aspx", target, true));
    EXPECT_EQ(target, "");
    r.thinkUntilIdle();
    EXPECT_EQ(target, "O\tH\tx\nD\t1\n$\n");
    EXPECT_TRUE(r.getOk());

    // The server's port is part of the name, which keeps test runs going on at the same time out
    // of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("qv-download-" + std::to_string(backend.port()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "reply.txt").string();
    { std::ofstream(file) << "previous content that is longer"; }
    // The old content is longer than the reply. If the file were overwritten without being cut,
    // its tail would show up in the comparison.
    EXPECT_TRUE(r.download(base + "page.aspx", file, false));
    EXPECT_EQ(r.downloads, 1);
    std::stringstream saved;
    saved << std::ifstream(file).rdbuf();
    EXPECT_EQ(saved.str(), "O\tH\tx\nD\t1\n$\n");

    // The file still holds the first reply at this point, and a failure must not empty it or put
    // an error page in its place.
    EXPECT_FALSE(r.download(base + "missing.aspx", file, false));
    std::stringstream kept;
    kept << std::ifstream(file).rdbuf();
    EXPECT_EQ(kept.str(), saved.str()) << "a failed download leaves the file alone";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace game::test
