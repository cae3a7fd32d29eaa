/*
 * Runs HTTP transfers through libcurl's multi interface, with one slot for a GET, download or
 * stream and another for a POST. Starting a request creates an HttpTransfer; an asynchronous one
 * advances only while think() is called, and a blocking one is driven to its end by runBlocking.
 * Both paths end in finish(), which turns the curl outcome into a result code and calls the
 * matching handler. The handlers clear the busy flags, and the two slots share the multi handle
 * and m_ok.
 */
#include "Game/Persistence/HTTPRequest.h"

#include "Core/SettingsRepository.h"
#include "Platform/File.h"

#include <curl/curl.h>

namespace game {

namespace {

// Counts live HTTPRequest objects, so the first one starts libcurl and the last one shuts it down.
// The count is a plain int, so requests must not be created or destroyed on several threads at
// once.
int g_httpClientUsers = 0;
int g_httpNextHandle = 0;

void httpRequestStartClient()
{
    if (g_httpClientUsers++ == 0)
        curl_global_init(CURL_GLOBAL_DEFAULT);
}

void httpRequestStopClient()
{
    if (--g_httpClientUsers == 0)
        curl_global_cleanup();
}

int httpRequestNextHandle()
{
    // Restarting at 0 avoids signed overflow and keeps handles non-negative, which matters because
    // -1 in the request fields stands for no request.
    if (g_httpNextHandle == 0x7fffffff)
        g_httpNextHandle = 0;
    return g_httpNextHandle++;
}

} // namespace

// Codes outside 1 to 16, such as the -1 that result() gives for an unmapped curl error, fall to
// the default text.
const char* describeHttpResult(int code)
{
    switch (code) {
    case 1: return "<A memory allocation failed>";
    case 2: return "<The user-supplied buffer was too small to hold the file>";
    case 3: return "<There was an error parsing the URL>";
    case 4: return "TEXT_hostlookupfailed";
    case 5: return "<Failed to create/initialize/read/write a socket>";
    case 6: return "TEXT_connectfailed";
    case 7: return "<Error understanding a response from the server>";
    case 8: return "<The request has been rejected by the server>";
    case 9: return "<Not authorized to get the file>";
    case 10: return "<The server has refused to send the file>";
    case 11: return "<Failed to find the file on the server>";
    case 12: return "TEXT_servererror";
    case 13: return "<An error occured writing to the local file (for ghttpSaveFile[Ex])>";
    case 14: return "<There was an error reading from a local file (for posting files from disk)>";
    case 15: return "<Download started but was interrupted.  Only reported if file size is known>";
    case 16: return "<The file is to big to be downloaded (size exceeds range of interal data types)>";
    default: return "<Unknown error>";
    }
}

// One transfer of the client: an easy handle inside the request's multi
// handle, the bytes received so far and, once done, its outcome.
class HttpTransfer {
public:
    HttpTransfer(CURLM* multi, int kind) : multi(multi), kind(kind), handle(httpRequestNextHandle()) {}
    ~HttpTransfer()
    {
        // The order matters: an easy handle must leave the multi handle before it is cleaned up,
        // and the form may be freed only after the easy handle that refers to it. A transfer that
        // failed before reaching the network has neither.
        if (easy) {
            if (added)
                curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
        if (mime)
            curl_mime_free(mime);
    }
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    static size_t write(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<HttpTransfer*>(user);
        const size_t n = size * count;
        // Returning fewer bytes than were offered makes libcurl abort with CURLE_WRITE_ERROR; the
        // overflow flag lets result() tell this case from other write errors. The running total
        // also covers streamed bytes already handed on, so the limit applies to the whole response
        // and not to what is buffered.
        if (t->received + n > kHttpMaxBodyBytes) {
            t->overflow = true;
            return 0;
        }
        t->received += n;
        (t->streamed ? t->pendingChunk : t->body).append(data, n);
        return n;
    }

    // The result code of the finished transfer.
    int result() const
    {
        // Must come first: a preset outcome belongs to a transfer without an easy handle, which
        // could not be asked for a status.
        if (presetResult >= 0)
            return presetResult;
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // The specific codes are tested before the ranges that contain them, and 500 before
            // 400: 404 is a missing file, 418 a rejection and 503 a server error. Redirects are
            // not followed, so a 302 ends up as a bad response.
            if (status >= 200 && status < 300)
                return HttpSuccess;
            if (status == 401)
                return HttpUnauthorized;
            if (status == 403)
                return HttpForbidden;
            if (status == 404)
                return HttpFileNotFound;
            if (status >= 500)
                return HttpServerError;
            if (status >= 400)
                return HttpRequestRejected;
            return HttpBadResponse;
        }
        switch (code) {
        case CURLE_OUT_OF_MEMORY: return HttpOutOfMemory;
        case CURLE_WRITE_ERROR: return overflow ? HttpBufferOverflow : HttpSocketFailed;
        case CURLE_FILESIZE_EXCEEDED: return HttpBufferOverflow;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return HttpParseUrlFailed;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpHostLookupFailed;
        // A timeout before the first body byte counts as a failed connection; after it, as an
        // incomplete file.
        case CURLE_OPERATION_TIMEDOUT: return received > 0 ? HttpFileIncomplete : HttpConnectFailed;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE: return HttpConnectFailed;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return HttpSocketFailed;
        case CURLE_PARTIAL_FILE: return HttpFileIncomplete;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_BAD_CONTENT_ENCODING: return HttpBadResponse;
        default: return -1;
        }
    }

