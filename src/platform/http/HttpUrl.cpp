#include "platform/http/HttpUrl.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part as written; empty when the URL has none.
std::string Part(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

bool HTTP_CrackUrl(const char* url, HTTP_UrlParts* parts, std::string* error) {
    *parts = HTTP_UrlParts{};
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle) {
        *error = "out of memory";
        return false;
    }
    // Any scheme is parsed here; which ones may be fetched is the caller's test.
    const CURLUcode parsed = curl_url_set(handle.get(), CURLUPART_URL, url ? url : "", CURLU_NON_SUPPORT_SCHEME);
    if (parsed != CURLUE_OK) {
        *error = curl_url_strerror(parsed);
        return false;
    }
    const std::string scheme = Part(handle.get(), CURLUPART_SCHEME);
    parts->scheme = scheme == "http" ? HTTP_UrlParts::SCHEME_HTTP
                    : scheme == "https" ? HTTP_UrlParts::SCHEME_HTTPS
                                        : HTTP_UrlParts::SCHEME_OTHER;
    parts->host = Part(handle.get(), CURLUPART_HOST);
    return true;
}
