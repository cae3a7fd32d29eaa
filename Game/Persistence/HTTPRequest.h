#pragma once
// The base of every request the server sends to the statistics web
// back-end: one GET (or download, or stream) and one POST at a time, the
// retries of an asynchronous GET, and the completions turned into virtual
// calls that the queries override. Asynchronous requests advance only in
// think(); blocking ones finish inside the call that starts them.
//
// Every transfer ends within kHttpRequestTimeoutMs and a reply body above
// kHttpMaxBodyBytes fails (result 2); only http and https are spoken, and an
// https peer's certificate and name are verified.

#include <memory>
#include <string>

namespace game {

constexpr long kHttpRequestTimeoutMs = 10'000;
constexpr std::size_t kHttpMaxBodyBytes = 1u << 20;
// The settings repository's name of the back-end's base address (scheme and
// host, e.g. "http://stats.example.net"); empty means no back-end.
constexpr const char* kWebBackendUrlSetting = "GSWebBackendUrl";

// Result codes of a transfer: 0 success, 1 to 16 the failures below.
enum HttpResult {
    HttpSuccess = 0,
    HttpOutOfMemory = 1,
    HttpBufferOverflow = 2,
    HttpParseUrlFailed = 3,
    HttpHostLookupFailed = 4,
    HttpSocketFailed = 5,
    HttpConnectFailed = 6,
    HttpBadResponse = 7,
    HttpRequestRejected = 8,
    HttpUnauthorized = 9,
    HttpForbidden = 10,
    HttpFileNotFound = 11,
    HttpServerError = 12,
    HttpFileWriteFailed = 13,
    HttpFileReadFailed = 14,
    HttpFileIncomplete = 15,
    HttpFileToBig = 16,
};

// The error text of a result code (localisation keys for 4, 6 and 12).
const char* describeHttpResult(int code);

class HttpTransfer;

class HTTPRequest {
public:
    HTTPRequest();
    virtual ~HTTPRequest();
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    bool get(const std::string& url, bool async);
    bool isBusy() const { return m_getBusy || m_postBusy; }
    void think();
    bool cancel();
    // One form field "QV7.HTTPRequest.Post" holding the text.
    bool post(const std::string& url, const std::string& text, bool async);
    // Saves the body into the file (replaced whole, never left half-written).
    bool download(const std::string& url, const std::string& fileName, bool async);
    // Empties the target and appends every received chunk to it.
    bool stream(const std::string& url, std::string& target, bool async);
    int getCompletionCount() const { return m_completionCount; }

    // "<scheme>://<host>/" from the setting, or empty when none is set.
    static std::string getBackendBaseUrl();

    bool getOk() const { return m_ok; }
    int getRetriesLeft() const { return m_retriesLeft; }

protected:
    virtual void onGetCompleted(const std::string& body);
    virtual void onGetFailed(const std::string& error);
    virtual void onDownloadCompleted();
    virtual void onPostCompleted(const std::string& body);
    virtual void onPostFailed(const std::string& error);
    virtual void onProgress(float fraction);
    virtual void onChunk(const std::string& chunk, float fraction);

private:
    enum class Kind { Get, Download, Stream, Post };
    bool startGetLike(Kind kind, const std::string& url, const std::string& fileName, bool async,
                      std::string* target);
    bool openGetTransfer(Kind kind, const std::string& url, const std::string& fileName, bool async);
    void runBlocking(HttpTransfer& transfer);
    void deliverChunks(HttpTransfer& transfer);
    void finish(std::unique_ptr<HttpTransfer> transfer);
    void dropPost();

    bool m_getBusy = false;
    bool m_postBusy = false;
    bool m_ok = true;
    int m_getRequest = -1;
    bool m_postForm = false;
    int m_postRequest = -1;
    int m_completionCount = 1;
    std::string* m_target = nullptr;
    int m_retriesLeft = 0;
    std::string m_url;

    void* m_multi = nullptr;
    std::unique_ptr<HttpTransfer> m_getTransfer;
    std::unique_ptr<HttpTransfer> m_postTransfer;
};

} // namespace game