    float fraction() const
    {
        // libcurl reports -1 while the length is unknown, and the fraction then stays 0. With 300
        // of 1200 bytes received it is 0.25.
        curl_off_t total = -1;
        if (easy)
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        return total > 0 ? static_cast<float>(received) / static_cast<float>(total) : 0.0f;
    }

    CURLM* multi;
    int kind;
    int handle;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    bool added = false;
    bool streamed = false;
    bool done = false;
    bool overflow = false;
    CURLcode code = CURLE_OK;
    int presetResult = -1;
    std::size_t received = 0;
    std::string body;
    std::string pendingChunk;
    std::string fileName;
};

namespace {

// Creates the transfer of a URL. A URL that names no scheme and host (no
// back-end configured) fails as an unresolvable host without touching the
// network. Null only when the client cannot make a handle.
std::unique_ptr<HttpTransfer> httpRequestMakeTransfer(CURLM* multi, int kind, const std::string& url,
                                                      const std::string* postText)
{
    // Each early null return destroys the transfer, whose destructor releases whatever curl
    // objects exist by then.
    auto t = std::make_unique<HttpTransfer>(multi, kind);
    if (url.find("://") == std::string::npos) {
        t->presetResult = HttpHostLookupFailed;
        t->done = true;
        return t;
    }
    t->easy = curl_easy_init();
    if (!t->easy)
        return nullptr;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy string turns proxies off, including those named by environment variables.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its timeouts, which is needed in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, kHttpRequestTimeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kHttpRequestTimeoutMs);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // This limit acts when the size is announced up front; the count in HttpTransfer::write covers
    // responses of undeclared length.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kHttpMaxBodyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::write);
    // curl keeps this raw address for the life of the handle. Moving the unique_ptr between owners
    // is fine, since the object itself stays where it is.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (postText) {
        t->mime = curl_mime_init(e);
        curl_mimepart* part = t->mime ? curl_mime_addpart(t->mime) : nullptr;
        if (!part || curl_mime_name(part, "QV7.HTTPRequest.Post") != CURLE_OK ||
            curl_mime_data(part, postText->data(), postText->size()) != CURLE_OK)
            return nullptr;
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    }
    if (curl_multi_add_handle(multi, e) != CURLM_OK)
        return nullptr;
    t->added = true;
    return t;
}

// Marks every transfer of the multi handle that has finished.
void httpRequestCollect(CURLM* multi)
{
    int running = 0;
    // Advances all transfers of the multi handle, not just one. Driving a blocking request
    // therefore moves an asynchronous one in the other slot along too, but that one is only marked
    // done here and finishes in a later think().
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        HttpTransfer* t = nullptr;
        // CURLOPT_PRIVATE leads from curl's handle back to the transfer that owns it.
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) {
            t->done = true;
            t->code = msg->data.result;
        }
    }
}

// Replaces the file whole with the bytes: a temporary file beside it, then
// a rename over it.
bool httpRequestSaveFile(const std::string& fileName, const std::string& bytes)
{
    const std::size_t slash = fileName.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash);
    platform::File file;
    std::string temporary;
    if (!file.createTemporary(folder, ".download", temporary))
        return false;
    // The write result is kept rather than acted on at once, so that the file is closed before it
    // is renamed or removed. On any failure the temporary file goes and the file under the final
    // name is not replaced.
    const bool written = file.write(bytes.data(), bytes.size()) == bytes.size();
    if (!file.close() || !written ||
        platform::renamePath(temporary, fileName, true) != platform::RenameResult::Ok) {
        platform::removeFile(temporary);
        return false;
    }
    return true;
}

} // namespace

HTTPRequest::HTTPRequest()
{
    httpRequestStartClient();
    m_multi = curl_multi_init();
}

HTTPRequest::~HTTPRequest()
{
    // Transfers detach themselves from the multi handle when destroyed, so they must go before it
    // does, and libcurl itself is released last.
    m_postTransfer.reset();
    m_getTransfer.reset();
    m_postForm = false;
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
    httpRequestStopClient();
}

