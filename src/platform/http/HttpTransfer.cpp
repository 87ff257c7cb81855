#include "platform/http/HttpTransfer.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <strings.h>

namespace {

constexpr const char* kUserAgent = "Orvane HTTP";
constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMaxRedirects = 10;

std::mutex s_setupMutex;
CURLSH* s_share = nullptr;  // the run's cookie store, kept until the process ends
std::mutex s_cookieMutex;
std::atomic<bool> s_stopping{false};

void LockShare(CURL*, curl_lock_data, curl_lock_access, void*) { s_cookieMutex.lock(); }
void UnlockShare(CURL*, curl_lock_data, void*) { s_cookieMutex.unlock(); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A decimal count as it stands after optional blanks; -1 when there is none. Saturates instead of
// overflowing: any such size is past every cap.
int64_t ParseCount(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == text.size() || text[at] < '0' || text[at] > '9') return -1;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (text[at] - '0');
    return value;
}

// What one transfer has seen so far: the header block of the response being read, and whether the
// final response's head has gone to the sink (a redirect's or an interim response's has not).
struct Transfer {
    HttpTransferSink& sink;
    const HttpTransferLimits& limits;
    std::string block;
    int32_t status = 0;
    int64_t contentLength = -1;
    bool redirects = false;
    bool headed = false;
    std::string failure;
};

// A response is followed elsewhere when it is a redirection that names its target.
bool IsPassedOver(const Transfer& t) { return (t.status >= 100 && t.status < 200) || (t.status >= 300 && t.status < 400 && t.redirects); }

size_t OnHeader(char* data, size_t size, size_t count, void* context) {
    auto& t = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    const std::string_view line(data, length);
    if (StartsWithNoCase(line, "HTTP/")) {
        t.block.clear();
        t.contentLength = -1;
        t.redirects = false;
        const size_t space = line.find(' ');
        const int64_t status = space == std::string_view::npos ? -1 : ParseCount(line.substr(space));
        t.status = status < 0 || status > 999 ? 0 : int32_t(status);
    }
    if (int64_t(t.block.size() + length) > t.limits.maxHeaderBytes) {
        t.failure = "response headers larger than " + std::to_string(t.limits.maxHeaderBytes) + " bytes";
        return 0;
    }
    t.block.append(line);
    if (line == "\r\n" || line == "\n") {
        if (IsPassedOver(t)) return length;
        t.headed = true;
        if (const char* failure = t.sink.OnResponseHead(t.status, t.block, t.contentLength)) {
            t.failure = failure;
            return 0;
        }
    } else if (StartsWithNoCase(line, "Content-Length:")) {
        t.contentLength = ParseCount(line.substr(15));
    } else if (StartsWithNoCase(line, "Location:")) {
        t.redirects = true;
    }
    return length;
}

size_t OnWrite(char* data, size_t size, size_t count, void* context) {
    auto& t = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (!t.headed) return length;  // the body of a response that is passed over
    if (const char* failure = t.sink.OnBody(reinterpret_cast<const uint8_t*>(data), length)) {
        t.failure = failure;
        return 0;
    }
    return length;
}

int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return s_stopping.load() ? 1 : 0; }

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The header lines to send: the caller's, one per CRLF-ended line, then blanks that keep the
// client from adding a content type or an expectation that the caller did not ask for.
curl_slist* HeaderList(const char* lines) {
    curl_slist* list = nullptr;
    bool hasContentType = false;
    std::string_view rest = lines ? lines : "";
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        hasContentType = hasContentType || StartsWithNoCase(line, "Content-Type:");
        list = curl_slist_append(list, std::string(line).c_str());
    }
    if (!hasContentType) list = curl_slist_append(list, "Content-Type:");
    return curl_slist_append(list, "Expect:");
}

// Failures before any connection stand for the connection step, those before the final head for
// the sending, later ones for the reading.
HttpTransferStep FailedStep(CURL* easy, const Transfer& t) {
    if (t.headed) return HttpTransferStep::Read;
    curl_off_t connected = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
    return connected == 0 ? HttpTransferStep::Connect : HttpTransferStep::Send;
}

}  // namespace

bool HttpTransfer_Setup(std::string* error) {
    std::lock_guard lock(s_setupMutex);
    if (s_share) return true;
    if (const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        *error = curl_easy_strerror(code);
        return false;
    }
    CURLSH* share = curl_share_init();
    if (!share || curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare) != CURLSHE_OK ||
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare) != CURLSHE_OK) {
        if (share) curl_share_cleanup(share);
        *error = "the cookie store cannot be made";
        return false;
    }
    s_share = share;
    return true;
}

void HttpTransfer_SetStopping(bool stopping) { s_stopping.store(stopping); }

HttpTransferResult HttpTransfer_Perform(const HttpTransferRequest& request, const HttpTransferLimits& limits,
                                        HttpTransferSink& sink) {
    HttpTransferResult result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.failedStep = HttpTransferStep::Connect;
        result.errorText = "out of memory";
        return result;
    }
    CURL* e = easy.get();
    Transfer transfer{sink, limits, {}, 0, -1, false, false, {}};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> headers(HeaderList(request.headerLines));
    curl_easy_setopt(e, CURLOPT_URL, request.url);
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* caFile = std::getenv(kHttpCaFileVariable); caFile && *caFile) curl_easy_setopt(e, CURLOPT_CAINFO, caFile);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    if (request.useCookies) {
        curl_easy_setopt(e, CURLOPT_SHARE, s_share);
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // the in-memory store, read from no file
    }
    const std::string_view method = request.method ? request.method : "GET";
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method != "GET" || request.body) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body ? request.bodyLength : 0));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body ? reinterpret_cast<const char*>(request.body) : "");
    }
    if (method != "GET" && method != "POST" && method != "HEAD") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method);
    else if (method == "GET" && request.body) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");

    const CURLcode code = s_stopping.load() ? CURLE_ABORTED_BY_CALLBACK : curl_easy_perform(e);
    // A connection that closes inside the header block is no response, whatever the client makes of it.
    if (code == CURLE_OK && !transfer.headed) transfer.failure = "the response ended before its headers";
    if (code == CURLE_OK && transfer.failure.empty()) return result;
    result.failedStep = FailedStep(e, transfer);
    result.errorText = !transfer.failure.empty() ? transfer.failure : *errorBuffer ? errorBuffer : curl_easy_strerror(code);
    return result;
}