std::string HTTPRequest::getBackendBaseUrl()
{
    core::SettingsRepository* s = core::g_settingsRepository;
    std::string base = s ? s->getString(kWebBackendUrlSetting, "") : std::string();
    // An empty setting stays empty instead of turning into "/", so callers can tell that no
    // back-end is configured.
    if (!base.empty() && base.back() != '/')
        base += '/';
    return base;
}

bool HTTPRequest::openGetTransfer(Kind kind, const std::string& url, const std::string& fileName, bool async)
{
    if (!m_multi)
        return false;
    auto t = httpRequestMakeTransfer(static_cast<CURLM*>(m_multi), static_cast<int>(kind), url, nullptr);
    if (!t)
        return false;
    // Set before the transfer first runs, because HttpTransfer::write picks its buffer by this
    // flag.
    t->streamed = kind == Kind::Stream;
    t->fileName = fileName;
    m_getRequest = t->handle;
    HttpTransfer* started = t.get();
    m_getTransfer = std::move(t);
    // An asynchronous start returns without running any handler, even for a transfer that is
    // already done; onGetFailed relies on this when it retries.
    if (!async)
        runBlocking(*started);
    return true;
}

bool HTTPRequest::startGetLike(Kind kind, const std::string& url, const std::string& fileName, bool async,
                               std::string* target)
{
    if (m_getBusy)
        return false;
    if (target) {
        // The string is emptied now and its address kept, so the caller must keep it alive until
        // the request ends or is cancelled.
        target->clear();
        m_target = target;
    }
    // An asynchronous start counts as good until a handler says otherwise. A blocking one starts
    // as failed, and only a completion handler makes it true before it is tested below.
    m_ok = async;
    m_getBusy = true;
    // Starts at 1 and is raised by the handler that ends the request, so 2 means finished. A retry
    // does not raise it.
    m_completionCount = 1;
    m_retriesLeft = 0;
    if (kind == Kind::Get) {
        // Only an asynchronous GET is retried, from the kept URL.
        if (async) {
            // Two retries after the first attempt make at most three transfers.
            m_retriesLeft = 2;
            m_url = url;
        } else {
            m_url.clear();
        }
    }
    if (openGetTransfer(kind, url, fileName, async) && m_getRequest >= 0 && m_ok)
        return true;
    m_getBusy = false;
    return false;
}

bool HTTPRequest::get(const std::string& url, bool async)
{
    return startGetLike(Kind::Get, url, std::string(), async, nullptr);
}

bool HTTPRequest::download(const std::string& url, const std::string& fileName, bool async)
{
    return startGetLike(Kind::Download, url, fileName, async, nullptr);
}

bool HTTPRequest::stream(const std::string& url, std::string& target, bool async)
{
    return startGetLike(Kind::Stream, url, std::string(), async, &target);
}

bool HTTPRequest::post(const std::string& url, const std::string& text, bool async)
{
    if (m_postBusy || !m_multi)
        return false;
    m_postForm = true;
    m_postBusy = true;
    m_ok = async;
    auto t = httpRequestMakeTransfer(static_cast<CURLM*>(m_multi), static_cast<int>(Kind::Post), url, &text);
    if (t) {
        m_postRequest = t->handle;
        HttpTransfer* started = t.get();
        m_postTransfer = std::move(t);
        if (!async)
            runBlocking(*started);
        if (m_postRequest >= 0 && m_ok) {
            // The handler clears m_postBusy, so a false value here means the blocking POST is over
            // and its slot can be emptied. An asynchronous POST is still busy and stays for
            // think() to finish.
            if (!m_postBusy) {
                m_postTransfer.reset();
                m_postRequest = -1;
                dropPost();
            }
            return true;
        }
    }
    // Reached when no transfer could be made and when a blocking POST failed.
    dropPost();
    m_postBusy = false;
    return false;
}

// Drives one transfer until it is done or no longer in its slot. Chunk handlers may cancel the
// request or put another transfer in the slot, which frees this one, so the pointer is compared
// with the slot before it is dereferenced.
void HTTPRequest::runBlocking(HttpTransfer& transfer)
{
    auto* multi = static_cast<CURLM*>(m_multi);
    HttpTransfer* t = &transfer;
    const bool isPost = t == m_postTransfer.get();
    auto current = [&] { return isPost ? m_postTransfer.get() : m_getTransfer.get(); };
    while (current() == t && !t->done) {
        httpRequestCollect(multi);
        if (t->streamed)
            deliverChunks(*t);
        if (current() != t || t->done)
            break;
        // Waits for network activity for at most 10 ms, which keeps the loop from spinning.
        curl_multi_poll(multi, nullptr, 0, 10, nullptr);
    }
    // The transfer was cancelled or replaced meanwhile, so it must not be finished and no result
    // handler runs for it.
    if (current() != t)
        return;
    finish(isPost ? std::move(m_postTransfer) : std::move(m_getTransfer));
}

void HTTPRequest::deliverChunks(HttpTransfer& transfer)
{
    if (transfer.pendingChunk.empty())
        return;
    std::string chunk;
    // The bytes and the fraction are taken out before onChunk runs, because that call may end in
    // the transfer being destroyed.
    chunk.swap(transfer.pendingChunk);
    const float fraction = transfer.fraction();
    onChunk(chunk, fraction);
}

void HTTPRequest::think()
{
    if (!m_multi || (m_getRequest < 0 && m_postRequest < 0))
        return;
    httpRequestCollect(static_cast<CURLM*>(m_multi));
    if (m_getTransfer && m_getTransfer->streamed)
        deliverChunks(*m_getTransfer);
    // Each slot is tested afresh, since the chunk handler above or the POST handler may have
    // emptied or refilled it. Moving the pointer out leaves the slot free before finish() runs.
    if (m_postTransfer && m_postTransfer->done)
        finish(std::move(m_postTransfer));
    if (m_getTransfer && m_getTransfer->done)
        finish(std::move(m_getTransfer));
}

void HTTPRequest::finish(std::unique_ptr<HttpTransfer> transfer)
{
    const auto kind = static_cast<Kind>(transfer->kind);
    if (kind == Kind::Stream)
        deliverChunks(*transfer);
    int result = transfer->result();
    std::string body;
    // Only a successful response reaches the disk, so an error page never replaces the file. A
    // failed save is reported as a failed request.
    if (result == HttpSuccess && kind == Kind::Download && !httpRequestSaveFile(transfer->fileName, transfer->body))
        result = HttpFileWriteFailed;
    if (kind == Kind::Get || kind == Kind::Post)
        body.swap(transfer->body);
    // The transfer goes before the handlers run: they may start the next one.
    transfer.reset();
    if (kind == Kind::Post) {
        if (result != HttpSuccess)
            onPostFailed(describeHttpResult(result));
        else
            onPostCompleted(body);
        return;
    }
    if (result != HttpSuccess)
        onGetFailed(describeHttpResult(result));
    else if (kind == Kind::Download)
        onDownloadCompleted();
    else
        onGetCompleted(body);
}

// Drops both requests without calling any handler. The result speaks for the GET slot alone: it is
// false when m_getRequest is -1, even if a POST was dropped.
bool HTTPRequest::cancel()
{
    m_completionCount = 1;
    if (m_postRequest >= 0) {
        m_postTransfer.reset();
        m_postRequest = -1;
    }
    dropPost();
    // A cancelled POST is no longer under way.
    m_postBusy = false;
    if (m_getRequest == -1)
        return false;
    m_getTransfer.reset();
    m_getRequest = -1;
    m_getBusy = false;
    // Forgets the caller's string, which may not live much longer than the cancelled request.
    m_target = nullptr;
    return true;
}

void HTTPRequest::dropPost()
{
    m_postForm = false;
}

void HTTPRequest::onGetCompleted(const std::string& body)
{
    if (m_target) {
        m_target->append(body);
        m_target = nullptr;
    }
    ++m_completionCount;
    m_ok = true;
    m_getBusy = false;
}

void HTTPRequest::onGetFailed(const std::string&)
{
    // Any failure is retried, whatever its cause. m_getBusy stays set meanwhile, so no other GET
    // can slip in, and a retry is used up only if the new transfer could be opened.
    if (m_retriesLeft >= 1) {
        if (openGetTransfer(Kind::Get, m_url, std::string(), true)) {
            --m_retriesLeft;
            return;
        }
        m_retriesLeft = 0;
    }
    ++m_completionCount;
    m_target = nullptr;
    m_ok = false;
    m_getBusy = false;
    m_url.clear();
}

void HTTPRequest::onDownloadCompleted()
{
    ++m_completionCount;
    m_ok = true;
    m_getBusy = false;
}

void HTTPRequest::onPostCompleted(const std::string&)
{
    m_ok = true;
    dropPost();
    m_postBusy = false;
}

void HTTPRequest::onPostFailed(const std::string&)
{
    m_ok = false;
    dropPost();
    m_postBusy = false;
}

void HTTPRequest::onProgress(float) {}

void HTTPRequest::onChunk(const std::string& chunk, float fraction)
{
    // The data is appended before onProgress is told, so the target already holds the bytes that
    // the fraction counts.
    if (m_target)
        m_target->append(chunk);
    onProgress(fraction);
}

} // namespace game
